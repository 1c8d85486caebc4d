#!/usr/bin/env bash
# blurby answers --list, --help, --version and usage mistakes itself and
# hands the interactive program to blurby-screen: both give the same output and status, in the build tree and
# in the installed layout (bin/ and libexec/blurby/), and a front without its
# screen program says so.
set -u
BLURBY=$(realpath "${1:?usage: test_front.sh path/to/blurby}")
SCREEN=$(dirname "$BLURBY")/blurby-screen
command -v zip >/dev/null || { echo "SKIP: zip is not installed"; exit 0; }

source "$(dirname "${BASH_SOURCE[0]}")/check_lib.sh"
run() {  # program args...: status, standard output and standard error in one text
  local out err rc
  out=$("$@" 2>"$work/err" </dev/null); rc=$?
  err=$(cat "$work/err")
  printf 'status %s\n%s\n--\n%s' "$rc" "$out" "$err"
}

printf 'hello\n' > a.txt
zip -q files.zip a.txt
printf "plain\n" > notes.txt
mkdir -p inst/bin inst/libexec/blurby alone
cp "$BLURBY" inst/bin/blurby
cp "$SCREEN" inst/libexec/blurby/blurby-screen
cp "$BLURBY" alone/blurby

cases=("--list files.zip" "--list missing.zip" "--list" "--help" "--version" "--no-such-option" "--list files.zip extra" "--list files.zip files.zip" "--list notes.txt" "--diz files.zip" "--check .")
for args in "${cases[@]}"; do
  read -r -a words <<< "$args"
  expected=$(run "$SCREEN" "${words[@]}")
  check "blurby $args" "$expected" "$(run "$BLURBY" "${words[@]}")"
  check "installed blurby $args" "$expected" "$(run inst/bin/blurby "${words[@]}")"
done

out=$(run alone/blurby)
check "front without blurby-screen" \
  "$(printf 'status 127\n\n--\nblurby: cannot start blurby-screen: No such file or directory')" "$out"
# Help, version and a usage mistake need nothing beside the front either, and
# a blurby-screen in the directory the user starts in is never run.
mkdir -p planted
printf '#!/bin/sh\necho planted\n' > planted/blurby-screen
chmod +x planted/blurby-screen
for args in "--help" "--version" "--no-such-option"; do
  read -r -a words <<< "$args"
  check "front alone $args" "$(run "$SCREEN" "${words[@]}")" "$(cd planted && run ../alone/blurby "${words[@]}")"
done
check "front alone never runs the planted one" \
  "$(printf 'status 127\n\n--\nblurby: cannot start blurby-screen: No such file or directory')" \
  "$(cd planted && run ../alone/blurby)"
# --list needs nothing beside the front.
check "front alone still lists" "$(run "$SCREEN" --list files.zip)" "$(run alone/blurby --list files.zip)"

[[ $fail -eq 0 ]] && echo "PASS: test_front"
exit $fail
