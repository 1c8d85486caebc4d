#!/usr/bin/env bash
# Every benchmark once, each beside a peer measured in the same run, as one
# Markdown table (what README.md's Performance section shows).
#   bash bench/run_all.sh [build directory]     (default: build-bench)
# Builds blurby and blurby_bench (Release) when needed, makes its inputs in a
# temporary directory and removes them. Run by hand; it is not a test. Takes
# about two minutes and 2 GiB of temporary disk (two 1 GiB files).
#
# Ratio is always peer ÷ BLURBY: every figure is lower-is-better, so above 1
# means BLURBY is faster (or sends, holds less).
set -euo pipefail
export LC_ALL=C  # a dot in times; byte-wise grep, as the viewer compares (a-z capitals only)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
RUNS=7          # runs of each timed process; the median is shown
REPS=3          # Google Benchmark repetitions; the median is shown

# --- build ------------------------------------------------------------------
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBLURBY_BENCH=ON >&2
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ $build_type == Release ]] || echo "note: $build is a '$build_type' build, not Release" >&2
cmake --build "$build" --target blurby blurby_bench -j4 >&2
blurby=$build/blurby
bench=$build/bench/blurby_bench
[[ -x $blurby && -x $bench ]] || { echo "no $blurby or $bench (is Google Benchmark installed?)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- inputs -----------------------------------------------------------------
echo "making the inputs in $work ..." >&2
# 100 MB of CR LF lines of 20..119 characters (as bench/file_read_line.sh).
awk 'BEGIN { srand(1); s = ""; for (i = 0; i < 120; i++) s = s sprintf("%c", 97 + i % 26);
             total = 0; while (total < 100000000) { n = 20 + int(rand() * 100);
             printf "%s\r\n", substr(s, 1, n); total += n + 2 } }' > text100.txt
# The viewer benchmark's own files, byte for byte: 16,382 lines, and 1 GiB.
python3 - <<'EOF'
def line(i):
    return bytes([97 + i % 26]) * (20 + (i * 37) % 100) + b"\r\n"
with open("LINES.TXT", "wb") as f:
    f.write(b"".join(line(i) for i in range(16382)))
block, i = bytearray(), 0
while len(block) < (4 << 20):
    block += line(i); i += 1
left = 1 << 30
with open("HUGE.TXT", "wb") as f:
    while left > 0:
        f.write(block[:left]); left -= min(left, len(block))
EOF
# Archives as bench/list_bench.sh makes them: 20,000 members zipped, 5,000 in ARJ.
make_members() {  # directory count
  mkdir -p "$1"
  (cd "$1" && awk -v n="$2" 'BEGIN { for (i = 1; i <= n; i++) { f = sprintf("F%05d.TXT", i);
                                   printf "member %d\n", i > f; close(f) } }')
}
make_members zipfiles 20000
(cd zipfiles && printf 'F%05d.TXT\n' $(seq 1 20000) | zip -q ../big.zip -@)
make_members arjfiles 5000
(cd arjfiles && arj a -y ../big.arj '*.TXT' > /dev/null)
cat text100.txt LINES.TXT big.zip big.arj > /dev/null  # everyone reads from the page cache

# --- timing helpers ---------------------------------------------------------
# Median wall time in milliseconds of RUNS runs of a command, output dropped.
median_ms() {
  local times=() start end
  for ((r = 0; r < RUNS; r++)); do
    start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1
    end=$EPOCHREALTIME
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", (e - s) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

have() { command -v "$1" > /dev/null; }
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<< "$1"; }  # 20000 -> 20,000

# --- our benchmarks, one Google Benchmark run -------------------------------
if have dialog; then
  peer_program="dialog --menu, the same eight choices"
  peer_command="$(command -v dialog)|--menu|Main menu|18|40|8"
  i=1
  for choice in "View File In Zip" "Create New FILE_ID" "Edit FILE_ID in archive" \
                "Insert FILE_ID into archive" "Extract FILE_ID from archive" \
                "Delete FILE_ID from archive" "Set Default Archive" "Exit Program"; do
    peer_command+="|$i|$choice"; i=$((i + 1))
  done
else
  # Without a curses peer, the cost of clearing the screen is the floor.
  peer_program="clear (dialog is not installed)"
  peer_command=$(command -v clear)
fi
echo "running blurby_bench (a minute or so) ..." >&2
BLURBY_BENCH_TEXT=$work/text100.txt BLURBY_BINARY=$blurby BLURBY_BENCH_PEER=$peer_command \
  "$bench" --benchmark_repetitions=$REPS --benchmark_out=bench.json --benchmark_out_format=json \
  > bench.txt 2>&1 || { cat bench.txt >&2; exit 1; }

# gb NAME FIELD: the median of one benchmark, a time in ms or a counter.
gb() {
  python3 - "$1" "$2" <<'EOF'
import json, sys
name, field = sys.argv[1], sys.argv[2]
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
for b in json.load(open("bench.json"))["benchmarks"]:
    if b.get("run_name", "").split("/")[0] != name or b.get("aggregate_name") != "median":
        continue
    if b.get("error_occurred"):
        break
    value = b["real_time"] * unit[b["time_unit"]] if field == "time" else b[field]
    print(value)
    sys.exit(0)
print("nan")
EOF
}

# --- the peers --------------------------------------------------------------
echo "timing the peers ..." >&2
rows=()
row() { rows+=("$(printf '%s\t' "$@")"); }   # name ours unit peer theirs

