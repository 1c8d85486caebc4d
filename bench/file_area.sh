#!/usr/bin/env bash
# The file-area benchmark: `blurby --check` and `blurby --export files.bbs`
# over a file area made here, as paired runs against the two peers a file
# area's keeper would otherwise script (bench/area_peer.py, one Python
# process with zipfile; bench/area_peer.sh, unzip -l and unzip -p for each
# archive), and BLURBY's peak memory over the whole area. Prints the Markdown
# of README.md's Performance section for it.
#   bash bench/file_area.sh [--quick] [build directory]   (default: build-bench)
#
# The area: 10,000 ZIP archives of 5 deflated members each, one in ten
# without a FILE_ID.DIZ, plus 500 ARJ and 500 LZH archives. The peers read
# ZIPs only, so the pairs run on the 10,000 ZIPs (a directory of their own,
# hard links of the area's); the peak memory is measured on all 11,000.
# Pairs as in bench/run_all.sh (bench/floor/paired_runs.cpp): BLURBY's time
# divided by the peer's, pair by pair, lower is better. A check exits with 1
# when an archive falls short, as one in ten does here, so the runs count
# whatever their exit status as long as they were not killed.
#
# Takes about ten minutes (the shell peer starts 20,000 unzips a run; --quick:
# about four) and 300 MiB of temporary disk. Run by hand; it is not a test.
set -euo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)

quick=0
if [[ ${1:-} == --quick ]]; then quick=1; shift; fi
build=$(realpath -m "${1:-$repo/build-bench}")
if ((quick)); then
  PAIRS=3; SHELL_PAIRS=1; WARMUP=1
else
  PAIRS=9; SHELL_PAIRS=3; WARMUP=1
fi

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBLURBY_BENCH=ON >&2
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ $build_type == Release ]] || echo "note: $build is a '$build_type' build, not Release" >&2
cmake --build "$build" --target blurby blurby_screen paired_runs -j4 >&2
blurby=$build/blurby
paired=$build/bench/paired_runs
missing=()
for tool in unzip arj python3; do
  command -v "$tool" > /dev/null || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "missing: ${missing[*]}" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- the area -----------------------------------------------------------------
echo "making the file area in $work ..." >&2
mkdir area zips
python3 - "$here" <<'EOF'
import os, random, sys, zipfile
sys.path.insert(0, sys.argv[1])
import make_lzh

random.seed(23)
words = ("file area upload board door utility game archive text program shareware "
         "demo music graphics editor tool version update patch readme sysop").split()

def text(size):
    out, n = [], 0
    while n < size:
        line = " ".join(random.choice(words) for _ in range(random.randint(4, 10)))
        out.append(line)
        n += len(line) + 2
    return ("\r\n".join(out) + "\r\n").encode()

def description():
    lines = [" ".join(random.choice(words) for _ in range(random.randint(2, 6)))[:45]
             for _ in range(random.randint(1, 8))]
    return ("\r\n".join(lines) + "\r\n").encode()

