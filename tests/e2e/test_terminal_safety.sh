#!/usr/bin/env bash
# Killed or crashed while it owns the terminal, the program still gives it
# back: normal screen, visible cursor, the shell's terminal modes.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
e2e_start_shell
e2e_type "ulimit -c 0"
e2e_keys Enter
# A sanitizer build reports SEGV, BUS and FPE itself and exits with status 1.
sanitized=no
grep -qa __asan_init "$E2E_BLURBY" && sanitized=yes

for signal in TERM HUP INT QUIT SEGV ABRT BUS FPE ILL; do
  e2e_keys C-l
  e2e_launch
  e2e_wait_for "Selected Archive : ZIP" || e2e_finish
  pid=$(e2e_child_pid)
  kill -s "$signal" "$pid"
  e2e_wait_for_shell || e2e_finish
  status=$((128 + $(kill -l "$signal")))
  [[ $sanitized == yes && $signal =~ ^(SEGV|BUS|FPE)$ ]] && status=1
  e2e_wait_for "status $status" || e2e_finish
  e2e_check "SIG$signal: terminal modes" "modes kept, status $status" \
    "$(e2e_screen | grep -o 'modes [a-z]*, status [0-9]*' | tail -n 1)"
  e2e_check "SIG$signal: cursor visible" 1 "$(e2e_pane cursor_flag)"
  e2e_check "SIG$signal: normal screen" 0 "$(e2e_pane alternate_on)"
done
e2e_finish
