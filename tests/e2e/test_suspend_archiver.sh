#!/usr/bin/env bash
# A stop asked for while an archiver runs (SIGTSTP from outside) waits until
# the archiver has ended: the archive is changed in full, then the program
# stops as a shell job, and `fg` brings back the result box.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
fake_archiver zip
touch "$E2E_HOME/hang-zip"

stopped() { [[ "$(ps -o stat= -p "$1" 2>/dev/null)" == T* ]]; }

e2e_start_shell "PATH=$MENU_PATH"
e2e_launch
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
program=$(e2e_child_pid)
menu_choose 6
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Down Enter
e2e_wait_for "Deleteing FILE_ID.DIZ from WITH.ZIP." || e2e_finish
e2e_until "zip to start" test -s "$E2E_HOME/zip.pid" || e2e_finish
kill -TSTP "$program"
e2e_settle 0.3
e2e_check "not stopped while zip runs" no "$(stopped "$program" && echo yes || echo no)"
e2e_check "still on the program's screen" 1 "$(e2e_pane alternate_on)"

touch "$E2E_HOME/go-zip"
e2e_until "the program to stop once zip has ended" stopped "$program" || e2e_finish
e2e_wait_for_shell || e2e_finish
e2e_check "zip finished its work" "README.TXT" "$(menu_members WITH.ZIP)"
e2e_keys C-l
e2e_type "fg"
e2e_keys Enter
e2e_wait_for "FILE_ID.DIZ deleted from WITH.ZIP - Any Key For Menu." || e2e_finish
e2e_keys Space
menu_back
e2e_keys Escape
e2e_wait_for_shell || e2e_finish
e2e_finish
