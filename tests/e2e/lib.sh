# Helpers for the end-to-end tests: the real binary in a tmux server of its
# own, in an 80 x 25 pane (E2E_ROWS=24 for 80 x 24), in a fresh temporary
# directory.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   e2e_init "$1"                  # the blurby binary; makes $E2E_DIR, cleans up at exit
#   e2e_start_shell                # a shell in the pane, prompt "e2e$ ", in $E2E_DIR
#   e2e_type "$(e2e_quote "$E2E_BLURBY")"; e2e_keys Enter
#   e2e_wait_for "Selected Archive : ZIP" || e2e_finish
#   e2e_expect_at 2 57 "Selected Archive : ZIP"
#   e2e_keys Down Escape           # tmux key names: Enter Escape Up F1 C-a M-c BSpace ...
#   e2e_wait_for_shell
#   e2e_finish                     # reports and exits with the result
#
# Or run the program as the pane's command: e2e_start_program [VAR=value ...] -- cmd args;
# e2e_wait_exit then gives its exit status.
#
# Rows and columns count from 1, as on the program's screen. Waits poll the
# pane every 20 ms up to E2E_TIMEOUT seconds (default 10); no fixed sleeps.
# E2E_TERM picks the terminal type inside the pane (default tmux-256color),
# E2E_LOCALE the locale (default C.UTF-8).

set -u
export LC_ALL=C.UTF-8

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_TERM=${E2E_TERM:-tmux-256color}
E2E_ROWS=${E2E_ROWS:-25}
E2E_LOCALE=${E2E_LOCALE:-C.UTF-8}
E2E_FAILURES=0
E2E_CHECKS=0
E2E_NAME=$(basename "$0" .sh)
E2E_SOCKET=""
E2E_HOME=""
E2E_DIR=""
E2E_TARGET="e2e:0.0"

