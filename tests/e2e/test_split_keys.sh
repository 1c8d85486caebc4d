#!/usr/bin/env bash
# A key whose bytes a slow link delivers apart is still that key: a Down
# arrow split after its Esc moves the highlight (it neither ends the program
# nor leaves "[B" behind), and in the editor it moves to the next line with
# the typed text kept. Esc and a digit or letter sent together stay F-keys and
# Alt keys. A sequence's tail that arrives long after a lone Esc is dropped.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"

# BYTES... PAUSE BYTES...: two sends with a pause between them, timed by the
# tmux server itself (one command queue), so a slow start of a tmux client
# cannot stretch the gap.
bytes_apart() {
  e2e_tmux send-keys -t "$E2E_TARGET" -H "$1" \; run-shell "sleep $2" \; send-keys -t "$E2E_TARGET" -H "${@:3}"
}
split_down() { bytes_apart 1b 0.15 5b 42; }

menu_start
menu_select 1
split_down
e2e_until "the highlight on item 2 after a split Down" menu_highlighted 2 || e2e_finish
e2e_check "split Down at the menu: still running" 0 "$(e2e_pane pane_dead)"
e2e_check "split Down at the menu: no [B on the screen" "" "$(e2e_screen | grep -F '[B')"

# In the editor: the typed line stays and the cursor goes to line 2.
menu_choose 2
e2e_wait_for "Enter Line 1" || e2e_finish
e2e_type "Kept across a slow link"
split_down
e2e_wait_for "Enter Line 2" || e2e_finish
e2e_check "split Down in the editor: line 1 kept" yes \
  "$(e2e_has_text "Kept across a slow link" && echo yes || echo no)"
e2e_check "split Down in the editor: no [B typed" "" "$(e2e_screen | grep -F '[B')"

# Esc and a digit together are still a function key: Esc 0 is F10, which
# saves; the archive list then comes up.
e2e_bytes 1b 30
e2e_wait_for "No ZIP files in this directory" || e2e_finish
e2e_wait_gone "No ZIP files in this directory" || e2e_finish
menu_back
e2e_check "Esc 0 saved the description" "$(menu_saved_bytes 'Kept across a slow link')" \
  "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"

# The rest of an arrow key that comes long after its Esc (here 450 ms, when
# the Esc has closed the archive list) is dropped: read as keys, its "["
# would choose a menu item.
(cd "$E2E_HOME/src" && printf 'x\r\n' >README.TXT && zip -q -X "$E2E_DIR/ONE.ZIP" README.TXT) || exit 1
menu_choose 5
e2e_wait_for "Select file ....." || e2e_finish
bytes_apart 1b 0.45 5b 42
e2e_wait_gone "Select file ....." || e2e_finish
e2e_settle 0.5
e2e_check "a late tail after a lone Esc: the menu waits" "" "$(e2e_screen | grep -F 'Select file')"
e2e_check "a late tail after a lone Esc: no [B" "" "$(e2e_screen | grep -F '[B')"
menu_back

# A lone Esc still acts by itself: it ends the program at the menu.
e2e_keys Escape
e2e_check "lone Esc at the menu: exit status" 0 "$(e2e_wait_exit)"
e2e_finish
