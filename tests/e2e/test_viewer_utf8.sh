#!/usr/bin/env bash
# A UTF-8 member in the viewer in a real terminal: its characters show one
# cell each, one that takes two cells shows as "?", and a code page 437
# member's box drawing shows as before.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
command -v zip >/dev/null && command -v unzip >/dev/null || { echo "SKIP: zip/unzip not installed"; exit 0; }

mkdir "$E2E_HOME/member"
printf 'Ünïcöd€ Жук\tend\n日本 ok\n' >"$E2E_HOME/member/UTF8.TXT"
printf '\xc9\xcd\xbb caf\x82\r\n' >"$E2E_HOME/member/DOS.TXT"
(cd "$E2E_HOME/member" && zip -q "$E2E_DIR/FILES.ZIP" DOS.TXT UTF8.TXT) || exit 1

e2e_start_program -- "$E2E_BLURBY"
e2e_wait_at 18 21 "◄─┘=Select Choice     Esc=Exit Program" || e2e_finish
e2e_keys Enter                       # View File In Zip
e2e_wait_for "FILES.ZIP" || e2e_finish
e2e_keys Enter
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys End Enter                   # UTF8.TXT, the last member
e2e_wait_for "[ UTF8.TXT ]" || e2e_finish
e2e_expect_at 9 6 "Ünïcöd€ Жук     end"
e2e_expect_at 10 6 "?? ok"
e2e_check "no code page 437 reading of the UTF-8" "" "$(e2e_screen | grep -F '├')"
e2e_keys Escape
e2e_wait_gone "[ UTF8.TXT ]" || e2e_finish
e2e_wait_at 18 21 "◄─┘=Select Choice     Esc=Exit Program" || e2e_finish
e2e_keys Enter
e2e_wait_for "FILES.ZIP" || e2e_finish
e2e_keys Enter
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys Home Enter                  # DOS.TXT
e2e_wait_for "[ DOS.TXT ]" || e2e_finish
e2e_expect_at 9 6 "╔═╗ café"
e2e_keys Escape
e2e_wait_gone "[ DOS.TXT ]" || e2e_finish
e2e_finish
