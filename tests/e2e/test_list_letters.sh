#!/usr/bin/env bash
# Lists that grow: in the archive list and the member list a letter or digit
# moves the highlight to the next name that starts with it, in either case and
# wrapping; a letter no name starts with beeps and moves nothing.
source "$(dirname "${BASH_SOURCE[0]}")/menu_lib.sh"
menu_init "$@"

(
  cd "$E2E_HOME/src" || exit 1
  printf 'x\r\n' >README.TXT
  for name in ALPHA BRAVO CHARLIE DELTA ECHO FOXTROT GOLF HOTEL INDIA JULIET KILO MIKE MIKE2; do
    zip -q -X "$E2E_DIR/$name.ZIP" README.TXT || exit 1
  done
  for member in apple.txt banana.txt cherry.txt mango.txt melon.txt 7up.txt; do printf 'x\r\n' >"$member"; done
  zip -q -X "$E2E_DIR/ALPHA.ZIP" apple.txt banana.txt cherry.txt mango.txt melon.txt 7up.txt
) || { echo "FAIL: $E2E_NAME: cannot make archives"; exit 1; }

HIGHLIGHT=$'\e[41m'
highlighted() { e2e_has_sgr_text "$HIGHLIGHT$1"; }
bells_at_least() { (($(menu_bells) >= $1)); }

menu_start
menu_watch_bells
menu_choose 1  # View File In Zip: the archive list
e2e_wait_for "Select file ....." || e2e_finish
e2e_until "ALPHA.ZIP highlighted" highlighted "ALPHA.ZIP" || e2e_finish
e2e_keys m
e2e_until "m: MIKE.ZIP, below the window" highlighted "MIKE.ZIP" || e2e_finish
e2e_keys M
e2e_until "M again: MIKE2.ZIP" highlighted "MIKE2.ZIP" || e2e_finish
e2e_keys m
e2e_until "m once more wraps to MIKE.ZIP" highlighted "MIKE.ZIP" || e2e_finish
e2e_keys z
e2e_until "z beeps" bells_at_least 1 || e2e_finish
e2e_check "z leaves the highlight" yes "$(highlighted "MIKE.ZIP" && echo yes || echo no)"

e2e_keys a
e2e_until "a: ALPHA.ZIP" highlighted "ALPHA.ZIP" || e2e_finish
e2e_keys Enter
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys m
e2e_until "m in the member list: mango.txt" highlighted "mango.txt" || e2e_finish
e2e_keys m
e2e_until "m again: melon.txt" highlighted "melon.txt" || e2e_finish
e2e_keys 7
e2e_until "7: 7up.txt" highlighted "7up.txt" || e2e_finish
e2e_keys Enter
e2e_wait_for "[ 7UP.TXT ]" || e2e_finish
e2e_keys Escape
e2e_wait_gone "[ 7UP.TXT ]" || e2e_finish
menu_back
e2e_check "bells: only the one for z" 1 "$(menu_bells)"
e2e_keys Escape
e2e_check "exit status" 0 "$(e2e_wait_exit)"
e2e_finish
