#!/usr/bin/env bash
# cmake --install puts the program, its desktop entry and its icon in place
# under the prefix, and the installed program runs.
#   tests/e2e/install_tree.sh BUILD_DIR
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$1" --prefix "$prefix" >/dev/null
status=0
for f in bin/skirmo share/applications/skirmo.desktop share/icons/hicolor/scalable/apps/skirmo.svg; do
  [[ -f $prefix/$f ]] || { echo "not installed: $f" >&2; status=1; }
done
((status == 0)) || exit 1
[[ -x $prefix/bin/skirmo ]] || { echo "bin/skirmo is not executable" >&2; exit 1; }
"$prefix/bin/skirmo" --version | grep -q '^skirmo ' || { echo "the installed skirmo does not run" >&2; exit 1; }

desktop=$prefix/share/applications/skirmo.desktop
for key in 'Type=Application' 'Name=Skirmo' 'Exec=skirmo' 'Icon=skirmo' 'Terminal=false'; do
  grep -qx "$key" "$desktop" || { echo "the desktop entry lacks $key" >&2; status=1; }
done
head -n 1 "$desktop" | grep -qx '\[Desktop Entry\]' || { echo "the desktop entry has no [Desktop Entry] group" >&2; status=1; }
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/skirmo.svg" || { echo "the icon is no SVG" >&2; status=1; }
((status == 0)) && echo "installed: bin/skirmo, its desktop entry and its icon"
exit "$status"
