#!/usr/bin/env bash
# Speed of `blurby --list` against other listers on the same archives, in one
# run: a ZIP of 20,000 members and an ARJ of 5,000. Prints the best of several
# runs of each and how many times longer each other lister takes.
#   bash bench/list_bench.sh path/to/blurby [runs]
set -u
BLURBY=$(realpath "${1:?usage: list_bench.sh path/to/blurby [runs]}")
RUNS=${2:-7}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

make_files() {  # directory count
  mkdir -p "$1"
  for ((i = 1; i <= $2; i++)); do printf 'member %d\n' "$i" > "$1/$(printf 'F%05d.TXT' "$i")"; done
}

echo "making the archives..."
make_files zipfiles 20000
(cd zipfiles && find . -name '*.TXT' | sed 's|^\./||' | sort | zip -q ../big.zip -@) || exit 1
make_files arjfiles 5000
(cd arjfiles && arj a -y ../big.arj '*.TXT' >/dev/null) || exit 1

# Best wall-clock time in seconds of running the command RUNS times.
best_time() {
  local best="" start end elapsed
  for ((r = 0; r < RUNS; r++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    elapsed=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f", e - s }')
    if [[ -z $best ]] || awk -v a="$elapsed" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$elapsed
    fi
  done
  echo "$best"
}

report() {  # archive, then "name command..." pairs separated by ::
  local archive=$1; shift
  local ours
  ours=$(best_time "$BLURBY" --list "$archive")
  local members
  members=$("$BLURBY" --list "$archive" | wc -l)
  printf '\n%s (%d members listed by blurby)\n' "$archive" "$members"
  printf '  %-12s %9.2f ms\n' "blurby" "$(awk -v t="$ours" 'BEGIN { print t * 1000 }')"
  while [[ $# -gt 0 ]]; do
    local name=$1 tool=$2; shift 2
    if ! command -v "$tool" >/dev/null; then
      printf '  %-12s not installed\n' "$name"
      continue
    fi
    local args=()
    while [[ $# -gt 0 && $1 != "::" ]]; do args+=("$1"); shift; done
    [[ $# -gt 0 ]] && shift
    local theirs
    theirs=$(best_time "$tool" "${args[@]}")
    printf '  %-12s %9.2f ms   ratio %6.1fx\n' "$name" \
      "$(awk -v t="$theirs" 'BEGIN { print t * 1000 }')" \
      "$(awk -v a="$theirs" -v b="$ours" 'BEGIN { print a / b }')"
  done
}

echo "best of $RUNS runs each; ratio = their time / blurby's time"
report big.zip "7zz l" 7zz l big.zip :: "unzip -l" unzip -l big.zip
report big.arj "7zz l" 7zz l big.arj :: "arj l" arj l big.arj
