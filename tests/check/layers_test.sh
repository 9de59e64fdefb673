#!/usr/bin/env bash
# scripts/layers.sh on made-up trees: a tree whose includes match its
# CMakeLists.txt passes, and each way of breaking the graph fails with the
# message that says what is wrong and where.
#   tests/check/layers_test.sh [LAYERS_SH]
set -uo pipefail
script=${1:-"$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../.." && pwd)/scripts/layers.sh"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A tree of three layers, low, mid and qt: mid includes low, qt includes
# mid and low; every link is used.
make_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/src/low" "$work/tree/src/mid" "$work/tree/src/qt"
  cat >"$work/tree/CMakeLists.txt" <<'CM'
# a made-up project
skirmo_layer(low SOURCES src/low/low.cpp)
skirmo_layer(mid SOURCES
  src/mid/mid.cpp  # the middle
  LINKS low)
skirmo_layer(qt SOURCES src/qt/qt.cpp
  LINKS low mid
  USES Qt6::Widgets)
CM
  printf '#pragma once\n' >"$work/tree/src/low/low.h"
  printf '#include "low/low.h"\n' >"$work/tree/src/low/low.cpp"
  printf '#pragma once\n#include "low/low.h"\n' >"$work/tree/src/mid/mid.h"
  printf '#include "mid/mid.h"\n' >"$work/tree/src/mid/mid.cpp"
  printf '#include <QWidget>\n#include "mid/mid.h"\n#include "low/low.h"\n' >"$work/tree/src/qt/qt.cpp"
}

# expect STATUS MESSAGE: runs the script on the tree, which must exit with
# STATUS and say MESSAGE (a fixed string) on stderr.
expect() {
  local want=$1 message=$2 got
  "$script" "$work/tree/src" >"$work/out" 2>"$work/err"
  got=$?
  if [[ $got != "$want" ]]; then
    echo "FAIL ($case_name): exit status $got, expected $want; stderr:" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  elif [[ -n $message ]] && ! grep -qF -- "$message" "$work/err"; then
    echo "FAIL ($case_name): stderr lacks: $message; it says:" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  else
    echo "ok: $case_name"
  fi
}

case_name="a tree that matches its CMakeLists.txt"
make_tree
expect 0 ""
grep -qE '^  qt +<- low mid$' "$work/out" || { echo "FAIL: the graph of qt: $(cat "$work/out")" >&2; failures=$((failures + 1)); }

case_name="an include of a layer the CMakeLists.txt does not link"
make_tree
sed -i 's/LINKS low mid/LINKS mid/' "$work/tree/CMakeLists.txt"
expect 1 "layers: src/qt/qt.cpp:3: qt includes from low, but CMakeLists.txt does not link it to low (add low to the LINKS of skirmo_layer(qt ...), or drop the include)"

case_name="a link that no include uses"
make_tree
printf '#include "mid/mid.h"\n' >"$work/tree/src/qt/qt.cpp"
expect 1 "layers: CMakeLists.txt links qt to low, but no file of src/qt includes from it (drop low from the LINKS of skirmo_layer(qt ...))"

case_name="an include that points up"
make_tree
printf '#pragma once\n#include "low/low.h"\n#include "qt/qt.h"\n' >"$work/tree/src/mid/mid.h"
expect 1 "layers: src/mid/mid.h:3: mid includes from qt, a layer above it"

case_name="a link that points up"
make_tree
sed -i 's/skirmo_layer(low SOURCES src\/low\/low.cpp)/skirmo_layer(low SOURCES src\/low\/low.cpp LINKS mid)/' "$work/tree/CMakeLists.txt"
expect 1 "layers: CMakeLists.txt links low to mid, which is not below it"

case_name="Qt outside the qt layer"
make_tree
printf '#pragma once\n#include <QString>\n' >"$work/tree/src/low/low.h"
expect 1 "layers: src/low/low.h:2: Qt outside src/qt: #include <QString>"

case_name="a folder that is no layer"
make_tree
mkdir "$work/tree/src/extra"
expect 1 "layers: src/extra is no layer: CMakeLists.txt has no skirmo_layer(extra ...)"

case_name="a layer without its folder"
make_tree
printf 'skirmo_layer(gone SOURCES src/gone/gone.cpp)\n' >>"$work/tree/CMakeLists.txt"
expect 1 "layers: CMakeLists.txt defines the layer gone, but src/gone is missing"

case_name="an include through .."
make_tree
printf '#include "../low/low.h"\n' >>"$work/tree/src/mid/mid.cpp"
expect 1 "layers: src/mid/mid.cpp:2: include through '..'"

if ((failures > 0)); then
  echo "$failures case(s) failed" >&2
  exit 1
fi
echo "layers.sh: every made-up tree judged as expected"
