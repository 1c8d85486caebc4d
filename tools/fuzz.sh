#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs each one for a
# fixed time; exits non-zero when any of them crashes, leaks, hangs or runs out
# of memory. The kept regression inputs (tests/fuzz/regressions/TARGET/) seed
# each run; new inputs go to a scratch corpus that is thrown away.
#   tools/fuzz.sh SECONDS_PER_TARGET [TARGET...]
# A crashing input is written to build-fuzz/fuzz-artifacts/TARGET/; keep it
# under tests/fuzz/regressions/TARGET/ once it is fixed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: tools/fuzz.sh SECONDS_PER_TARGET [TARGET...]}
shift
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS_PER_TARGET must be a whole number" >&2; exit 2 ;;
esac

bash "$here/tools/install-deps.sh" test
dir="$here/build-fuzz"
CXX=clang++ cmake -S "$here" -B "$dir" -DBLURBY_FUZZ=ON -DBLURBY_BENCH=OFF -DBUILD_TESTING=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$here"/tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$dir" -j"$(nproc)" --target "${targets[@]}"

# Let a crash end in a report and an exit status, not in a hung child.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for target in "${targets[@]}"; do
  corpus=$(mktemp -d)
  artifacts="$dir/fuzz-artifacts/$target"
  mkdir -p "$artifacts"
  seeds=()
  [ -d "$here/tests/fuzz/regressions/$target" ] && seeds+=("$here/tests/fuzz/regressions/$target")
  echo "== $target: ${seconds}s"
  # The work directory is the scratch corpus, so nothing lands in the tree.
  if (cd "$corpus" && "$dir/tests/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}" >"$corpus.log" 2>&1); then
    grep -E '^(Done|stat::number_of_executed_units)' "$corpus.log" || true
  else
    failed+=("$target")
    tail -n 60 "$corpus.log"
    echo "== $target FAILED; input kept in $artifacts/" >&2
  fi
  rm -rf "$corpus" "$corpus.log"
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz.sh: failing targets: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} targets ran ${seconds}s each without a failure"
