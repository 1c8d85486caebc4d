#!/usr/bin/env bash
# The README's first walk-through, key for key: Create, type, F10, pick the
# archive by its letter, Y; the description is in the archive afterwards.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
(cd "$E2E_HOME/src" && printf 'x\r\n' >README.TXT && zip -q -X "$E2E_DIR/ALPHA.ZIP" README.TXT &&
  zip -q -X "$E2E_DIR/GAME.ZIP" README.TXT) || { echo "FAIL: $E2E_NAME: cannot make archives"; exit 1; }

menu_start
e2e_keys Down Enter
e2e_wait_for "Enter Line 1" || e2e_finish
e2e_type "A game of skill"
e2e_keys Enter
e2e_type "for two players"
e2e_keys F10
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys g Enter
e2e_wait_for "File selected : GAME.ZIP - Continue (Y/N)" || e2e_finish
e2e_keys y
menu_answer "FILE_ID.DIZ inserted into GAME.ZIP - Any Key To Continue"
menu_back
e2e_check "the description is in GAME.ZIP" "$(menu_saved_bytes 'A game of skill' 'for two players')" \
  "$(menu_member_bytes GAME.ZIP FILE_ID.DIZ)"
e2e_check "ALPHA.ZIP is untouched" "README.TXT" "$(menu_members ALPHA.ZIP)"
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
