#!/usr/bin/env bash
# blurby --list on ZIPs made by zip: a listing, the failure paths and their
# exit statuses, and names in UTF-8 and other locales.
set -u
BLURBY=$(realpath "${1:?usage: test_list.sh path/to/blurby}")
command -v zip >/dev/null || { echo "SKIP: zip is not installed"; exit 0; }

source "$(dirname "${BASH_SOURCE[0]}")/check_lib.sh"

printf 'hello\n' > a.txt
mkdir DOCS && head -c 12345678 /dev/zero > DOCS/README.TXT
touch -d '1999-12-31 12:00' a.txt
touch -d '2000-06-15 08:30' DOCS/README.TXT
zip -q files.zip a.txt DOCS/README.TXT

out=$("$BLURBY" --list files.zip 2>err.txt); rc=$?
check "exit status" 0 "$rc"
check "listing" "$(printf '%s\n' 'a.txt               6 12/31/99' 'DOCS/README.TXT  %345678 06/15/00')" "$out"
check "nothing on stderr" "" "$(cat err.txt)"

out=$("$BLURBY" --list FILES 2>/dev/null); rc=$?
check "name without extension" 0 "$rc"
check "same listing" "$(printf '%s\n' 'a.txt               6 12/31/99' 'DOCS/README.TXT  %345678 06/15/00')" "$out"

printf 'not an archive' > bad.zip
out=$("$BLURBY" --list bad.zip 2>err.txt); rc=$?
check "unreadable: exit status" 1 "$rc"
check "unreadable: stdout" "" "$out"
check "unreadable: stderr" "blurby: Unable to open archive bad.zip" "$(cat err.txt)"

out=$("$BLURBY" --list missing.zip 2>err.txt); rc=$?
check "missing: exit status" 1 "$rc"
check "missing: stderr" "blurby: missing.zip: no such file" "$(cat err.txt)"

# An empty archive is a whole directory: nothing printed, status 0.
zip -q empty.zip a.txt && zip -q -d empty.zip a.txt
out=$("$BLURBY" --list empty.zip 2>err.txt); rc=$?
check "empty: exit status" 0 "$rc"
check "empty: stdout" "" "$out"
check "empty: stderr" "" "$(cat err.txt)"

# Cut inside its second header: the first member, then where it stopped.
size_a=$(( 30 + 5 + 6 ))  # a.txt stored: header, name, data (zip -0)
zip -q -0 -X cut.zip a.txt DOCS/README.TXT
head -c $(( size_a + 10 )) cut.zip > cut2.zip
out=$("$BLURBY" --list cut2.zip 2>err.txt); rc=$?
check "damaged: exit status" 3 "$rc"
check "damaged: members read so far" "a.txt               6 12/31/99" "$out"
check "damaged: stderr" "blurby: cut2.zip: damaged archive directory at offset $size_a, listing stopped after 1 member" "$(cat err.txt)"

# Names as the locale takes them: UTF-8 as itself, else bytes of 128 and up as ?.
printf 'x' > "caf$(printf '\303\251').txt"
zip -q -X names.zip "caf$(printf '\303\251').txt"
out=$(LC_ALL=C.UTF-8 "$BLURBY" --list names.zip | awk "{print \$1}")
check "UTF-8 locale" "caf$(printf '\303\251').txt" "$out"
out=$(LC_ALL=C LANG= "$BLURBY" --list names.zip | awk "{print \$1}")
check "C locale" "caf??.txt" "$out"
out=$(LC_ALL=C LANG= "$BLURBY" --list "caf$(printf '\303\251').zip" 2>&1)
check "C locale: the archive's name in the message" "blurby: caf??.zip: no such file" "$out"

"$BLURBY" --list >/dev/null 2>&1; rc=$?
check "no archive given: usage error" 2 "$rc"

[[ $fail -eq 0 ]] && echo "PASS: test_list"
exit $fail
