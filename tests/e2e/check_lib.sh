# For the terminal-free command-line tests: a scratch directory that is the
# current one and goes at exit, and check WHAT EXPECTED ACTUAL, which reports
# a difference and marks the run failed (fail=1) without stopping it.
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
