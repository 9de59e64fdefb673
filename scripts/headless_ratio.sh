#!/usr/bin/env bash
# Measures two builds of skirmo on one headless script side by side: the runs
# alternate, old then new, each in a fresh folder, and the median ticks per
# second of each build and their ratio are printed, with each build's largest
# peak resident memory. On a shared, noisy machine only such a ratio means
# anything.
#   scripts/headless_ratio.sh OLD_SKIRMO NEW_SKIRMO SCRIPT [ROUNDS]
# ROUNDS (default 9) runs of each build. The benchmark's 100,000-tick
# aggressive game is written by `skirmo_bench --skirmo_write_script FILE`.
set -euo pipefail
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/measure_common.sh"
if (($# < 3)); then
  echo "usage: $0 OLD_SKIRMO NEW_SKIRMO SCRIPT [ROUNDS]" >&2
  exit 2
fi
old=$(readlink -f "$1")
new=$(readlink -f "$2")
script=$(readlink -f "$3")
rounds=${4:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: prints "TICKS_PER_SECOND PEAK_KB".
run() {
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  (cd "$dir" && /usr/bin/time -f 'peak %M' -o time.txt "$1" --headless "$script" --stats 2>stats.txt) ||
    { echo "$1 failed:" >&2; cat "$dir/stats.txt" >&2; exit 1; }
  local tps kb
  tps=$(sed -n 's/.* s, \([0-9]*\) ticks per second$/\1/p' "$dir/stats.txt")
  kb=$(sed -n 's/^peak //p' "$dir/time.txt")
  rm -rf "$dir"
  echo "$tps $kb"
}

: >"$work/old.txt"
: >"$work/new.txt"
for ((i = 0; i < rounds; ++i)); do
  run "$old" >>"$work/old.txt"
  run "$new" >>"$work/new.txt"
done

old_tps=$(cut -d' ' -f1 "$work/old.txt" | median)
new_tps=$(cut -d' ' -f1 "$work/new.txt" | median)
old_kb=$(cut -d' ' -f2 "$work/old.txt" | sort -n | tail -n 1)
new_kb=$(cut -d' ' -f2 "$work/new.txt" | sort -n | tail -n 1)
echo "old: median $old_tps ticks/s over $rounds runs, peak RSS at most $old_kb KiB ($old)"
echo "new: median $new_tps ticks/s over $rounds runs, peak RSS at most $new_kb KiB ($new)"
awk -v a="$old_tps" -v b="$new_tps" 'BEGIN { printf "ratio new/old: %.2f\n", b / a }'
