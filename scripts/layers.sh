#!/usr/bin/env bash
# The folders of src/ are layers, and every include points down. This prints
# the folder graph (each folder and the folders it includes from) and fails
#  - on an include that points up the order below, or out of src/;
#  - on a cycle between folders;
#  - on a Qt include outside src/qt (the game rules never see Qt).
# The build refuses an upward include too (a layer sees only the include
# folders of the layers it links); this check also covers headers that no
# source of their own layer includes.
#   scripts/layers.sh [SRC_DIR]
set -euo pipefail
src=${1:-"$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)/src"}

# Lowest first. A folder may include from the folders before it.
order=(base log world objects bot game replay watch session tournament qt app)

declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done

status=0
for dir in "$src"/*/; do
  name=$(basename "$dir")
  if [[ -z ${rank[$name]+x} ]]; then
    echo "layers: src/$name is not in the layer order of $0" >&2
    status=1
  fi
done

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

for folder in "${order[@]}"; do
  [[ -d $src/$folder ]] || continue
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
    if ((rank[$to] > rank[$folder])); then
      echo "layers: $where: $folder includes from $to, a layer above it" >&2
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include' "$src/$folder" || true)
done

echo "folder graph of src/ (lowest layer first; each folder: the folders it includes from)"
for folder in "${order[@]}"; do
  [[ -d $src/$folder ]] || continue
  uses=$(awk -v f="$folder" '$1 == f { print $2 }' "$edges" | sort -u |
    awk -v order="${order[*]}" 'BEGIN { n = split(order, o, " "); for (i = 1; i <= n; i++) r[o[i]] = i }
      { u[NR] = $0 } END { for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++)
        if (r[u[j]] < r[u[i]]) { t = u[i]; u[i] = u[j]; u[j] = t }
        for (i = 1; i <= NR; i++) printf "%s%s", (i > 1 ? " " : ""), u[i] }')
  printf '  %-8s <- %s\n' "$folder" "${uses:-(nothing)}"
done

# tsort fails on a cycle and names the folders in it.
if ! sort -u "$edges" | tsort >/dev/null 2>"$edges.err"; then
  echo "layers: the folders include each other in a cycle:" >&2
  cat "$edges.err" >&2
  status=1
fi
rm -f "$edges.err"

if ((status == 0)); then
  echo "layers: every include points down; Qt only in src/qt"
fi
exit "$status"
