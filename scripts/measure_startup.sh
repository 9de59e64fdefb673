#!/usr/bin/env bash
# Measures the game's start-up against the floor that Qt itself sets: the time
# from process start (the kernel's start time) to the first frame shown, as
# skirmo --stats reports it, beside the same time for skirmo_minimal_window
# (bench/first_frame/minimal_window.cpp), a Qt program that shows one
# 512 x 384 window and nothing else. Both run in turns under one Xvfb, N times
# each after one run of each that is not counted; prints every run, the
# medians and their ratio.
#
#   scripts/measure_startup.sh [N]
#
# Builds both in build-bench/ (Release) first; SKIRMO_MEASURE_EXE=PATH
# measures that game instead of build-bench/skirmo (another build, side by
# side).
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
source scripts/deps.sh
source scripts/measure_common.sh
runs=${1:-10}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [N]" >&2; exit 2; }
measure_game skirmo_minimal_window || exit 1
minimal=$PWD/build-bench/skirmo_minimal_window

measure_session || exit 1
cd "$work"
printf 'seed 3\n250 -\n' >still.txt

# Prints the first frame's milliseconds from a "first frame shown N ms" line.
first_frame() { sed -n 's/.*first frame shown \([0-9.]*\) ms after process start.*/\1/p' | head -n 1; }

minimal_run() {
  timeout 20 "$minimal" 2>/dev/null | first_frame
}

# The game until its window is there, then Escape; --stats reports at the end.
game_run() {
  "$skirmo" --replay still.txt --stats 2>"$work/err" &
  app_pid=$!
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Skirmo App$' | head -n 1) || true
  sleep 0.3
  [[ -n $id ]] && { xdotool windowfocus --sync "$id" 2>/dev/null || true; }
  xdotool key Escape
  wait "$app_pid" || true
  app_pid=
  first_frame <"$work/err"
}

minimal_run >/dev/null
game_run >/dev/null
: >minimal.ms
: >game.ms
for ((i = 1; i <= runs; i++)); do
  m=$(minimal_run)
  g=$(game_run)
  echo "run $i: minimal window ${m:-?} ms, skirmo ${g:-?} ms"
  [[ -n $m ]] && echo "$m" >>minimal.ms
  [[ -n $g ]] && echo "$g" >>game.ms
done
m=$(median <minimal.ms)
g=$(median <game.ms)
echo "first frame after process start under Xvfb, median of $runs ($skirmo --stats; $minimal):"
echo "  minimal Qt window: $m ms ($(wc -l <minimal.ms) runs)"
echo "  skirmo:            $g ms ($(wc -l <game.ms) runs)"
awk -v m="$m" -v g="$g" 'BEGIN { if (m > 0 && g > 0) printf "  ratio skirmo / minimal window: %.2f\n", g / m }'
