#!/usr/bin/env bash
# Builds BLURBY and starts it in the current terminal.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/tools/install-deps.sh" run
cmake -S "$here" -B "$here/build" -DBUILD_TESTING=OFF -DBLURBY_BENCH=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target blurby
exec "$here/build/blurby" "$@"
