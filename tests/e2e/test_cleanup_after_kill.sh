#!/usr/bin/env bash
# An end-to-end script that is stopped (SIGTERM) or killed (SIGKILL, as
# ctest's timeout does) leaves nothing running: its tmux server and the
# program in the pane end, and its scratch directory goes.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib.sh"

cat >"$E2E_HOME/inner.sh" <<INNER
source $(e2e_quote "$lib")
e2e_init $(e2e_quote "$E2E_BLURBY")
e2e_start_program -- "\$E2E_BLURBY"
e2e_wait_for "Esc=Exit Program" || exit 1
program=\$(pgrep -P "\$(e2e_pane pane_pid)" | head -n 1)
echo "\$E2E_SOCKET \$program \$E2E_HOME" >"\$1.new" && mv "\$1.new" "\$1"
while :; do sleep 0.05; done
INNER

for signal in TERM KILL; do
  info="$E2E_HOME/info-$signal"
  bash "$E2E_HOME/inner.sh" "$info" >"$E2E_HOME/inner-$signal.log" 2>&1 &
  inner=$!
  e2e_until "the inner script's program to start ($signal)" test -s "$info" || { cat "$E2E_HOME/inner-$signal.log"; e2e_finish; }
  read -r socket program home <"$info"
  e2e_check "$signal: the program is running before" yes "$(kill -0 "$program" 2>/dev/null && echo yes || echo no)"
  kill "-$signal" "$inner"
  wait "$inner" 2>/dev/null
  server_gone() { ! tmux -L "$socket" has-session 2>/dev/null; }
  program_gone() { ! kill -0 "$program" 2>/dev/null; }
  home_gone() { [[ ! -e "$home" ]]; }
  e2e_until "$signal: the tmux server to end" server_gone
  e2e_until "$signal: the program to end" program_gone
  e2e_until "$signal: the scratch directory to go" home_gone
done
e2e_finish
