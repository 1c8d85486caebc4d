#!/usr/bin/env bash
# The listing and screen benchmarks, each case as paired runs, printed as the
# Markdown of README.md's Performance section.
#   bash bench/run_all.sh [--quick] [build directory]   (default: build-bench)
#
# Every timed case runs BLURBY and the other program as pairs, whole process
# against whole process: a warm-up, then each pair runs both once, in turns
# (bench/floor/paired_runs.cpp). The ratio is taken pair by pair and always
# written one way, BLURBY's time divided by the other's: lower is better, and
# below 1 BLURBY is faster. The table shows its median and, in brackets, its
# quartiles. "The floor" is bench/floor/: a minimal lister of our own that only
# reads each header, formats the line and writes it.
#
# A full run also times the viewer and the line reader in-process (Google
# Benchmark, no peer). Builds what it needs (Release) when missing, makes every
# input in a temporary directory and removes it. Takes about three minutes
# and 1.5 GiB of temporary disk (--quick: under a minute, 400 MiB). Run by
# hand; it is not a test.
set -euo pipefail
export LC_ALL=C  # a dot in figures
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)

quick=0
if [[ ${1:-} == --quick ]]; then quick=1; shift; fi
build=$(realpath -m "${1:-$repo/build-bench}")
if ((quick)); then
  PAIRS=11; STARTUP_PAIRS=41; WARMUP=2
else
  PAIRS=21; STARTUP_PAIRS=201; WARMUP=3
fi

# --- build ------------------------------------------------------------------
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBLURBY_BENCH=ON >&2
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ $build_type == Release ]] || echo "note: $build is a '$build_type' build, not Release" >&2
cmake --build "$build" --target blurby blurby_bench paired_runs floor_zip floor_arj floor_arc floor_lzh -j4 >&2
blurby=$build/blurby
bench=$build/bench/blurby_bench
paired=$build/bench/paired_runs
floor=$build/bench
for program in "$blurby" "$bench" "$paired"; do
  [[ -x $program ]] || { echo "no $program (is Google Benchmark installed?)" >&2; exit 1; }
