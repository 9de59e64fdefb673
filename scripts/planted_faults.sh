#!/usr/bin/env bash
# Measures how many planted faults the tests catch. Each fault of
# scripts/planted_faults.txt is planted alone in a copy of the source tree
# (the working tree as it is, uncommitted changes included), the copy is
# built again and the whole suite runs against it (ctest, every label); the
# fault is caught when some test fails. Prints a line per fault (caught: how
# many tests failed, the fastest failure's time and the tests; MISSED; or why
# it could not be planted) and the catch rate by area and in all.
#   scripts/planted_faults.sh [-j JOBS] [-d DIR] [-o RESULTS] [-s K/N] [ID ...]
#   scripts/planted_faults.sh -n
#   scripts/planted_faults.sh -r RESULTS [RESULTS ...]
# -j: ctest's and the build's jobs (default: every core); -d: the folder of
# the copy (default: a new one in $TMPDIR, removed at the end; a folder given
# is kept, so that another run builds only what changed); -o: where the
# results go, one tab-separated line per fault (default: DIR/results.tsv);
# -s K/N: only every N-th fault, from the K-th (to run N copies side by side);
# IDs: only these faults. -n: only whether each fault's lines are found, once,
# in the source tree (nothing is built or run). -r: the catch rate of results written before (of
# several shards together). Takes about a minute and a half per fault on 8
# cores; never run by ./test.
set -euo pipefail
# A replacement is put in as it is written, '&' and all.
shopt -u patsub_replacement 2>/dev/null || true
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
root=$(cd "$here/.." && pwd)
faults_file=$here/planted_faults.txt

usage() {
  echo "usage: $0 [-j JOBS] [-d DIR] [-o RESULTS] [-s K/N] [ID ...]" >&2
  echo "       $0 -n" >&2
  echo "       $0 -r RESULTS [RESULTS ...]" >&2
  exit 2
}

# The catch rate of result lines (ID AREA OUTCOME FAILED FASTEST TESTS): by
# area, then in all; faults that could not be planted or built are not counted.
summary() {
  awk -F'\t' '
    $3 == "caught" || $3 == "MISSED" {
      if (!($2 in all)) order[++areas] = $2
      all[$2]++; total++
      if ($3 == "caught") { caught[$2]++; hit++ } else missed[$2] = missed[$2] " " $1
    }
    $3 != "caught" && $3 != "MISSED" { skipped = skipped " " $1 " (" $3 ")" }
    END {
      for (i = 1; i <= areas; ++i) {
        a = order[i]
        printf "%-16s %3d of %3d caught%s\n", a, caught[a], all[a], missed[a] == "" ? "" : "; missed:" missed[a]
      }
      if (total > 0) printf "all              %3d of %3d caught (%.1f%%)\n", hit, total, 100 * hit / total
      if (skipped != "") print "not counted:" skipped
    }' "$@"
}

