#!/usr/bin/env bash
# What tools/test.sh prints stays readable: the suite's test names carry no
# parameter texts, and ctest's padding of result lines is squeezed.
#
#   test_ctest_output.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dots=$(printf '%*s' 350 '' | tr ' ' '.')
line="123/775 Test #254: KeyDecoder.DropsASequenceTailThatFollowsALoneEsc $dots   Passed    0.01 sec"
got=$(printf '%s\n' "$line" "The following tests FAILED:" "  12 - a.b (Failed)" | bash "$source_dir/tools/ctest-lines.sh")
expected="123/775 Test #254: KeyDecoder.DropsASequenceTailThatFollowsALoneEsc ...   Passed    0.01 sec
The following tests FAILED:
  12 - a.b (Failed)"
[[ "$got" == "$expected" ]] || fail "squeezed lines: [$got]"

names=$(ctest --test-dir "$build" -N)
grep -q 'GetParam()' <<<"$names" && fail "test names carry parameter texts: $(grep -m1 'GetParam()' <<<"$names")"
longest=$(awk '{ if (length($0) > n) n = length($0) } END { print n }' <<<"$names")
((longest <= 160)) || fail "the longest test name line has $longest characters"

if ((failures == 0)); then
  echo "PASS: ctest output"
  exit 0
fi
exit 1
