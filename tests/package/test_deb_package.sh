#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes it from the build directory; it
# holds the program, the screen program under libexec and the manual page,
# names its libraries as Depends and the archivers as Recommends, and the
# program installed from it (unpacked into a scratch root) runs.
#
#   test_deb_package.sh BUILD_DIR
set -u
build=$(realpath "$1")
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/blurby-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The package's own directory, so that nothing of it lands in the build tree.
if ! (cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1); then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { ls -R "$scratch/out"; echo "FAIL: no single .deb"; exit 1; }
deb=${debs[0]}

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/blurby ./usr/libexec/blurby/blurby-screen ./usr/share/man/man1/blurby.1; do
  grep -q " $path\$" <<<"$contents" || fail "the package lacks $path"
done
grep -q ' root/root .* ./usr/bin/blurby$' <<<"$contents" || fail "files are not owned by root"

info=$(dpkg-deb -I "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
[[ "$(field Package)" == blurby ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$("$build/blurby" -V | grep -o '[0-9][0-9.]*' | head -n 1)" ]] ||
  fail "Version $(field Version) is not the program's"
depends=$(field Depends)
for library in libc6 libncursesw6 libtinfo6 libstdc++6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
[[ "$(field Recommends)" == "zip, unzip, arj" ]] || fail "Recommends: $(field Recommends)"

# Installed into a scratch root: the program runs and finds its screen program.
dpkg -x "$deb" "$scratch/root" || fail "dpkg -x"
version=$("$scratch/root/usr/bin/blurby" -V 2>&1) || fail "installed blurby -V exits $?"
[[ "$version" == "$("$build/blurby" -V)" ]] || fail "installed blurby -V says: $version"
help=$("$scratch/root/usr/bin/blurby" --help 2>&1) || fail "installed blurby --help exits $?"
[[ "$help" == *"--list"* ]] || fail "installed blurby --help says: $help"

if ((failures == 0)); then
  echo "PASS: deb package"
  exit 0
fi
echo "FAIL: deb package: $failures failure(s)"
exit 1
