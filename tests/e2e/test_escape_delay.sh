#!/usr/bin/env bash
# ESCDELAY sets how long a key's bytes may come apart: with 5000 ms, a Down
# arrow whose "[B" follows its Esc by 1.5 s (five times the usual delay) is
# still Down, and an Esc alone still ends the program once the delay is over.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"

# Two sends with a pause between them, timed by the tmux server itself.
bytes_apart() {
  e2e_tmux send-keys -t "$E2E_TARGET" -H "$1" \; run-shell "sleep $2" \; send-keys -t "$E2E_TARGET" -H "${@:3}"
}

menu_start ESCDELAY=5000
menu_select 1
bytes_apart 1b 1.5 5b 42
e2e_until "the highlight on item 2 after Down split by 1.5 s" menu_highlighted 2 || e2e_finish
e2e_check "split Down within ESCDELAY: still running" 0 "$(e2e_pane pane_dead)"
e2e_check "split Down within ESCDELAY: no [B on the screen" "" "$(e2e_screen | grep -F '[B')"

# Esc alone acts once the longer delay has passed.
e2e_keys Escape
E2E_TIMEOUT=20  # the delay is five seconds
e2e_check "Esc alone after ESCDELAY: exit status" 0 "$(e2e_wait_exit)"
e2e_finish
