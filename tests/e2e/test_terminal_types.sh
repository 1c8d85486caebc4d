#!/usr/bin/env bash
# The same start-up picture and keys on other terminal types and without a
# UTF-8 locale (line-drawing and ASCII stand-ins), on 8 colours and none, and
# the cursor keys as different terminals send them.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

highlighted() { e2e_has_sgr_text "$1$2"; }

# TERM, locale, row 1 from column 1, row 2 from column 3, row 18 from column 21,
# the escape sequence tmux shows for the highlight bar's colours.
run_case() {
  local term=$1 locale=$2 frame=$3 title=$4 prompt=$5 sgr=$6
  E2E_TERM=$term E2E_LOCALE=$locale
  e2e_start_shell
  e2e_launch
  e2e_wait_at 2 57 "Selected Archive : ZIP" || { e2e_tmux kill-server; return; }
  e2e_expect_at 1 1 "$frame"
  e2e_expect_at 2 3 "$title"
  e2e_expect_at 18 21 "$prompt"
  # Hidden, or where a terminal that cannot hide it keeps it: bottom right of
  # the 24 rows the program uses.
  e2e_check "$term: cursor out of sight" yes \
    "$([[ $(e2e_pane cursor_flag) == 0 || $(e2e_pane cursor_x),$(e2e_pane cursor_y) == 79,23 ]] && echo yes || echo no)"
  e2e_check "$term: item 1 highlighted" yes "$(highlighted "$sgr" " View File In Zip" && echo yes || echo no)"
  # Down in application mode, End as PuTTY and the Linux console send it,
  # Home as rxvt does, Down and Up as xterm does in normal mode.
  e2e_bytes 1b 4f 42
  e2e_until "$term: Down (ESC O B)" highlighted "$sgr" " Create New FILE_ID"
  e2e_bytes 1b 5b 34 7e
  e2e_until "$term: End (ESC [ 4 ~)" highlighted "$sgr" " Exit Program"
  e2e_bytes 1b 5b 37 7e
  e2e_until "$term: Home (ESC [ 7 ~)" highlighted "$sgr" " View File In Zip"
  e2e_bytes 1b 5b 42 1b 5b 42 1b 5b 41
  e2e_until "$term: Down Down Up" highlighted "$sgr" " Create New FILE_ID"
  e2e_keys Escape
  e2e_wait_for_shell
  e2e_wait_for "modes kept, status 0"
  e2e_check "$term: cursor visible at the end" 1 "$(e2e_pane cursor_flag)"
  e2e_tmux kill-server
}

utf8_frame="┌───"
utf8_title="BLURBY v 1.02ß"
utf8_prompt="◄─┘=Select Choice     Esc=Exit Program"
run_case xterm-256color C.UTF-8 "$utf8_frame" "$utf8_title" "$utf8_prompt" $'\e[97m\e[41m'
run_case tmux-256color C.UTF-8 "$utf8_frame" "$utf8_title" "$utf8_prompt" $'\e[97m\e[41m'
run_case rxvt-unicode-256color C.UTF-8 "$utf8_frame" "$utf8_title" "$utf8_prompt" $'\e[38;5;15m\e[48;5;1m'
run_case screen C.UTF-8 "$utf8_frame" "$utf8_title" "$utf8_prompt" $'\e[1m\e[37m\e[41m'
run_case linux C.UTF-8 "$utf8_frame" "$utf8_title" "$utf8_prompt" $'\e[1m\e[37m\e[41m'
# Monochrome: the highlight is bold in reverse video, the menu in normal video.
run_case xterm-mono C.UTF-8 "$utf8_frame" "$utf8_title" "$utf8_prompt" $'\e[1;7m'
# No UTF-8: line drawing (tmux's copy of the screen shows its letters, with
# the shift-in/shift-out codes around them) and ASCII.
run_case xterm C "lqqq" "BLURBY v 1.02b" "<qj=Select Choice     Esc=Exit Program" $'\e[1m\e[37m\e[41m\x0f'
run_case vt100 C "lqqq" "BLURBY v 1.02b" "<qj=Select Choice     Esc=Exit Program" $'\e[1;7m\x0f'
e2e_finish
