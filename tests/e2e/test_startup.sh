#!/usr/bin/env bash
# Start-up in a real terminal: the main frame and menu where they belong, the
# cursor hidden, and on Esc the terminal given back exactly as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
e2e_start_shell

e2e_launch
e2e_wait_at 18 21 "◄─┘=Select Choice     Esc=Exit Program" || e2e_finish

e2e_check "alternate screen in use" 1 "$(e2e_pane alternate_on)"
e2e_check "cursor hidden" 0 "$(e2e_pane cursor_flag)"
e2e_check "terminal type" 80x25 "$(e2e_pane pane_width)x$(e2e_pane pane_height)"

# Title bar, background, status frame.
e2e_expect_at 1 1 "┌──────"
e2e_expect_at 1 75 "─────┐"
e2e_expect_at 2 3 "BLURBY v 1.02ß"
e2e_expect_at 2 57 "Selected Archive : ZIP"
e2e_expect_at 3 1 "└"
e2e_expect_at 4 1 "$(printf '▒%.0s' {1..80})"
e2e_expect_at 16 1 "$(printf '▒%.0s' {1..80})"
e2e_expect_at 17 1 "┌"
e2e_expect_at 18 1 "│"
e2e_expect_at 18 80 "│"
e2e_expect_at 19 80 "┘"
for row in 20 21 22 23 24 25; do
  e2e_check "row $row is blank" "" "$(e2e_row "$row")"
done

# The menu, its frame and the information box.
e2e_expect_at 5 4 "┌──────────────────────────────┐"
e2e_expect_at 14 4 "└──────────────────────────────┘"
row=6
for item in " View File In Zip             " " Create New FILE_ID           " \
            " Edit FILE_ID in archive      " " Insert FILE_ID into archive  " \
            " Extract FILE_ID from archive " " Delete FILE_ID from archive  " \
            " Set Default Archive          " " Exit Program                 "; do
  e2e_expect_at "$row" 4 "│${item}│"
  row=$((row + 1))
done
e2e_expect_at 5 44 "┌─────────────────────────────────┐"
e2e_expect_at 8 44 "├─────────────────────────────────┤"
e2e_expect_at 11 44 "├─────────────────────────────────┤"
e2e_expect_at 15 44 "└─────────────────────────────────┘"

# Colours: the highlight bar (bright white on red) on item 1, the menu in black on cyan.
e2e_check "item 1 highlighted" yes "$(e2e_has_sgr_text $'\e[97m\e[41m View File In Zip' && echo yes || echo no)"

# Down moves the highlight; only then is it on item 2.
e2e_keys Down
e2e_until "the highlight on item 2" e2e_has_sgr_text $'\e[97m\e[41m Create New FILE_ID'
e2e_check "item 1 back in the menu colours" yes \
  "$(e2e_has_sgr_text $'\e[30m\e[46m│ View File In Zip' && echo yes || echo no)"

# Esc leaves; the shell's screen comes back with the cursor.
e2e_keys Escape
e2e_wait_for_shell || e2e_finish
e2e_wait_for "modes kept, status 0"
e2e_check "cursor visible" 1 "$(e2e_pane cursor_flag)"
e2e_check "normal screen" 0 "$(e2e_pane alternate_on)"
e2e_check "screen from before is back" "e2e$ . ~/launch.sh|BEFORE-BLURBY" "$(e2e_row 1)|$(e2e_row 2)"
e2e_check "nothing of the program left" "" "$(e2e_screen | grep -c 'Selected Archive' | sed 's/^0$//')"
e2e_finish
