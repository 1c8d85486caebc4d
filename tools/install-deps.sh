#!/usr/bin/env bash
# Installs the Debian packages BLURBY needs to build, run and test. Only what is
# missing is installed, so a second run costs nothing.
set -euo pipefail

runtime=(libncursesw6 libarchive13 zip unzip arj lhasa nomarch unar 7zip)
build=(build-essential cmake pkg-config libncurses-dev libarchive-dev)
testing=(libgtest-dev libgmock-dev libbenchmark-dev tmux arc clang libclang-rt-dev groff-base man-db libarchive-tools python3 xorriso gcab)

case "${1:-run}" in
  run) wanted=("${runtime[@]}" "${build[@]}") ;;
  test) wanted=("${runtime[@]}" "${build[@]}" "${testing[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
