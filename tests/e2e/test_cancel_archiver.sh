#!/usr/bin/env bash
# Ctrl+C while the COMSPEC interpreter never ends (a script that sleeps): it
# is stopped with what it started, a box says the insert was cancelled, the
# user's FILE_ID.DIZ and the archive are as they were, and the program goes
# on at the menu. Esc typed while it ran neither stops it nor acts later: it
# is thrown away with the cancel.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
cat >"$E2E_HOME/bin/sleeper" <<SCRIPT
#!/bin/sh
sleep 1000 &
echo \$! >'$E2E_HOME/sleeper.pid'
wait
SCRIPT
chmod +x "$E2E_HOME/bin/sleeper"
printf 'my draft\r\n' >"$E2E_DIR/FILE_ID.DIZ"
FILES=$(menu_files)
ARCHIVE_SUM=$(menu_sum "$E2E_DIR/WITH.ZIP")
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }

menu_start "COMSPEC=$E2E_HOME/bin/sleeper"
HOME_SCREEN=$(menu_home_snapshot)
menu_choose 4
e2e_wait_for "Select file ....." || e2e_finish
e2e_keys Down Enter
e2e_wait_for "Inserting FILE_ID.DIZ into WITH.ZIP" || e2e_finish
e2e_until "the interpreter to start" test -s "$E2E_HOME/sleeper.pid" || e2e_finish
e2e_keys Escape
e2e_settle 0.3
e2e_check "Esc leaves it running" yes "$(gone "$(cat "$E2E_HOME/sleeper.pid")" && echo no || echo yes)"
e2e_keys C-c
menu_acknowledge "FILE_ID.DIZ not inserted into WITH.ZIP: cancelled with Ctrl+C"
menu_expect_snapshot "back at the menu" "$HOME_SCREEN"
e2e_settle 0.3
e2e_check "still running" 0 "$(e2e_pane pane_dead)"
e2e_check "what the interpreter started is gone" yes "$(gone "$(cat "$E2E_HOME/sleeper.pid")" && echo yes || echo no)"
e2e_check "the same files" "$FILES" "$(menu_files)"
e2e_check "the draft" "$(menu_text_bytes $'my draft\r\n')" "$(menu_bytes "$E2E_DIR/FILE_ID.DIZ")"
e2e_check "the archive unchanged" "$ARCHIVE_SUM" "$(menu_sum "$E2E_DIR/WITH.ZIP")"
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
