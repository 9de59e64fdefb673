#!/usr/bin/env bash
# Measures the real game in a real X server (Xvfb): frame cadence, time inside
# a frame and start-up time (from skirmo --stats), and the CPU the process uses
# (from /proc, over the whole measured stretch).
#
#   scripts/measure_window.sh [SECONDS] [EXTRA SKIRMO OPTIONS...]
#
# The game replays a script in which the human player walks into a wall and
# fires all the time, so the log window gets at least one message every tick
# (SKIRMO_MEASURE_KEYS=- measures a game in which the human player stands still).
# Measures the Release build that ./benchmark makes, build-bench/skirmo (or
# the one in the folder SKIRMO_MEASURE_BUILD names), and builds it first
# (installing what is missing) when it is not up to date;
# SKIRMO_MEASURE_EXE=PATH measures that program instead (another build, side
# by side), building nothing.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
source scripts/deps.sh
source scripts/measure_common.sh
seconds=${1:-20}
shift || true
measure_game || exit 1

measure_session || exit 1

ticks=$((seconds * 25 + 250))
printf 'seed 3\n%d %s\n' "$ticks" "${SKIRMO_MEASURE_KEYS:-UF}" >"$work/walk.txt"
cd "$work" && cp walk.txt walk.keep
"$skirmo" --replay walk.txt --stats "$@" 2>"$work/err" &
app_pid=$!
id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Skirmo App$' | head -n 1)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
sleep 1
c0=$(cpu_ticks); t0=$(date +%s.%N)
sleep "$seconds"
c1=$(cpu_ticks); t1=$(date +%s.%N)
xdotool windowfocus --sync "$id" 2>/dev/null || true
xdotool key Escape
wait "$app_pid" || true; cat "$work/err" >&2
app_pid=
hz=$(getconf CLK_TCK)
lines=0
[[ -f log.txt ]] && lines=$(wc -l <log.txt)
echo "measured over ${seconds} s under Xvfb ($skirmo --replay walk.txt --stats $*):"
grep -E 'frames;' "$work/err" | sed 's/^skirmo: /  /'
awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
  'BEGIN { printf "  CPU: %.2f%% of one core\n", 100 * (c1 - c0) / hz / (t1 - t0) }'
echo "  log.txt: $lines messages written"
