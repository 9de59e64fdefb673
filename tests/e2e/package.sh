#!/usr/bin/env bash
# cpack -G DEB builds the Debian package from a build folder, and the package
# holds what it must: the program under /usr/bin, its desktop entry, its icon
# and its manual page (made from --help), with a control file that names the
# package, its version, its architecture and the packages it needs. The
# package is looked into (dpkg-deb -c, -I, -x into a folder of the test's
# own), never installed.
#   tests/e2e/package.sh BUILD_DIR
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "package: $*" >&2; status=1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; exit 1; }
debs=("$work"/out/skirmo_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || { echo "package: no skirmo_*.deb made: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
version=$("$build/skirmo" --version | awk '{ print $2 }')
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "skirmo_${version}_${arch}.deb" ]] || fail "named $(basename "$deb"), not skirmo_${version}_${arch}.deb"

# The files, as dpkg-deb -c lists them.
contents=$(dpkg-deb -c "$deb" | awk '{ print $1, $NF }')
for f in ./usr/bin/skirmo ./usr/share/applications/skirmo.desktop \
         ./usr/share/icons/hicolor/scalable/apps/skirmo.svg ./usr/share/man/man6/skirmo.6.gz; do
  grep -q " $f\$" <<<"$contents" || fail "lacks $f"
done
grep -q '^-rwxr-xr-x ./usr/bin/skirmo$' <<<"$contents" || fail "./usr/bin/skirmo is not -rwxr-xr-x: $(grep skirmo$ <<<"$contents")"
owners=$(dpkg-deb -c "$deb" | awk '{ print $2 }' | sort -u)
[[ $owners == "root/root" ]] || fail "files not owned by root: $owners"

# The control file, as dpkg-deb -I shows it.
info=$(dpkg-deb -I "$deb")
for field in "Package: skirmo" "Version: $version" "Architecture: $arch" "Section: games"; do
  grep -q "^ $field\$" <<<"$info" || fail "its control file lacks \"$field\""
done
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
names=$(sed 's/ ([^)]*)//g; s/, /\n/g' <<<"$depends")
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6 fonts-liberation2; do
  grep -qxF "$needed" <<<"$names" || fail "does not depend on $needed: Depends: $depends"
done
grep -q '^ Description: ' <<<"$info" || fail "has no description"

# What it holds, unpacked: the program that runs, its entry and its manual.
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/skirmo" --version | grep -qx "skirmo $version" || fail "the packaged program does not run"
cmp -s "$work/root/usr/share/applications/skirmo.desktop" "$(dirname "$0")/../../data/skirmo.desktop" ||
  fail "the desktop entry is not data/skirmo.desktop"
cmp -s "$work/root/usr/share/icons/hicolor/scalable/apps/skirmo.svg" "$(dirname "$0")/../../data/skirmo.svg" ||
  fail "the icon is not data/skirmo.svg"
man=$(zcat "$work/root/usr/share/man/man6/skirmo.6.gz")
grep -q '^\.TH SKIRMO "6"' <<<"$man" || fail "the manual page is no page of section 6"
grep -qF -- '\-\-tournament' <<<"$man" || fail "the manual page does not have the options of --help"
grep -qF '16x' <<<"$man" || fail "the manual page does not have the keys of --help"
exit "$status"
