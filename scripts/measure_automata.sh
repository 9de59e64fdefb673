#!/usr/bin/env bash
# Measures the first frame with the Automata window from the start
# (--automata) when the bot is the largest the bot files allow
# (tests/data/largest.bot: 8 automata of 16 states, 32 rules a state) against
# the same with the built-in bot: the time from process start to the first
# frame shown, and the processor time the process had taken by then (which a
# busy machine does not stretch), as skirmo --stats reports them. Both run in
# turns under one Xvfb, N times each after one run of each that is not
# counted; prints every run, the medians and their ratios. F2 during a game
# is measured by ./benchmark (BM_AutomataWindowOnF2).
#
#   scripts/measure_automata.sh [N]
#
# Builds the game in build-bench/ (Release) first, or in the folder
# SKIRMO_MEASURE_BUILD names; SKIRMO_MEASURE_EXE=PATH measures that game
# instead (another build, side by side).
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
source scripts/deps.sh
source scripts/measure_common.sh
runs=${1:-10}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [N]" >&2; exit 2; }
largest=$(readlink -f tests/data/largest.bot)
measure_game || exit 1

measure_session || exit 1
cd "$work"
printf 'seed 3\n10 -\n' >short.txt
mkfifo pause

# Prints the first frame's milliseconds and the processor time then, "N C",
# from a "first frame shown N ms after process start (C ms of CPU)" line.
first_frame() {
  sed -n 's/.*first frame shown \([0-9.]*\) ms after process start (\([0-9.]*\) ms of CPU).*/\1 \2/p' | head -n 1
}

# As scripts/measure_startup.sh runs the game: ten ticks of a replay, and only
# once the replay has ended is the window looked for and closed with Escape,
# so that nothing but the game talks to the X server while it starts.
game_run() {
  "$skirmo" --replay short.txt --stats --automata "$@" 2>"$work/err" &
  app_pid=$!
  local id line ended= i
  for ((i = 0; i < 600 && !ended; i++)); do
    read -r -t 0.05 <>"$work/pause" || true  # 50 ms: nothing writes to the fifo
    while IFS= read -r line; do [[ $line == *'the replay ended'* ]] && ended=1; done <"$work/err"
    kill -0 "$app_pid" 2>/dev/null || break
  done
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Skirmo App' | head -n 1) || true
  [[ -n $id ]] && { xdotool windowfocus --sync "$id" 2>/dev/null || true; }
  xdotool key Escape
  wait "$app_pid" || true
  app_pid=
  first_frame <"$work/err"
}

game_run >/dev/null
game_run --bot "$largest" >/dev/null
: >builtin.ms
: >largest.ms
for ((i = 1; i <= runs; i++)); do
  b=$(game_run)
  l=$(game_run --bot "$largest")
  echo "run $i: built-in bot ${b% *} ms (CPU ${b#* } ms), largest bot ${l% *} ms (CPU ${l#* } ms)"
  [[ -n $b ]] && echo "$b" >>builtin.ms
  [[ -n $l ]] && echo "$l" >>largest.ms
done
echo "first frame after process start with --automata under Xvfb, median of $runs ($skirmo --stats):"
for column in 1 2; do
  what=$([[ $column == 1 ]] && echo "time" || echo "CPU ")
  b=$(cut -d' ' -f"$column" builtin.ms | median)
  l=$(cut -d' ' -f"$column" largest.ms | median)
  echo "  $what built-in bot $b ms, largest bot $l ms ($(wc -l <builtin.ms) and $(wc -l <largest.ms) runs)" \
    "$(awk -v b="$b" -v l="$l" 'BEGIN { if (b > 0 && l > 0) printf "ratio %.2f", l / b }')"
done