wc_100=$(median_ms wc -l text100.txt)
row "FileReadLine, 100 MB text ($(grouped "$(wc -l < text100.txt)") lines)" "$(gb BM_FileReadLine time)" ms \
    '`wc -l`' "$wc_100"

for archive in big.zip big.arj; do
  ours=$(median_ms "$blurby" --list "$archive")
  members=$("$blurby" --list "$archive" | wc -l)
  label="\`blurby --list\`, ${archive#big.} of $(grouped "$members") members"
  if [[ $archive == big.zip ]]; then peers=("7zz l" "unzip -l"); else peers=("7zz l" "arj l"); fi
  for peer in "${peers[@]}"; do
    read -r -a words <<< "$peer"
    if have "${words[0]}"; then theirs=$(median_ms "${words[@]}" "$archive"); else theirs=nan; fi
    row "$label" "$ours" ms "\`$peer\`" "$theirs"
  done
done

true_ms=$(median_ms /bin/true)  # what starting any process costs here
end_ms=$(gb BM_EndIndexesTheWholeFile time)
row "Viewer End, 16,382 lines (every line indexed)" "$end_ms" ms '`wc -l`' "$(median_ms wc -l LINES.TXT)"
row "Viewer End, 16,382 lines (every line indexed)" "$end_ms" ms '`tail -n 1`' "$(median_ms tail -n 1 LINES.TXT)"
grep_ms=$(median_ms grep -ci nowhere LINES.TXT)
row "Viewer search for a missing text, 16,382 lines" "$(gb BM_SearchForTextThatIsNowhere time)" ms \
    '`grep -ci`' "$grep_ms"
row "Viewer search for a missing text, after End" "$(gb BM_SearchForTextThatIsNowhereAfterEnd time)" ms \
    '`grep -ci`' "$grep_ms"
row "Viewer opens a 1 GiB file (first page)" "$(gb BM_OpenOneGibFileFirstPage time)" ms \
    '`head -n 14`' "$(median_ms head -n 14 HUGE.TXT)"
huge_kib=$(( $(stat -c %s HUGE.TXT) / 1024 ))
lines_kib=$(awk -v b="$(stat -c %s LINES.TXT)" 'BEGIN { print b / 1024 }')
row "Viewer peak heap, 1 GiB file" "$(gb BM_OpenOneGibFileFirstPage peak_heap_KiB)" KiB \
    "the file held whole (its size)" "$huge_kib"
row "Viewer peak heap, End on 16,382 lines" "$(gb BM_EndIndexesTheWholeFile peak_heap_KiB)" KiB \
    "the file held whole (its size)" "$lines_kib"

row "Start to first complete frame, 80 x 25 pty" "$(gb BM_TimeToFirstFrame time)" ms \
    "$peer_program" "$(gb BM_PeerTimeToFirstFrame time)"
down=$(gb BM_DownKeyOutput down_bytes)
row "Bytes sent for one Down key in the main menu" "$down" bytes \
    "full repaint of the same frame" "$(gb BM_TimeToFirstFrame frame_bytes)"
if have dialog; then
  row "Bytes sent for one Down key in the main menu" "$down" bytes \
      "$peer_program" "$(gb BM_PeerDownKeyOutput down_bytes)"
fi

# --- the report -------------------------------------------------------------
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
ram=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
compiler=$("$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")" --version | head -n 1)
echo "Machine: $cpu, $(nproc) cores, $ram RAM, $os, $(uname -r)."
echo "Compiler: $compiler, $build_type build. Run: $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo
echo "| Benchmark | BLURBY | Peer | Peer figure | Ratio (peer ÷ BLURBY) |"
echo "| --- | ---: | --- | ---: | ---: |"
for r in "${rows[@]}"; do
  IFS=$'\t' read -r name ours unit peer theirs <<< "$r"
  awk -v name="$name" -v ours="$ours" -v unit="$unit" -v peer="$peer" -v theirs="$theirs" '
    function shown(v) {
      if (v == "nan" || v == "") return "n/a"
      if (unit == "ms" && v < 1) return sprintf("%.0f µs", v * 1000)
      if (unit == "ms") return sprintf("%.2f ms", v)
      return grouped(sprintf("%d", v + 0.5)) " " unit
    }
    function grouped(s) {
      while (match(s, /[0-9][0-9][0-9][0-9]/)) {
        if (match(s, /[0-9][0-9][0-9][0-9]($|,)/) == 0) break
        s = substr(s, 1, RSTART) "," substr(s, RSTART + 1)
      }
      return s
    }
    BEGIN {
      if (ours == "nan" || theirs == "nan" || ours <= 0) ratio = "n/a"
      else { r = theirs / ours; ratio = sprintf(r >= 100 ? "%.0f" : r >= 10 ? "%.1f" : "%.2f", r) }
      printf "| %s | %s | %s | %s | %s |\n", name, shown(ours), peer, shown(theirs), ratio
    }'
done
echo
cat <<EOF
Figures are medians: of $RUNS runs of each program timed from the shell, and of $REPS
repetitions of each Google Benchmark figure (one pseudo-terminal repetition is the
mean of 10 starts). \`blurby --list\` and the pseudo-terminal rows start a process on
both sides. FileReadLine and the viewer run in-process (the viewer on a headless
screen), so their peers' figures also hold starting a process: $(awk -v t="$true_ms" 'BEGIN { printf "%.2f ms", t }') for
\`/bin/true\` in this run.
EOF
