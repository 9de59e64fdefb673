#!/usr/bin/env bash
# The folders of src/ are layers, and every include points down. The layers
# and their order come from CMakeLists.txt beside src/: each skirmo_layer(NAME
# ... LINKS LAYER ...) call defines one, lowest first, with the layers it
# links. This prints the folder graph (each folder and the folders it
# includes from) and fails
#  - on a folder of src/ that is no layer of CMakeLists.txt, or a layer
#    without its folder;
#  - on an include that points up the order, or out of src/, or through '..';
#  - when the folders a layer includes from are not exactly the layers that
#    CMakeLists.txt links it to (an include of a layer it does not link, or a
#    link to a layer it does not include from);
#  - on a link that points up, and on a cycle;
#  - on a Qt include outside src/qt (the game rules never see Qt).
# The build refuses an include of a layer out of reach too (a layer sees only
# the include folders of the layers it links, directly or through them); this
# check also sees an include that the build lets through because a linked
# layer links its layer, and headers that no source of their own layer
# includes.
#   scripts/layers.sh [SRC_DIR]     (SRC_DIR/../CMakeLists.txt names the layers)
set -euo pipefail
src=${1:-"$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)/src"}
src=${src%/}
cmakelists=$(dirname "$src")/CMakeLists.txt
if [[ ! -f $cmakelists ]]; then
  echo "layers: no CMakeLists.txt beside $src" >&2
  exit 2
fi

# The skirmo_layer calls, one line each: "NAME LINKED LINKED ...". A call may
# span lines; comments are dropped; the words after LINKS up to the next
# keyword (or the closing parenthesis) are the layers linked.
layer_lines=$(sed -e 's/#.*//' "$cmakelists" | tr '\n' ' ' |
  grep -oE 'skirmo_layer\([^)]*\)' |
  awk '{ sub(/^skirmo_layer\(/, ""); sub(/\)$/, ""); n = split($0, w, /[[:space:]]+/)
         name = ""; links = ""; inlinks = 0
         for (i = 1; i <= n; i++) {
           if (w[i] == "") continue
           if (name == "") { name = w[i]; continue }
           if (w[i] ~ /^[A-Z_]+$/) { inlinks = (w[i] == "LINKS"); continue }
           if (inlinks) links = links " " w[i]
         }
         print name links }')
if [[ -z $layer_lines ]]; then
  echo "layers: $cmakelists defines no layer (no skirmo_layer call)" >&2
  exit 2
fi

order=()
declare -A rank links
while read -r name linked; do
  if [[ -n ${rank[$name]+x} ]]; then
    echo "layers: CMakeLists.txt defines the layer $name twice" >&2
    exit 2
  fi
  rank[$name]=${#order[@]}
  order+=("$name")
  links[$name]=$(tr ' ' '\n' <<<"$linked" | sed '/^$/d' | sort -u | tr '\n' ' ')
done <<<"$layer_lines"

status=0
for dir in "$src"/*/; do
  name=$(basename "$dir")
  if [[ -z ${rank[$name]+x} ]]; then
    echo "layers: src/$name is no layer: CMakeLists.txt has no skirmo_layer($name ...)" >&2
    status=1
  fi
done
for name in "${order[@]}"; do
  [[ -d $src/$name ]] || { echo "layers: CMakeLists.txt defines the layer $name, but src/$name is missing" >&2; status=1; }
done

edges=$(mktemp)
trap 'rm -f "$edges" "$edges.err"' EXIT

for folder in "${order[@]}"; do
  [[ -d $src/$folder ]] || continue
  declare -A first=()  # the first include of each folder, for the messages
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    text=${rest#*:}
    where="src/$folder/${file#"$src/$folder/"}:$line"
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|Qt[A-Za-z]*/)[^\>]*\> ]]; then
      if [[ $folder != qt ]]; then
        echo "layers: $where: Qt outside src/qt: $text" >&2
        status=1
      fi
      continue
    fi
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $target == *..* ]]; then
      echo "layers: $where: include through '..': $text" >&2
      status=1
      continue
    fi
    to=${target%%/*}
    [[ $to == "$target" ]] && continue  # a file beside this one
    if [[ -z ${rank[$to]+x} ]]; then
      echo "layers: $where: '$target' is in no layer" >&2
      status=1
      continue
    fi
    [[ $to == "$folder" ]] && continue
    echo "$folder $to" >>"$edges"
    [[ -z ${first[$to]+x} ]] && first[$to]=$where
    if ((rank[$to] > rank[$folder])); then
      echo "layers: $where: $folder includes from $to, a layer above it" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include' "$src/$folder" || true)

  # What the folder includes from against what CMakeLists.txt links it to.
  for to in "${!first[@]}"; do
    if [[ " ${links[$folder]} " != *" $to "* ]]; then
      echo "layers: ${first[$to]}: $folder includes from $to, but CMakeLists.txt does not link it to $to" \
        "(add $to to the LINKS of skirmo_layer($folder ...), or drop the include)" >&2
      status=1
    fi
  done
  for to in ${links[$folder]}; do
    if [[ -z ${rank[$to]+x} ]]; then
      echo "layers: CMakeLists.txt links $folder to $to, which is no layer" >&2
      status=1
    elif ((rank[$to] >= rank[$folder])); then
      echo "layers: CMakeLists.txt links $folder to $to, which is not below it" >&2
      status=1
    elif [[ -z ${first[$to]+x} ]]; then
      echo "layers: CMakeLists.txt links $folder to $to, but no file of src/$folder includes from it" \
        "(drop $to from the LINKS of skirmo_layer($folder ...))" >&2
      status=1
    fi
  done
  unset first
done

echo "folder graph of src/ (lowest layer first; each folder: the folders it includes from)"
for folder in "${order[@]}"; do
  [[ -d $src/$folder ]] || continue
  uses=$(awk -v f="$folder" '$1 == f { print $2 }' "$edges" | sort -u |
    awk -v order="${order[*]}" 'BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) r[o[i]] = i }
      { u[NR] = $0 } END { for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++)
        if (r[u[j]] < r[u[i]]) { t = u[i]; u[i] = u[j]; u[j] = t }
        for (i = 1; i <= NR; i++) printf "%s%s", (i > 1 ? " " : ""), u[i] }')
  printf '  %-10s <- %s\n' "$folder" "${uses:-(nothing)}"
done

# tsort fails on a cycle and names the folders in it.
if ! sort -u "$edges" | tsort >/dev/null 2>"$edges.err"; then
  echo "layers: the folders include each other in a cycle:" >&2
  cat "$edges.err" >&2
  status=1
fi

if ((status == 0)); then
  echo "layers: every include points down, each layer links exactly the layers it includes from; Qt only in src/qt"
fi
exit "$status"
