#!/usr/bin/env bash
# An unzip that never writes the member (a stalled file system) holds nobody:
# Esc or Ctrl+C in the terminal stops it and everything it started, the list
# of members comes back, and the program goes on. An unzip that leaves a
# process behind holding its output shows the member and is not waited for.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"
menu_make_archives
cat >"$E2E_HOME/bin/unzip" <<SCRIPT
#!/bin/sh
echo \$\$ >'$E2E_HOME/unzip.pid'
exec sleep 1000
SCRIPT
chmod +x "$E2E_HOME/bin/unzip"
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }

pick_readme() {
  menu_choose 1
  e2e_wait_for "Select file ....." || e2e_finish
  e2e_keys Down Enter
  e2e_wait_for "Select file to view" || e2e_finish
  e2e_keys Enter
}

menu_start
HOME_SCREEN=$(menu_home_snapshot)
for key in Escape C-c; do
  rm -f "$E2E_HOME/unzip.pid"
  pick_readme
  e2e_until "$key: unzip to start" test -s "$E2E_HOME/unzip.pid" || e2e_finish
  e2e_settle 0.3
  e2e_keys "$key"
  e2e_until "$key: unzip to be stopped" gone "$(cat "$E2E_HOME/unzip.pid")" || e2e_finish
  e2e_settle 0.5
  e2e_check "$key: no box" no "$(e2e_has_text "Halting Action" && echo yes || echo no)"
  menu_expect_snapshot "$key: back at the menu" "$HOME_SCREEN"
  e2e_check "$key: still running" 0 "$(e2e_pane pane_dead)"
done

cat >"$E2E_HOME/bin/unzip" <<SCRIPT
#!/bin/sh
setsid sh -c 'echo \$\$ >"\$0"; exec sleep 1000' '$E2E_HOME/left.pid' &
while [ ! -s '$E2E_HOME/left.pid' ]; do sleep 0.01; done
printf 'Read me first\r\n'
SCRIPT
pick_readme
e2e_wait_for "Read me first" || e2e_finish
e2e_check "what it left still holds the pipe" yes "$(gone "$(cat "$E2E_HOME/left.pid")" && echo no || echo yes)"
kill -9 "$(cat "$E2E_HOME/left.pid")"
e2e_keys Escape
menu_back
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
