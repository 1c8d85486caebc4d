#!/usr/bin/env bash
# Menu item 1 in a real terminal: pick a ZIP and a member, page, search, Esc;
# the extracted copy goes and the user's own file of that name is back as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"
command -v zip >/dev/null && command -v unzip >/dev/null || { echo "SKIP: zip/unzip not installed"; exit 0; }

mkdir "$E2E_HOME/member"
for n in $(seq -w 1 60); do
  if [[ $n == 40 ]]; then printf 'Line %s has the needle\r\n' "$n"; else printf 'Line %s\r\n' "$n"; fi
done >"$E2E_HOME/member/README.TXT"
(cd "$E2E_HOME/member" && zip -q "$E2E_DIR/FILES.ZIP" README.TXT) || exit 1
printf 'my own readme\r\n' >"$E2E_DIR/README.TXT"

e2e_start_shell
e2e_launch
e2e_wait_at 18 21 "◄─┘=Select Choice     Esc=Exit Program" || e2e_finish

e2e_keys Enter                       # View File In Zip
e2e_wait_for "FILES.ZIP" || e2e_finish
e2e_keys Enter                       # the archive
e2e_wait_for "Select file to view" || e2e_finish
e2e_keys Enter                       # its only member
e2e_wait_at 8 33 "[ README.TXT ]" || e2e_finish
e2e_expect_at 8 7 "[F3-Search]"
e2e_expect_at 8 65 "[Esc-Exit]"
e2e_expect_at 9 6 "Line 01"
e2e_expect_at 22 6 "Line 14"
e2e_expect_at 9 76 "↑"
e2e_expect_at 22 76 "↓"

e2e_keys PageDown
e2e_wait_at 9 6 "Line 15" || e2e_finish
e2e_expect_at 22 6 "Line 28"

e2e_keys F3
e2e_wait_for "Enter Search Text:" || e2e_finish
e2e_type "needle"
e2e_keys Enter
# The match's line in the window's second row, the match black on light grey.
e2e_wait_at 10 6 "Line 40 has the needle" || e2e_finish
e2e_expect_at 9 6 "Line 39"
e2e_check "match highlighted" yes \
  "$(e2e_has_sgr_text $'\e[30m\e[47mneedle' && echo yes || echo no)"

e2e_keys Escape
e2e_wait_gone "[ README.TXT ]" || e2e_finish
e2e_wait_at 18 21 "◄─┘=Select Choice     Esc=Exit Program" || e2e_finish
e2e_check "user's README.TXT back" "my own readme" "$(tr -d '\r' <"$E2E_DIR/README.TXT")"
e2e_check "files left" "FILES.ZIP README.TXT" "$(cd "$E2E_DIR" && ls -A | tr '\n' ' ' | sed 's/ $//')"

e2e_keys Escape
e2e_wait_for_shell || e2e_finish
e2e_finish