when = (2024, 5, 17, 12, 0, 0)
for i in range(10000):
    members = [("README.TXT", text(2000)), ("PROGRAM.DOC", text(6000)), ("ORDER.FRM", text(1500)),
               ("WHATS.NEW", text(3000))]
    if i % 10 == 9:
        members.append(("HISTORY.TXT", text(1000)))  # one in ten has no description
    else:
        members.insert(0, ("FILE_ID.DIZ", description()))
    with zipfile.ZipFile(f"zips/U{i:05d}.ZIP", "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            z.writestr(zipfile.ZipInfo(name, when), data, zipfile.ZIP_DEFLATED)
stamp = make_lzh.time.mktime((2024, 5, 17, 12, 0, 0, 0, 0, -1))
os.makedirs("arjfiles", exist_ok=True)
for name, size in (("README.TXT", 2000), ("PROGRAM.DOC", 6000), ("ORDER.FRM", 1500), ("WHATS.NEW", 3000)):
    open(f"arjfiles/{name}", "wb").write(text(size))
open("arjfiles/FILE_ID.DIZ", "wb").write(description())
for i in range(500):
    with open(f"area/L{i:03d}.LZH", "wb") as f:
        f.write(make_lzh.member(1, b"FILE_ID.DIZ", description(), stamp))
        for j, size in enumerate((2000, 6000, 1500, 3000)):
            f.write(make_lzh.member(1, b"DOC%d.TXT" % j, text(size), stamp))
        f.write(b"\0")
EOF
(cd arjfiles && for i in $(seq -w 0 499); do arj a -y ../area/A$i.ARJ ./* > /dev/null; done)
cp -l zips/* area/
rm -rf arjfiles
cat zips/* area/* > /dev/null  # everyone reads from the page cache
zips_count=$(ls zips | wc -l)
area_count=$(ls area | wc -l)

# --- pairs ----------------------------------------------------------------------
rows=()
notes=()
# pair NAME GOAL PAIRS PEER-LABEL -- OURS... -- THEIRS...
pair() {
  local name=$1 goal=$2 pairs=$3 label=$4
  shift 4
  echo "  $name against $label ($pairs pairs) ..." >&2
  local result
  if ! result=$("$paired" --any-status --pairs "$pairs" --warmup "$WARMUP" "$@"); then
    notes+=("$name against $label: a run failed, no figure")
    return
  fi
  read -r _ ours theirs ratio q1 q3 _ _ <<< "$result"
  rows+=("$name|$label|$ours|$theirs|$ratio|$q1|$q3|$goal")
}

# The same findings first: BLURBY and the Python peer name the same archives.
ours_short=$("$blurby" --check zips 2>/dev/null | wc -l || true)
peer_short=$(python3 "$here/area_peer.py" check zips | wc -l || true)
[[ $ours_short == "$peer_short" ]] ||
  notes+=("--check names $ours_short archives, the Python peer $peer_short")
ours_lines=$("$blurby" --export files.bbs zips 2>/dev/null | wc -l)
peer_lines=$(python3 "$here/area_peer.py" export zips | wc -l)
[[ $ours_lines == "$peer_lines" ]] ||
  notes+=("--export files.bbs writes $ours_lines lines, the Python peer $peer_lines")

echo "timing ..." >&2
pair "\`--check\`, 10,000 ZIPs" 0.25 "$PAIRS" "the Python peer" \
  -- "$blurby" --check zips -- python3 "$here/area_peer.py" check zips
pair "\`--export files.bbs\`, 10,000 ZIPs" 0.25 "$PAIRS" "the Python peer" \
  -- "$blurby" --export files.bbs zips -- python3 "$here/area_peer.py" export zips
pair "\`--check\`, 10,000 ZIPs" 0.02 "$SHELL_PAIRS" "the shell peer" \
  -- "$blurby" --check zips -- bash "$here/area_peer.sh" check zips
pair "\`--export files.bbs\`, 10,000 ZIPs" 0.02 "$SHELL_PAIRS" "the shell peer" \
  -- "$blurby" --export files.bbs zips -- bash "$here/area_peer.sh" export zips

# --- peak memory over the whole area ----------------------------------------------
# Each run alone in a fresh interpreter: its children's largest resident set
# is then BLURBY's own (the front execs the screen program in its place).
peak() {
  python3 - "$@" <<'EOF'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, int((time.monotonic() - start) * 1000))
EOF
}
read -r check_kib check_ms < <(peak "$blurby" --check area)
read -r export_kib export_ms < <(peak "$blurby" --export files.bbs area)

# --- the report ---------------------------------------------------------------------
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
ram=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
os=$(. /etc/os-release && echo "$PRETTY_NAME")
mode=$( ((quick)) && echo "quick run" || echo "full run")
echo "Run: $(date -u '+%Y-%m-%d %H:%M UTC'), $mode, load average $(cut -d' ' -f1-3 /proc/loadavg).  "
echo "Machine: $cpu, $(nproc) cores, $ram RAM, $os, Linux $(uname -r).  "
echo "Area: $zips_count ZIPs of 5 deflated members (one in ten without FILE_ID.DIZ); with 500 ARJ and 500 LZH, $area_count archives.  "
echo "Pairs: $PAIRS against the Python peer, $SHELL_PAIRS against the shell peer, after $WARMUP warm-up pair."
echo
echo "| Case | Against | BLURBY | Other | Ratio BLURBY ÷ other, median [quartiles] | Goal | |"
echo "| --- | --- | ---: | ---: | ---: | ---: | --- |"
for r in "${rows[@]}"; do
  IFS='|' read -r name label ours theirs ratio q1 q3 goal <<< "$r"
  awk -v name="$name" -v label="$label" -v ours="$ours" -v theirs="$theirs" -v r="$ratio" \
      -v q1="$q1" -v q3="$q3" -v goal="$goal" '
    function ms(v) { return v >= 1000 ? sprintf("%.2f s", v / 1000) : sprintf("%.0f ms", v) }
    function x(v) { return sprintf(v < 0.1 ? "%.4f" : "%.2f", v) }
    BEGIN {
      printf "| %s | %s | %s | %s | %s [%s, %s] | <= %s | %s |\n", name, label, ms(ours), ms(theirs),
             x(r), x(q1), x(q3), goal, r <= goal ? "met" : "not met"
    }'
done
awk -v c="$check_kib" -v e="$export_kib" -v ct="$check_ms" -v et="$export_ms" -v n="$area_count" 'BEGIN {
  printf "| Peak memory, `--check` of all %d archives (%.2f s) | | %.1f MiB | | | < 32 MiB | %s |\n", n, ct / 1000, c / 1024, c < 32768 ? "met" : "not met"
  printf "| Peak memory, `--export files.bbs` of all %d archives (%.2f s) | | %.1f MiB | | | < 32 MiB | %s |\n", n, et / 1000, e / 1024, e < 32768 ? "met" : "not met"
}'
if ((${#notes[@]})); then
  echo
  echo "Notes:"
  echo
  printf -- '- %s\n' "${notes[@]}"
fi
