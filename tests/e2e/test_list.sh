#!/usr/bin/env bash
# blurby --list on a ZIP made by zip, and the failure path.
set -u
BLURBY=$(realpath "${1:?usage: test_list.sh path/to/blurby}")
command -v zip >/dev/null || { echo "SKIP: zip is not installed"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
fail=0
check() {  # what, expected, actual
  if [[ "$2" != "$3" ]]; then
    printf 'FAIL: %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$3"
    fail=1
  fi
}

printf 'hello\n' > a.txt
mkdir DOCS && head -c 12345678 /dev/zero > DOCS/README.TXT
touch -d '1999-12-31 12:00' a.txt
touch -d '2000-06-15 08:30' DOCS/README.TXT
zip -q files.zip a.txt DOCS/README.TXT

out=$("$BLURBY" --list files.zip 2>err.txt); rc=$?
check "exit status" 0 "$rc"
check "listing" "$(printf '%s\n' 'a.txt               6 12/31/99' 'DOCS/R~E.TXT  %345678 06/15/00')" "$out"
check "nothing on stderr" "" "$(cat err.txt)"

out=$("$BLURBY" --list FILES 2>/dev/null); rc=$?
check "name without extension" 0 "$rc"
check "same listing" "$(printf '%s\n' 'a.txt               6 12/31/99' 'DOCS/R~E.TXT  %345678 06/15/00')" "$out"

printf 'not an archive' > bad.zip
out=$("$BLURBY" --list bad.zip 2>err.txt); rc=$?
check "unreadable: exit status" 1 "$rc"
check "unreadable: stdout" "" "$out"
check "unreadable: stderr" "blurby: Unable to open archive bad.zip" "$(cat err.txt)"

out=$("$BLURBY" --list missing.zip 2>err.txt); rc=$?
check "missing: exit status" 1 "$rc"
check "missing: stderr" "blurby: Unable to open archive missing.zip" "$(cat err.txt)"

"$BLURBY" --list >/dev/null 2>&1; rc=$?
check "no archive given: usage error" 2 "$rc"

[[ $fail -eq 0 ]] && echo "PASS: test_list"
exit $fail
