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
# Measures the Release build that ./benchmark makes, build-bench/skirmo, and
# builds it first (installing what is missing) when it is not up to date;
# SKIRMO_MEASURE_EXE=PATH measures that program instead (another build, side
# by side), building nothing.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
source scripts/deps.sh
seconds=${1:-20}
shift || true
skirmo_install_packages "${SKIRMO_BUILD_PACKAGES[@]}" "${SKIRMO_BENCH_PACKAGES[@]}"
if [[ -n ${SKIRMO_MEASURE_EXE:-} ]]; then
  skirmo=$(readlink -f "$SKIRMO_MEASURE_EXE")
  [[ -x $skirmo ]] || { echo "measure_window: no program at $SKIRMO_MEASURE_EXE" >&2; exit 1; }
else
  mkdir -p build-bench
  if ! skirmo_configure build-bench Release bench >build-bench/build.log 2>&1 ||
     ! cmake --build build-bench --target skirmo -j "$(nproc)" >>build-bench/build.log 2>&1; then
    cat build-bench/build.log >&2
    echo "measure_window: the build failed (build-bench/build.log)" >&2
    exit 1
  fi
  skirmo=$PWD/build-bench/skirmo
fi

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for n in 70 71 72 73 74 75 76 77 78 79; do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  # Ours only when the lock file names our server: another one may have
  # started on the same display at the same moment.
  xdpyinfo >/dev/null 2>&1 && [[ $({ tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null) == "$xvfb_pid" ]] && break
  kill "$xvfb_pid"; xvfb_pid=
done
[[ -n $xvfb_pid ]] || { echo "measure_window: no free display" >&2; exit 1; }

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
