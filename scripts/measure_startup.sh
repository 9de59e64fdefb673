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
# Builds both in build-bench/ (Release) first, or in the folder
# SKIRMO_MEASURE_BUILD names; SKIRMO_MEASURE_EXE=PATH measures that game
# instead of the one built there (another build, side by side).
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
source scripts/deps.sh
source scripts/measure_common.sh
runs=${1:-10}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [N]" >&2; exit 2; }
measure_game skirmo_minimal_window || exit 1
minimal=$(readlink -f "$measure_dir/skirmo_minimal_window")

measure_session || exit 1
cd "$work"
printf 'seed 3\n10 -\n' >short.txt
mkfifo pause

# Prints the first frame's milliseconds from a "first frame shown N ms" line.
first_frame() { sed -n 's/.*first frame shown \([0-9.]*\) ms after process start.*/\1/p' | head -n 1; }

# Its output is read after it has ended, so that no reader starts beside it.
minimal_run() {
  timeout 20 "$minimal" >"$work/minimal.out" 2>/dev/null || true
  first_frame <"$work/minimal.out"
}

# The game replays ten ticks (0.4 s: the first frame counts when the window
# shows it, which may be after the first tick) and says on stderr when the
# replay has ended; only then is its window looked for and closed with Escape
# (--stats reports at the end). Until then nothing but the game talks to the
# X server and no process is started: xdotool searching the windows while the
# game started made its start about a fifth slower, a cost the minimal window
# never paid.
game_run() {
  "$skirmo" --replay short.txt --stats 2>"$work/err" &
  app_pid=$!
  local id line ended= i
  for ((i = 0; i < 400 && !ended; i++)); do
    read -r -t 0.05 <>"$work/pause" || true  # 50 ms: nothing writes to the fifo
    while IFS= read -r line; do [[ $line == *'the replay ended'* ]] && ended=1; done <"$work/err"
    kill -0 "$app_pid" 2>/dev/null || break
  done
  # The caption carries the game's state after the name.
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Skirmo App' | head -n 1) || true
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
