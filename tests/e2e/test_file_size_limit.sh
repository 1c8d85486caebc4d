#!/usr/bin/env bash
# A file size limit (ulimit -f) is a write error with its reason: F10 in the
# editor says so until a key, the editor comes back with the typed lines, nothing is left
# behind, and the program ends normally with the terminal as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

cd "$E2E_DIR" || exit 1
MENU_PROMPT="◄─┘=Select Choice     Esc=Exit Program"

e2e_start_program -- /bin/sh -c 'ulimit -f 0; exec "$0"' "$E2E_BLURBY"
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
e2e_keys Home Down Enter
e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
e2e_type "Typed before the limit"
e2e_keys F10
e2e_wait_for "Unable to write FILE_ID.DIZ - file size limit reached - Any Key To Continue" || e2e_finish
e2e_keys Enter  # the box waits for a key
e2e_wait_gone "file size limit reached" || e2e_finish
e2e_wait_for "Enter Line 1     F10=Save     Esc=Exit" || e2e_finish
e2e_wait_at 7 6 "[Typed before the limit                       ]" || e2e_finish
e2e_keys Escape
e2e_wait_at 18 21 "$MENU_PROMPT" || e2e_finish
e2e_keys Escape
e2e_check "it ends normally, not by SIGXFSZ" 0 "$(e2e_wait_exit)"
e2e_check "the terminal is back on its normal screen" 0 "$(e2e_pane alternate_on)"
e2e_check "nothing left in the directory" "" "$(ls -A)"
e2e_finish
