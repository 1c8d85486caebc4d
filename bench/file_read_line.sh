#!/bin/bash
# Reads a 100 MB text file line by line through FileReadLine (82-byte buffer)
# and counts its lines with wc -l, in the same run, and prints the ratio.
# Usage: bench/file_read_line.sh [build directory]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/blurby_bench
[ -x "$bench" ] || { echo "no $bench: build with BLURBY_BENCH=ON first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text=$work/text.txt
# Lines of 20 to 119 characters ended by CR LF, about 100 MB in all.
awk 'BEGIN { srand(1); s = ""; for (i = 0; i < 120; i++) s = s sprintf("%c", 97 + i % 26);
             total = 0; while (total < 100000000) { n = 20 + int(rand() * 100);
             printf "%s\r\n", substr(s, 1, n); total += n + 2 } }' > "$text"
size=$(stat -c %s "$text")
cat "$text" > /dev/null  # both readers start from the page cache

best_wc=""
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  wc -l < "$text" > /dev/null
  end=$(date +%s%N)
  t=$(( (end - start) / 1000 ))
  if [ -z "$best_wc" ] || [ "$t" -lt "$best_wc" ]; then best_wc=$t; fi
done

json=$work/result.json
BLURBY_BENCH_TEXT=$text "$bench" --benchmark_filter='^BM_FileReadLine$' --benchmark_repetitions=5 \
  --benchmark_out="$json" --benchmark_out_format=json > /dev/null 2>&1
# The fastest repetition, in microseconds.
best_ours=$(python3 -c '
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("run_type") == "iteration"]
unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
print(int(min(b["real_time"] * unit[b["time_unit"]] for b in runs)))' "$json")

lines=$(wc -l < "$text")
echo "file: $size bytes, $lines lines"
echo "wc -l:        $((best_wc / 1000)) ms"
echo "FileReadLine: $((best_ours / 1000)) ms"
python3 -c "import sys; print('ratio FileReadLine / wc -l: %.2f' % (int(sys.argv[1]) / max(int(sys.argv[2]), 1)))" "$best_ours" "$best_wc"
