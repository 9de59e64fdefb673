#!/usr/bin/env bash
# The Debian package of the game, in one command: installs what is missing
# (Debian 12, as root or with sudo), builds the release build (build-release/
# in the repository) and writes skirmo_VERSION_ARCH.deb into the folder it is
# called from, with the program, its desktop entry, its icon and its manual
# page (made from skirmo --help by help2man):
#   scripts/package.sh && sudo apt-get install ./skirmo_*.deb
set -euo pipefail
here=$(pwd)
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/deps.sh"
skirmo_install_packages "${SKIRMO_BUILD_PACKAGES[@]}" "${SKIRMO_PACKAGE_PACKAGES[@]}"
cd "$SKIRMO_ROOT"
skirmo_configure build-release Release
# A folder configured before help2man was installed looks for it again.
grep -q '^HELP2MAN_PROGRAM:FILEPATH=.*help2man$' build-release/CMakeCache.txt ||
  cmake -U HELP2MAN_PROGRAM build-release >/dev/null
cmake --build build-release -j "$(nproc)"
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
(cd build-release && cpack -G DEB -B "$staging" >/dev/null)
for deb in "$staging"/skirmo_*.deb; do
  mv -f "$deb" "$here/"
  echo "$here/$(basename "$deb")"
done
