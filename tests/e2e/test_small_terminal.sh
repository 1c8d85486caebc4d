#!/usr/bin/env bash
# A terminal smaller than 80 x 24 gets a notice instead of a broken picture,
# keys other than Esc wait for it to grow; a larger one shows the screen at
# the top left; every resize repaints.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
e2e_start_shell
e2e_resize 75 20
e2e_launch
e2e_wait_for "BLURBY needs a terminal of at least 80 x 24 - please enlarge this window" || e2e_finish
e2e_check "notice alone on row 1" \
  "BLURBY needs a terminal of at least 80 x 24 - please enlarge this window" "$(e2e_row 1)"
e2e_check "cursor hidden under the notice" 0 "$(e2e_pane cursor_flag)"

# Down is not acted on unseen: after the resize item 1 is still highlighted.
e2e_keys Down
e2e_settle
e2e_resize 80 24
e2e_wait_at 2 57 "Selected Archive : ZIP" || e2e_finish
e2e_check "item 1 highlighted after the resize" yes \
  "$(e2e_has_sgr_text $'\e[97m\e[41m View File In Zip' && echo yes || echo no)"

# One row short of 80 x 24: the notice again, and 80 x 24 brings the program back.
e2e_resize 80 23
e2e_wait_for "BLURBY needs a terminal of at least 80 x 24 - please enlarge this window" || e2e_finish
e2e_resize 80 24
e2e_wait_at 18 21 "◄─┘=Select Choice" || e2e_finish

# Larger: the screen stays at the top left, the rest is blank.
e2e_resize 100 30
e2e_until "the picture repainted at 100 x 30" e2e_has_text_at 18 21 "◄─┘=Select Choice"
e2e_check "row 1 ends at column 80" 80 "$(e2e_row 1 | wc -m | awk '{print $1 - 1}')"
e2e_check "rows below 25 blank" "" "$(e2e_screen | sed -n '20,30p' | tr -d '\n')"
e2e_keys Down
e2e_until "the highlight on item 2" e2e_has_sgr_text $'\e[97m\e[41m Create New FILE_ID'

# Too narrow for the whole notice: the short one.
e2e_resize 50 20
e2e_wait_for "BLURBY needs 80 x 24 - enlarge this window" || e2e_finish

# Esc still reaches the program and ends it.
e2e_keys Escape
e2e_wait_for_shell || e2e_finish
e2e_wait_for "modes kept, status 0"
e2e_check "cursor visible" 1 "$(e2e_pane cursor_flag)"
e2e_finish