e2e_init() {
  if [[ $# -lt 1 || ! -x "$1" ]]; then
    echo "usage: $0 path/to/blurby" >&2
    exit 2
  fi
  if ! command -v tmux >/dev/null; then
    echo "FAIL: $E2E_NAME: tmux is not installed" >&2
    exit 1
  fi
  E2E_BLURBY=$(realpath "$1")
  E2E_HOME=$(mktemp -d "${TMPDIR:-/tmp}/blurby-e2e.XXXXXX")
  E2E_DIR="$E2E_HOME/work"
  mkdir "$E2E_DIR"
  E2E_SOCKET="blurby-e2e-$$-$RANDOM"
  trap e2e_cleanup EXIT
  # A TERM, INT or HUP (a test run stopped) still cleans up on the way out.
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
  e2e_watchdog
  cat >"$E2E_HOME/tmux.conf" <<EOF
set -g status off
set -g default-terminal "$E2E_TERM"
set -g escape-time 0
set -g remain-on-exit on
set -g history-limit 100
EOF
}

# The tmux server leaves the script's process tree as it starts, so a script
# that dies without its clean-up (ctest's timeout kills it with SIGKILL) would
# leave the server and the program in its pane running. A watchdog outside
# the tree (setsid -f) waits for the script to end and then does the clean-up.
e2e_watchdog() {
  command -v setsid >/dev/null || return 0
  setsid -f bash -c '
    while kill -0 "$1" 2>/dev/null; do sleep 0.5; done
    tmux -L "$2" kill-server 2>/dev/null
    rm -rf "$3" 2>/dev/null || { sleep 0.2; rm -rf "$3"; }
  ' e2e-watchdog "$$" "$E2E_SOCKET" "$E2E_HOME" </dev/null >/dev/null 2>&1
}

e2e_cleanup() {
  if [[ -n "$E2E_SOCKET" ]]; then tmux -L "$E2E_SOCKET" kill-server 2>/dev/null; fi
  if [[ -n "$E2E_HOME" ]]; then
    # The pane's processes may still be on their way out.
    rm -rf "$E2E_HOME" 2>/dev/null || { sleep 0.2; rm -rf "$E2E_HOME"; }
  fi
}

e2e_tmux() { tmux -L "$E2E_SOCKET" -f "$E2E_HOME/tmux.conf" "$@"; }

# The environment the pane's programs get, as a quoted command prefix:
# little more than a login would give.
e2e_env() {
  e2e_quote env -i "HOME=$E2E_HOME" "PATH=$PATH" "TERM=$E2E_TERM" "HISTFILE=/dev/null" "LANG=$E2E_LOCALE" "LC_ALL=$E2E_LOCALE" "$@"
}

# e2e_start_shell [VAR=value ...]: an interactive shell in the pane.
e2e_start_shell() {
  local envcmd
  envcmd=$(e2e_env "PS1=e2e\$ " "$@")
  e2e_tmux new-session -d -s e2e -x 80 -y "$E2E_ROWS" -c "$E2E_DIR" "$envcmd bash --norc --noprofile -i" || exit 1
  e2e_wait_for 'e2e$' || e2e_finish
}

# e2e_start_program [VAR=value ...] -- command [args]: the program as the pane's
# command. A small sh in between writes its exit status to a file (128 + N
# after signal N): tmux does not always reap a pane's process, and then
# #{pane_dead_status} stays empty.
e2e_start_program() {
  local vars=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do vars+=("$1"); shift; done
  shift
  local cmd
  rm -f "$E2E_HOME/exit-status"
  cmd="$(e2e_env "${vars[@]}") /bin/sh -c $(e2e_quote '"$@"; echo $? >"$HOME/exit-status"') sh $(e2e_quote "$@")"
  e2e_tmux new-session -d -s e2e -x 80 -y "$E2E_ROWS" -c "$E2E_DIR" "$cmd" || exit 1
}

# Words quoted for the shell.
e2e_quote() {
  local out="" word
  for word in "$@"; do out+="$(printf '%q' "$word") "; done
  printf '%s' "${out% }"
}

e2e_keys() { e2e_tmux send-keys -t "$E2E_TARGET" "$@"; }
e2e_type() { e2e_tmux send-keys -t "$E2E_TARGET" -l "$1"; }
# e2e_bytes 1b 5b 41: raw bytes, as a terminal would send them.
e2e_bytes() { e2e_tmux send-keys -t "$E2E_TARGET" -H "$@"; }
e2e_resize() { e2e_tmux resize-window -t e2e -x "$1" -y "$2"; }

# A tmux format value of the pane: alternate_on, cursor_flag, cursor_x, pane_pid, ...
e2e_pane() { e2e_tmux display-message -p -t "$E2E_TARGET" "#{$1}"; }

# The pane's text, one line per row (trailing blanks trimmed).
e2e_screen() { e2e_tmux capture-pane -p -t "$E2E_TARGET"; }
# The same with the colours as escape sequences.
e2e_screen_sgr() { e2e_tmux capture-pane -p -e -t "$E2E_TARGET"; }

e2e_row() {
  local screen
  screen=$(e2e_screen)
  sed -n "${1}p" <<<"$screen"
}
# e2e_text_at ROW COL LEN: LEN characters from (ROW, COL), blanks where the row ends.
e2e_text_at() {
  local line
  line=$(e2e_row "$1")
  line+=$(printf '%*s' "$(($2 + $3))" '')
  printf '%s' "${line:$(($2 - 1)):$3}"
}

e2e_now_ms() { date +%s%3N; }

# For checks that something did NOT happen, which no poll can see: a moment
# for the program to read and handle the keys sent so far.
e2e_settle() { sleep "${1:-0.3}"; }

e2e_fail() {
  E2E_FAILURES=$((E2E_FAILURES + 1))
  echo "FAIL: $E2E_NAME: $*"
}
e2e_dump() {
  echo "--- screen ($(e2e_pane pane_width)x$(e2e_pane pane_height))"
  e2e_screen | cat -n
  echo "---"
}

# e2e_until DESCRIPTION COMMAND...: polls until the command succeeds.
e2e_until() {
  local what=$1
  shift
  local deadline=$(($(e2e_now_ms) + E2E_TIMEOUT * 1000))
  while :; do
    if "$@"; then return 0; fi
    if (($(e2e_now_ms) > deadline)); then
      e2e_fail "timed out waiting for $what"
      e2e_dump
      return 1
    fi
    sleep 0.02
  done
}

e2e_has_text() { [[ "$(e2e_screen)" == *"$1"* ]]; }
e2e_lacks_text() { [[ "$(e2e_screen)" != *"$1"* ]]; }
e2e_has_text_at() { [[ "$(e2e_text_at "$1" "$2" "${#3}")" == "$3" ]]; }
e2e_has_sgr_text() { [[ "$(e2e_screen_sgr)" == *"$1"* ]]; }

e2e_wait_for() { e2e_until "\"$1\"" e2e_has_text "$1"; }
e2e_wait_gone() { e2e_until "\"$1\" to go" e2e_lacks_text "$1"; }
e2e_wait_at() { e2e_until "\"$3\" at row $1, column $2" e2e_has_text_at "$1" "$2" "$3"; }

# The program has left and the shell's prompt is back on the normal screen.
e2e_shell_is_back() {
  [[ "$(e2e_pane alternate_on)" == 0 ]] || return 1
  local last
  last=$(e2e_screen | grep -v '^$' | tail -n 1)
  [[ "$last" == 'e2e$'* ]]
}
e2e_wait_for_shell() { e2e_until "the shell to come back" e2e_shell_is_back; }

# For e2e_start_program: waits until the program has ended, prints its exit status.
e2e_pane_dead() { [[ "$(e2e_pane pane_dead)" == 1 ]]; }
e2e_program_ended() { e2e_pane_dead && [[ -s "$E2E_HOME/exit-status" ]]; }
e2e_wait_exit() {
  e2e_until "the program to end" e2e_program_ended || return 1
  cat "$E2E_HOME/exit-status"
}

# The process the shell in the pane is running (the program started from it).
e2e_child_pid() { pgrep -P "$(e2e_pane pane_pid)" | head -n 1; }

# e2e_check WHAT EXPECTED ACTUAL
e2e_check() {
  E2E_CHECKS=$((E2E_CHECKS + 1))
  if [[ "$2" != "$3" ]]; then
    e2e_fail "$1"
    printf '  expected: [%s]\n  got:      [%s]\n' "$2" "$3"
    return 1
  fi
}
# e2e_expect_at ROW COL TEXT
e2e_expect_at() {
  e2e_check "row $1, column $2" "$3" "$(e2e_text_at "$1" "$2" "${#3}")"
}

e2e_finish() {
  if ((E2E_FAILURES == 0)); then
    echo "PASS: $E2E_NAME ($E2E_CHECKS checks)"
    exit 0
  fi
  echo "FAIL: $E2E_NAME: $E2E_FAILURES failure(s)"
  exit 1
}

# e2e_launch [command args]: typed into the shell, runs the command (default:
# the program) after printing the line "BEFORE-BLURBY"; when the command ends
# the shell prints "modes kept, status N" if the terminal modes are as they
# were before, else "modes changed, status N" (also when the command was
# ended by SIGINT or SIGQUIT, which would otherwise stop the shell's script).
e2e_launch() {
  local cmd
  if [[ $# -eq 0 ]]; then cmd=$(e2e_quote "$E2E_BLURBY"); else cmd=$(e2e_quote "$@"); fi
  {
    echo "trap : INT QUIT"
    echo "printf 'BEFORE-BLURBY\\n'"
    echo 'before=$(stty -g)'
    echo "$cmd"
    echo 'status=$?'
    echo '[ "$before" = "$(stty -g)" ] && echo "modes kept, status $status" || echo "modes changed, status $status"'
  } >"$E2E_HOME/launch.sh"
  e2e_type ". ~/launch.sh"
  e2e_keys Enter
}
