#!/usr/bin/env bash
# cmake --install puts the program, its desktop entry and its icon in place
# under the prefix, and the installed program runs. The desktop entry starts
# the game in the user's data folder, ${XDG_DATA_HOME:-$HOME/.local/share}/skirmo,
# made if missing, so that log.txt is found there: its Exec line, read as a
# launcher reads it, runs a stand-in skirmo that tells where it was started.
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
for key in 'Type=Application' 'Name=Skirmo' 'TryExec=skirmo' 'Icon=skirmo' 'Terminal=false'; do
  grep -qx "$key" "$desktop" || { echo "the desktop entry lacks $key" >&2; status=1; }
done
head -n 1 "$desktop" | grep -qx '\[Desktop Entry\]' || { echo "the desktop entry has no [Desktop Entry] group" >&2; status=1; }
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/skirmo.svg" || { echo "the icon is no SVG" >&2; status=1; }
# Where the tool is installed, it checks the whole entry too (its hints are no faults).
if command -v desktop-file-validate >/dev/null 2>&1; then
  complaints=$(desktop-file-validate "$desktop" | grep -v ': hint: ') || true
  [[ -z $complaints ]] || { echo "desktop-file-validate: $complaints" >&2; status=1; }
fi

# The arguments of an Exec value as a launcher reads them, each ended by a NUL:
# first the escapes of a string value (\s \n \t \r \\), then the quoting
# rules: arguments apart by spaces, an argument quoted whole in double quotes
# where \" \` \$ \\ stand for the character, the reserved characters only in
# quotes, %% for a percent sign. The entry takes no file, so a field code is
# refused.
exec_arguments() {
  local value=$1 text= c next i quoted=0 started=0 arg=
  local -a args=()
  for ((i = 0; i < ${#value}; i++)); do
    c=${value:i:1}
    if [[ $c == '\' ]]; then
      next=${value:i+1:1}
      i=$((i + 1))
      case $next in
        s) c=' ' ;;
        n) c=$'\n' ;;
        t) c=$'\t' ;;
        r) c=$'\r' ;;
        '\') c='\' ;;
        *) echo "Exec: '\\$next' is no escape of a string value" >&2; return 1 ;;
      esac
    fi
    text+=$c
  done
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if ((quoted)); then
      case $c in
        '"') quoted=0 ;;
        '\')
          next=${text:i+1:1}
          i=$((i + 1))
          [[ $next == ['"`$\'] ]] || { echo "Exec: '\\$next' in a quoted argument" >&2; return 1; }
          arg+=$next ;;
        %) echo "Exec: a percent sign in a quoted argument" >&2; return 1 ;;
        *) arg+=$c ;;
      esac
    else
      case $c in
        ' ') ((started)) && args+=("$arg"); arg= started=0 ;;
        '"') quoted=1 started=1 ;;
        %)
          [[ ${text:i+1:1} == % ]] || { echo "Exec: field code %${text:i+1:1}" >&2; return 1; }
          i=$((i + 1))
          arg+=% started=1 ;;
        [$'\t\n'"'"'\\><~|&;$*?#()`']) echo "Exec: '$c' outside quotes" >&2; return 1 ;;
        *) arg+=$c started=1 ;;
      esac
    fi
  done
  ((quoted == 0)) || { echo "Exec: a quote is not closed" >&2; return 1; }
  ((started)) && args+=("$arg")
  printf '%s\0' "${args[@]}"
}

# The entry's Exec line run as a launcher would, with a stand-in skirmo first
# on PATH that writes its working folder and the number of its arguments to
# $where.
where=$prefix/where
mkdir -p "$prefix/stand-in" "$prefix/launcher"
printf '#!/bin/sh\n{ pwd; echo "$#"; } >"%s"\n' "$where" >"$prefix/stand-in/skirmo"
chmod +x "$prefix/stand-in/skirmo"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
mapfile -d '' exec_argv < <(exec_arguments "$exec_line")
((${#exec_argv[@]} > 0)) || { echo "cannot read the Exec line: $exec_line" >&2; exit 1; }
# Runs the Exec line in FOLDER with NAME=VALUE settings of the environment:
#   launch FOLDER [NAME=VALUE...]
launch() {
  local from=$1
  shift
  rm -f "$where"
  (cd "$from" && env -u XDG_DATA_HOME PATH="$prefix/stand-in:$PATH" "$@" "${exec_argv[@]}" >/dev/null 2>&1)
  [[ -f $where ]] || { echo "the Exec line did not start skirmo: $exec_line" >&2; status=1; return 1; }
}
# After launch: the game started in FOLDER with no arguments.
#   started_in FOLDER CASE
started_in() {
  local expected="$1
0"
  [[ $(cat "$where") == "$expected" ]] || { echo "$2: the game started in $(head -n 1 "$where") ($(tail -n 1 "$where") arguments), not in $1" >&2; status=1; }
}
if launch "$prefix/launcher" HOME="$prefix/home"; then
  started_in "$prefix/home/.local/share/skirmo" "without XDG_DATA_HOME"
fi
if launch "$prefix/launcher" HOME="$prefix/home" XDG_DATA_HOME="$prefix/my data"; then
  started_in "$prefix/my data/skirmo" "with XDG_DATA_HOME"
fi
if launch "$prefix/launcher" HOME="$prefix/home" XDG_DATA_HOME=; then
  started_in "$prefix/home/.local/share/skirmo" "with XDG_DATA_HOME empty"
fi
# A data folder that cannot be made (a file is in the way): the game still starts.
: >"$prefix/a file"
if launch "$prefix/launcher" HOME="$prefix/home" XDG_DATA_HOME="$prefix/a file"; then
  started_in "$prefix/launcher" "with a data folder that cannot be made"
fi
((status == 0)) && echo "installed: bin/skirmo, its desktop entry (started in the user's data folder) and its icon"
exit "$status"
