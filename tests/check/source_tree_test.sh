#!/usr/bin/env bash
# docs/development.md's source tree matches the folders: every folder of src/ and every
# other folder it names has a row in the section "The source tree", every row
# names a folder that is there, and every such folder has a README.md that
# says what it holds.
#   tests/check/source_tree_test.sh [REPOSITORY]
set -uo pipefail
root=${1:-"$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../.." && pwd)"}
status=0

# The folders of the rows of the section's tables: "| `src/base` | ...".
rows=$(awk '/^## The source tree/ { on = 1; next } /^## / { on = 0 } on' "$root/docs/development.md" |
  sed -n 's/^| `\([^`]*\)` |.*/\1/p' | grep -v '<')
[[ -n $rows ]] || { echo "source tree: no rows in docs/development.md's section \"The source tree\"" >&2; exit 1; }

for row in $rows; do
  if [[ ! -d $root/$row ]]; then
    echo "source tree: docs/development.md names $row, which is no folder" >&2
    status=1
  elif [[ ! -s $root/$row/README.md ]]; then
    echo "source tree: $row has no README.md saying what it holds" >&2
    status=1
  fi
done

# Every folder of src/, and every folder of tests/ that is not a layer's tests.
for dir in "$root"/src/*/ "$root"/tests/*/; do
  folder=${dir#"$root/"}
  folder=${folder%/}
  [[ $folder == tests/* && -d $root/src/${folder#tests/} ]] && continue  # tests/<layer>
  if ! grep -qxF "$folder" <<<"$rows"; then
    echo "source tree: $folder has no row in docs/development.md's section \"The source tree\"" >&2
    status=1
  fi
done

((status == 0)) && echo "source tree: docs/development.md's rows and the folders agree; each folder has its README.md"
exit "$status"