done
missing=()
for tool in zip 7zz unzip arj arc bsdtar whiptail python3; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (see README.md, Performance, for the packages)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- inputs -----------------------------------------------------------------
echo "making the inputs in $work ..." >&2
# The ZIPs come from Python's zipfile: no 100,000 files on disk first.
python3 - <<'EOF'
import os, random, zipfile
when = (2024, 5, 17, 12, 0, 0)
def stored(path, members):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, when), data)
stored("dense20k.zip", ((f"F{i:05d}.TXT", b"member %d\n" % i) for i in range(1, 20001)))
stored("dense100k.zip", ((f"F{i:06d}.TXT", b"member %d\n" % i) for i in range(1, 100001)))
random.seed(1)
stored("large1000.zip", ((f"R{i:04d}.BIN", random.randbytes(256 * 1024)) for i in range(1, 1001)))
stored("one.zip", [("README.TXT", b"one member\n")])
EOF
make_members() {  # directory count
  mkdir -p "$1"
  (cd "$1" && awk -v n="$2" 'BEGIN { for (i = 1; i <= n; i++) { f = sprintf("F%05d.TXT", i);
                                   printf "member %d\n", i > f; close(f) } }')
}
make_members arjfiles 5000
(cd arjfiles && arj a -y ../big.arj '*.TXT' > /dev/null)
make_members arcfiles 2000
(cd arcfiles && arc a ../big.arc ./*.TXT > /dev/null)
python3 "$here/make_lzh.py" big.lzh 5000
rm -rf arjfiles arcfiles
cat ./*.zip big.arj big.arc big.lzh > /dev/null  # everyone reads from the page cache

# --- paired cases -----------------------------------------------------------
rows=()     # case | other | ours ms | theirs ms | ratio | q1 | q3 | goal | every member listed (1/0)
notes=()
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<< "$1"; }  # 20000 -> 20,000

# pair NAME GOAL PAIRS OTHER-LABEL -- OURS... -- THEIRS...
# While complete is 0 (a listing stopped short) no goal counts as met.
complete=1
pair() {
  local name=$1 goal=$2 pairs=$3 label=$4
  shift 4
  echo "  $name: BLURBY against $label ..." >&2
  local result
  if ! result=$("$paired" --pairs "$pairs" --warmup "$WARMUP" "$@"); then
    notes+=("$name against $label: a run failed, no figure")
    return
  fi
  read -r _ ours theirs ratio q1 q3 _ _ <<< "$result"
  rows+=("$name|$label|$ours|$theirs|$ratio|$q1|$q3|$goal|$complete")
}

# listing ARCHIVE MEMBERS NAME PEER-GOAL FLOOR PEER...
# A listing that stops short of MEMBERS meets no goal.
listing() {
  local archive=$1 members=$2 name=$3 goal=$4 floor_program=$5
  shift 5
  local listed
  listed=$("$blurby" --list "$archive" | wc -l)
  name="$name ($(grouped "$listed") listed)"
  complete=1
  if ((listed < members)); then
    notes+=("$name: BLURBY listed $(grouped "$listed") of $(grouped "$members") members, so its goals count as not met")
    complete=0
  elif ! cmp -s <("$blurby" --list "$archive") <("$floor/$floor_program" "$archive"); then
    notes+=("$name: the floor's listing differs from BLURBY's ($(grouped "$("$floor/$floor_program" "$archive" | wc -l)") lines)")
  fi
  pair "$name" "$goal" "$PAIRS" "\`$*\`" -- "$blurby" --list "$archive" -- "$@" "$archive"
  pair "$name" 1.5 "$PAIRS" "the floor" -- "$blurby" --list "$archive" -- "$floor/$floor_program" "$archive"
  complete=1
}

echo "timing, $PAIRS pairs a case after $WARMUP warm-up pairs ..." >&2
listing dense20k.zip 20000 "Stored ZIP of 20,000 small members" 0.05 floor_zip 7zz l
listing dense100k.zip 100000 "Stored ZIP of 100,000 small members" 0.05 floor_zip unzip -l
listing large1000.zip 1000 "ZIP of 1,000 members of 256 KiB random data" 0.6 floor_zip unzip -l
listing big.arj 5000 "ARJ of 5,000 members" 0.04 floor_arj arj l
listing big.arc 2000 "ARC of 2,000 members" 0.8 floor_arc arc l
listing big.lzh 5000 "LZH of 5,000 members" 0.12 floor_lzh bsdtar -tvf
pair "Start-up: \`--list\` of a one-member ZIP" 0.9 "$STARTUP_PAIRS" "\`unzip -l\`" \
  -- "$blurby" --list one.zip -- unzip -l one.zip
pair "Start-up: \`--list\` of a one-member ZIP" 1.5 "$STARTUP_PAIRS" "the floor" \
  -- "$blurby" --list one.zip -- "$floor/floor_zip" one.zip

# --- bytes for one Down on a pseudo-terminal ---------------------------------
echo "  bytes for one Down in the main menu ..." >&2
peer="$(command -v whiptail)|--menu|Main menu|18|40|8"
i=1
for choice in "View File In Zip" "Create New FILE_ID" "Edit FILE_ID in archive" \
              "Insert FILE_ID into archive" "Extract FILE_ID from archive" \
              "Delete FILE_ID from archive" "Set Default Archive" "Exit Program"; do
  peer+="|$i|$choice"; i=$((i + 1))
done
BLURBY_BINARY=$blurby BLURBY_BENCH_PEER=$peer "$bench" --benchmark_filter='DownKeyOutput' \
  --benchmark_out=down.json --benchmark_out_format=json > down.txt 2>&1 || { cat down.txt >&2; exit 1; }
read -r our_bytes their_bytes < <(python3 - <<'EOF'
import json
runs = {b["run_name"].split("/")[0]: b for b in json.load(open("down.json"))["benchmarks"]}
print(*(int(runs[n]["down_bytes"]) if n in runs and not runs[n].get("error_occurred") else "nan"
        for n in ("BM_DownKeyOutput", "BM_PeerDownKeyOutput")))
EOF
)

# --- in-process figures (full run only) ---------------------------------------
# The viewer and the line reader, timed inside blurby_bench on a headless
# screen: no process to pair with a peer's, so they have no ratio or goal.
if ((!quick)); then
  echo "  the viewer and the line reader, in-process (a minute or so) ..." >&2
  awk 'BEGIN { srand(1); s = ""; for (i = 0; i < 120; i++) s = s sprintf("%c", 97 + i % 26);
               total = 0; while (total < 100000000) { n = 20 + int(rand() * 100);
               printf "%s\r\n", substr(s, 1, n); total += n + 2 } }' > text100.txt
  BLURBY_BENCH_TEXT=$work/text100.txt "$bench" --benchmark_repetitions=3 \
    --benchmark_filter='FileReadLine|EndIndexes|NowhereAfterEnd|Nowhere$|OneGib' \
    --benchmark_out=inproc.json --benchmark_out_format=json > inproc.txt 2>&1 || { cat inproc.txt >&2; exit 1; }
  rm -f text100.txt HUGE.TXT LINES.TXT
fi

# --- the report -------------------------------------------------------------
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
ram=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
compiler=$("$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")" --version | head -n 1)
mode=$( ((quick)) && echo "quick run" || echo "full run")
echo "Run: $(date -u '+%Y-%m-%d %H:%M UTC'), $mode, load average $(cut -d' ' -f1-3 /proc/loadavg).  "
echo "Machine: $cpu, $(nproc) cores, $ram RAM, $os, Linux $(uname -r).  "
echo "Compiler: $compiler, $build_type build.  "
echo "Pairs: $PAIRS per listing case, $STARTUP_PAIRS for start-up, after $WARMUP warm-up pairs."
echo
echo "| Case | Against | BLURBY | Other | Ratio BLURBY ÷ other, median [quartiles] | Goal | |"
echo "| --- | --- | ---: | ---: | ---: | ---: | --- |"
summary=()
for r in "${rows[@]}"; do
  IFS='|' read -r name label ours theirs ratio q1 q3 goal whole <<< "$r"
  line=$(awk -v name="$name" -v label="$label" -v ours="$ours" -v theirs="$theirs" -v r="$ratio" \
             -v q1="$q1" -v q3="$q3" -v goal="$goal" -v whole="$whole" '
    function ms(v) { return v < 1 ? sprintf("%.0f µs", v * 1000) : sprintf("%.2f ms", v) }
    function x(v) { return sprintf(v < 0.1 ? "%.4f" : "%.2f", v) }
    BEGIN {
      met = r <= goal ? "met" : "not met"
      if (!whole) met = "not met (not every member listed)"
      printf "| %s | %s | %s | %s | %s [%s, %s] | %s | %s |\n", name, label, ms(ours), ms(theirs),
             x(r), x(q1), x(q3), "<= " goal, met
    }')
  echo "$line"
  summary+=("- $name against $label: $(awk -v r="$ratio" -v goal="$goal" -v whole="$whole" 'BEGIN {
    shown = sprintf(r < 0.1 ? "%.4f" : "%.2f", r)
    if (!whole) printf "not met (median %s, but not every member listed)", shown
    else printf "%s (median %s, goal <= %s)", r <= goal ? "met" : "not met", shown, goal }')")
done
if [[ $our_bytes != nan && $their_bytes != nan ]]; then
  met=$( ((our_bytes < their_bytes)) && echo met || echo "not met")
  ratio=$(awk -v a="$our_bytes" -v b="$their_bytes" 'BEGIN { printf "%.2f", a / b }')
  echo "| Bytes sent for one Down in the main menu, 80 x 25 pty | \`whiptail --menu\`, the same eight items | $our_bytes bytes | $their_bytes bytes | $ratio | fewer | $met |"
  summary+=("- Bytes for one Down in the main menu against \`whiptail --menu\`: $met ($our_bytes against $their_bytes)")
else
  notes+=("bytes for one Down: the pseudo-terminal benchmark failed (see blurby_bench)")
fi
if [[ -f inproc.json ]]; then
  echo
  echo "| In-process figure (median of 3) | BLURBY |"
  echo "| --- | ---: |"
  python3 - <<'EOF'
import json
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
runs = {b["run_name"].split("/")[0]: b for b in json.load(open("inproc.json"))["benchmarks"]
        if b.get("aggregate_name") == "median"}
def ms(name):
    b = runs.get(name)
    if not b or b.get("error_occurred"): return "n/a"
    v = b["real_time"] * unit[b["time_unit"]]
    return "%.0f µs" % (v * 1000) if v < 1 else "%.2f ms" % v
def kib(name, counter):
    b = runs.get(name)
    return "%d KiB" % round(b[counter]) if b and counter in b else "n/a"
rows = [
    ("FileReadLine, 100 MB of text lines", ms("BM_FileReadLine")),
    ("Viewer End, 16,382 lines (every line indexed)", ms("BM_EndIndexesTheWholeFile")),
    ("Viewer search for a missing text, 16,382 lines", ms("BM_SearchForTextThatIsNowhere")),
    ("Viewer search for a missing text, after End", ms("BM_SearchForTextThatIsNowhereAfterEnd")),
    ("Viewer opens a 1 GiB file (first page)", ms("BM_OpenOneGibFileFirstPage")),
    ("Viewer peak heap, 1 GiB file", kib("BM_OpenOneGibFileFirstPage", "peak_heap_KiB")),
    ("Viewer peak heap, End on 16,382 lines", kib("BM_EndIndexesTheWholeFile", "peak_heap_KiB")),
]
for name, value in rows:
    print(f"| {name} | {value} |")
EOF
fi
echo
echo "Goals:"
echo
printf '%s\n' "${summary[@]}"
if ((${#notes[@]})); then
  echo
  echo "Notes:"
  echo
  printf -- '- %s\n' "${notes[@]}"
fi
