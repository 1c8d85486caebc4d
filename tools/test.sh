#!/usr/bin/env bash
# Builds BLURBY and runs every test (unit, screen, integration with the real
# archivers, and the end-to-end terminal tests).
#   --sanitize   build in build-asan with AddressSanitizer and UBSan
#   --tsan       build in build-tsan with ThreadSanitizer and run only the
#                tests of readers in several threads (blurby_tsan_tests)
#   --release    build in build-release as a Release build (-O3, no asserts)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/install-deps.sh" test

dir="$here/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir="$here/build-asan"
  flags=(-DBLURBY_SANITIZE=ON -DBLURBY_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ "${1:-}" = "--release" ]; then
  dir="$here/build-release"
  flags=(-DBLURBY_BENCH=OFF -DCMAKE_BUILD_TYPE=Release)
fi
if [ "${1:-}" = "--tsan" ]; then
  dir="$here/build-tsan"
  cmake -S "$here" -B "$dir" -DBUILD_TESTING=ON -DBLURBY_TSAN=ON -DBLURBY_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target blurby_tsan_tests
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$dir/tests/blurby_tsan_tests"
  exit 0
fi
cmake -S "$here" -B "$dir" -DBUILD_TESTING=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure -j"$(nproc)" --timeout 300 2>&1 | bash "$here/tools/ctest-lines.sh"
