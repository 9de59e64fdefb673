#!/usr/bin/env bash
# Runs input scripts headless with two builds of skirmo and compares, byte for
# byte, the log.txt and the --trace that each one writes: a change that must
# not change the game passes only when every pair is identical.
#   scripts/same_game.sh OLD_SKIRMO NEW_SKIRMO SCRIPT...
# Long aggressive scripts catch the most (100,000 ticks with many shots, walls
# and kills); `skirmo_bench --skirmo_write_script FILE` writes one.
set -euo pipefail
if (($# < 3)); then
  echo "usage: $0 OLD_SKIRMO NEW_SKIRMO SCRIPT..." >&2
  exit 2
fi
old=$(readlink -f "$1")
new=$(readlink -f "$2")
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
for script in "$@"; do
  path=$(readlink -f "$script")
  for side in old new; do
    mkdir -p "$work/$side"
    rm -f "$work/$side"/*
    binary=$old
    [[ $side == new ]] && binary=$new
    (cd "$work/$side" && "$binary" --headless "$path" --trace trace.csv 2>stderr.txt) ||
      { echo "$script: the $side build failed:" >&2; cat "$work/$side/stderr.txt" >&2; status=1; continue 2; }
  done
  same=yes
  for f in log.txt trace.csv; do
    cmp -s "$work/old/$f" "$work/new/$f" || { same=no; echo "$script: $f differs: $(cmp "$work/old/$f" "$work/new/$f" 2>&1 | head -n 1)" >&2; }
  done
  if [[ $same == yes ]]; then
    echo "$script: identical ($(wc -l <"$work/new/log.txt") log lines, $(wc -l <"$work/new/trace.csv") trace rows)"
  else
    status=1
  fi
done
exit "$status"
