#!/usr/bin/env bash
# Ctrl+Z stops the program as a job of the shell, with the terminal given
# back as it was found; `fg` brings the whole picture back in raw mode. A
# stop from outside (SIGSTOP) and SIGCONT repaint too.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
e2e_init "$@"

highlighted() { e2e_has_sgr_text "$MENU_HIGHLIGHT ${MENU_ITEMS[$1]}"; }
# The picture as the program drew it: title bar, menu with item $1
# highlighted, status line.
expect_whole_picture() {
  e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
  e2e_until "the highlight on item $2" highlighted "$2" || e2e_finish
  e2e_expect_at 2 57 "Selected Archive : ZIP"
  e2e_check "$1: alternate screen" 1 "$(e2e_pane alternate_on)"
  e2e_check "$1: cursor hidden" 0 "$(e2e_pane cursor_flag)"
}

e2e_start_shell
e2e_launch
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
e2e_keys Down
e2e_until "the highlight on item 2" highlighted 2 || e2e_finish

# Ctrl+Z: the shell is back, with its own modes, screen and cursor.
e2e_keys C-z
e2e_wait_for_shell || e2e_finish
e2e_wait_for "status 148" || e2e_finish
e2e_check "Ctrl+Z: terminal modes" "modes kept, status 148" \
  "$(e2e_screen | grep -o 'modes [a-z]*, status [0-9]*' | tail -n 1)"
e2e_check "Ctrl+Z: cursor visible" 1 "$(e2e_pane cursor_flag)"

# fg: everything is repainted, and keys act at once (raw mode again).
e2e_keys C-l
e2e_type "fg"
e2e_keys Enter
expect_whole_picture "fg" 2
e2e_keys Down
e2e_until "Down after fg moves the highlight" highlighted 3 || e2e_finish

# Stopped from outside, then fg: bash has drawn its prompt over the picture
# and put the terminal in its own modes meanwhile.
pid=$(e2e_child_pid)
kill -STOP "$pid"
e2e_wait_for "Stopped" || e2e_finish
e2e_type "fg"
e2e_keys Enter
expect_whole_picture "SIGSTOP, fg" 3
e2e_lacks_text "Stopped" || e2e_fail "SIGSTOP, fg: the shell's lines are still on the screen"
e2e_keys Up
e2e_until "Up after fg moves the highlight" highlighted 2 || e2e_finish

# SIGTSTP from outside: as Ctrl+Z, the terminal given back before the stop.
kill -TSTP "$pid"
e2e_wait_for_shell || e2e_finish
e2e_keys C-l
e2e_type '[ "$before" = "$(stty -g)" ] && echo "same modes while stopped"'
e2e_keys Enter
e2e_wait_for "same modes while stopped" || e2e_finish
e2e_type "fg"
e2e_keys Enter
expect_whole_picture "SIGTSTP, fg" 2

# Ctrl+C leaves as Esc does, with the modes the shell had.
e2e_keys C-c
e2e_wait_for_shell || e2e_finish
e2e_type '[ "$before" = "$(stty -g)" ] && echo "same modes at the end"'
e2e_keys Enter
e2e_wait_for "same modes at the end" || e2e_finish

# No shell with job control (the pane's own command): Ctrl+Z does nothing,
# as nobody could bring the program back; SIGSTOP and SIGCONT from outside
# repaint whatever was written meanwhile and put raw mode back.
e2e_tmux kill-session -t e2e
e2e_start_program -- "$E2E_BLURBY"
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
e2e_keys C-z Down
e2e_until "Down after Ctrl+Z without job control" highlighted 2 || e2e_finish
pid=$(e2e_child_pid)
tty=$(e2e_pane pane_tty)
kill -STOP "$pid"
stty sane <"$tty"
printf '\033[2J\033[HWRITTEN WHILE STOPPED' >"$tty"
e2e_wait_for "WRITTEN WHILE STOPPED" || e2e_finish
kill -CONT "$pid"
e2e_wait_gone "WRITTEN WHILE STOPPED" || e2e_finish
expect_whole_picture "SIGSTOP, SIGCONT" 2
e2e_keys Down
e2e_until "Down after SIGCONT moves the highlight" highlighted 3 || e2e_finish
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