jobs=$(nproc)
dir=""
results=""
shard=""
check_only=0
while getopts "j:d:o:s:nr" option; do
  case $option in
    j) jobs=$OPTARG ;;
    d) dir=$OPTARG ;;
    o) results=$OPTARG ;;
    s) shard=$OPTARG ;;
    n) check_only=1 ;;
    r) shift $((OPTIND - 1)); (($# > 0)) || usage; summary "$@"; exit 0 ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
wanted=("$@")
shard_k=1 shard_n=1
if [[ -n $shard ]]; then
  [[ $shard =~ ^([0-9]+)/([0-9]+)$ ]] && ((BASH_REMATCH[1] >= 1 && BASH_REMATCH[1] <= BASH_REMATCH[2])) || usage
  shard_k=${BASH_REMATCH[1]} shard_n=${BASH_REMATCH[2]}
fi

if [[ -z $dir ]] || ((check_only)); then
  dir=$(mktemp -d "${TMPDIR:-/tmp}/skirmo-faults.XXXXXX")
  trap 'rm -rf "$dir"' EXIT
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
results=${results:-$dir/results.tsv}
copy=$root
if ((!check_only)); then
  copy=$dir/src
  mkdir -p "$copy"
  # The copy: every file git knows or would take, as the working tree has it.
  # A folder given again keeps its build, so a file is written into the copy
  # only when its bytes differ, and then with the time of now: a run that was
  # stopped with a fault planted leaves an object newer than the source put
  # back, and the build would otherwise keep the fault.
  stage=$dir/stage
  rm -rf "$stage" && mkdir -p "$stage"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -C "$stage" -xf -
  (cd "$stage" && find . -type f -print0) | while IFS= read -r -d '' name; do
    if ! cmp -s "$stage/$name" "$copy/$name"; then
      mkdir -p "$(dirname "$copy/$name")"
      cp "$stage/$name" "$copy/$name"
      chmod --reference="$stage/$name" "$copy/$name"
    fi
  done
  rm -rf "$stage"
  # A run stopped with a fault planted: its file was put back (above, or by
  # hand) but is older than the object built with the fault.
  if [[ -f $dir/planted ]]; then
    touch "$copy/$(cat "$dir/planted")"
    rm -f "$dir/planted"
  fi
  source "$copy/scripts/deps.sh"
  skirmo_configure "$copy/build" RelWithDebInfo tests >"$dir/configure.log" 2>&1 ||
    { echo "planted faults: the copy does not configure (see $dir/configure.log)" >&2; exit 1; }
  echo "planted faults: building the copy in $copy/build" >&2
  cmake --build "$copy/build" -j "$jobs" >"$dir/build.log" 2>&1 ||
    { echo "planted faults: the copy does not build (see $dir/build.log)" >&2; exit 1; }
  # The faults are measured against a suite that passes.
  (cd "$copy/build" && ctest -j "$jobs" --timeout 300 >"$dir/clean.log" 2>&1) ||
    { echo "planted faults: the suite fails without any fault (see $dir/clean.log)" >&2; exit 1; }
fi

# One fault: its ID, area, file, words and the text it replaces and puts in.
id="" area="" file="" words="" old="" new=""
count=0
: >"$results"

plant() {
  [[ -n $id ]] || return 0
  count=$((count + 1))
  if ((${#wanted[@]} > 0)); then
    local w take=0
    for w in "${wanted[@]}"; do [[ $w == "$id" ]] && take=1; done
    ((take)) || return 0
  elif (((count - shard_k) % shard_n != 0)); then
    return 0
  fi
  local path=$copy/$file text outcome="" failed=0 fastest="" tests=""
  if [[ ! -f $path ]]; then
    outcome="no file"
  else
    IFS= read -r -d '' text <"$path" || true
    local after=${text#*"$old"}
    if [[ $after == "$text" ]]; then
      outcome="text not found"
    elif [[ $after == *"$old"* ]]; then
      outcome="text found more than once"
    fi
  fi
  if [[ -z $outcome ]] && ((check_only)); then
    echo "$id: found once in $file"
    return 0
  elif [[ -z $outcome ]]; then
    cp -p "$path" "$dir/original"
    printf '%s' "$file" >"$dir/planted"
    printf '%s' "${text/"$old"/"$new"}" >"$path"
    if ! cmake --build "$copy/build" -j "$jobs" >"$dir/build-$id.log" 2>&1; then
      outcome="does not build"
    else
      local start=$SECONDS
      (cd "$copy/build" && ctest -j "$jobs" --timeout 300 >"$dir/ctest-$id.log" 2>&1) || true
      local seconds=$((SECONDS - start))
      # The tests that failed ("NUMBER:NAME"), each with its time, the
      # field before "sec" on its line of ctest's output.
      local name line time
      while IFS= read -r line; do
        name=${line#*:}
        time=$(grep -E "Test +#${line%%:*}: " "$dir/ctest-$id.log" | tail -1 | awk '{ print $(NF - 1) }')
        tests+="${tests:+ }$name"
        failed=$((failed + 1))
        if [[ -n $time ]] && { [[ -z $fastest ]] || awk -v a="$time" -v b="$fastest" 'BEGIN { exit !(a < b) }'; }; then
          fastest=$time
        fi
      done < <(cat "$copy/build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true)
      ((failed > 0)) && outcome=caught || outcome=MISSED
      echo "$id: the suite took $seconds s" >>"$dir/times.log"
    fi
    cp -p "$dir/original" "$path"
    touch "$path"
    rm -f "$dir/planted"
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$id" "$area" "$outcome" "$failed" "${fastest:-}" "$tests" "$words" >>"$results"
  case $outcome in
    caught) echo "$id ($words): caught by $failed, the fastest in ${fastest:-?} s: $tests" ;;
    MISSED) echo "$id ($words): MISSED" ;;
    *) echo "$id ($words): not planted: $outcome" ;;
  esac
  rm -f "$copy/build/Testing/Temporary/LastTestsFailed.log"
}

# "@ ID | AREA | FILE | WORDS", then the lines replaced ("-") and those put
# in their place ("+"), each with its line end.
while IFS= read -r line || [[ -n $line ]]; do
  case $line in
    "@ "*)
      plant
      IFS='|' read -r id area file words <<<"${line#@ }"
      id=${id// /} area=$(sed 's/^ *//; s/ *$//' <<<"$area") file=${file// /}
      words=$(sed 's/^ *//; s/ *$//' <<<"$words")
      old="" new=""
      ;;
    -*) old+="${line:1}"$'\n' ;;
    +*) new+="${line:1}"$'\n' ;;
  esac
done <"$faults_file"
plant
((check_only)) && exit 0
# The build as it was, for the next run in the same folder.
cmake --build "$copy/build" -j "$jobs" >"$dir/build.log" 2>&1 || true
echo
summary "$results"
