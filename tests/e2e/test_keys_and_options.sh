#!/usr/bin/env bash
# The program as Linux users start and leave it: `blurby DIR` works in DIR,
# Ctrl+C backs out of a list and ends the program at the menu as Esc does,
# and NO_COLOR shows no colour while the highlight stays visible.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"

# blurby DIR: the archive list shows DIR's archives, not those of the
# directory it was started from.
mkdir "$E2E_DIR/sub dir"
(cd "$E2E_HOME/src" && printf 'x\r\n' >README.TXT && zip -q -X "$E2E_DIR/sub dir/INSUB.ZIP" README.TXT &&
  zip -q -X "$E2E_DIR/OUTSIDE.ZIP" README.TXT) || { echo "FAIL: $E2E_NAME: cannot make archives"; exit 1; }
e2e_start_program "PATH=$MENU_PATH" -- "$E2E_BLURBY" "sub dir"
menu_choose 5  # Extract FILE_ID from archive: the archive list
e2e_wait_for "Select file ....." || e2e_finish
e2e_wait_for "INSUB.ZIP" || e2e_finish
e2e_check "DIR: archives of the directory started from" no \
  "$(e2e_has_text OUTSIDE.ZIP && echo yes || echo no)"

# Ctrl+C in the list closes it as Esc would: the menu is back, unchanged.
e2e_keys C-c
e2e_wait_gone "Select file ....." || e2e_finish
menu_back
e2e_check "Ctrl+C in the list: still running" 0 "$(e2e_pane pane_dead)"
e2e_until "the highlight on item 1" menu_highlighted 1 || e2e_finish

# Ctrl+C at the menu ends the program, exit status 0, screen given back.
e2e_keys C-c
e2e_check "Ctrl+C at the menu: exit status" 0 "$(e2e_wait_exit)"
e2e_check "Ctrl+C at the menu: normal screen" 0 "$(e2e_pane alternate_on)"

# NO_COLOR: no colour at all in the pane (tmux's own resets to the default
# colours, 39 and 49, aside), and the highlight bar in reverse video.
sgr_colours() {
  e2e_screen_sgr | grep -o $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' |
    grep -Ev '^(|0|1|2|3|4|5|7|22|23|24|25|27|39|49)$' | sort -u | tr '\n' ' '
}
e2e_tmux kill-session -t e2e
menu_start NO_COLOR=1
e2e_check "NO_COLOR: colour codes on the screen" "" "$(sgr_colours)"
reverse_on() { e2e_has_sgr_text $'\e[1;7m'" ${MENU_ITEMS[$1]}"; }
e2e_until "the reversed highlight on item 1" reverse_on 1 || e2e_finish
e2e_keys Down
e2e_until "the reversed highlight on item 2" reverse_on 2 || e2e_finish
e2e_check "NO_COLOR: item 1 no longer reversed" no "$(reverse_on 1 && echo yes || echo no)"
e2e_check "NO_COLOR: the menu itself is not reversed" "" \
  "$(e2e_screen_sgr | grep -F ' Edit FILE_ID in archive' | grep -F $'\e[7m')"
e2e_keys Escape
e2e_check "NO_COLOR: exit status" 0 "$(e2e_wait_exit)"

# Without NO_COLOR the colours are there.
e2e_tmux kill-session -t e2e
menu_start NO_COLOR=
e2e_until "the coloured highlight" menu_highlighted 1 || e2e_finish
e2e_keys Escape
e2e_check "empty NO_COLOR: exit status" 0 "$(e2e_wait_exit)"
e2e_finish
