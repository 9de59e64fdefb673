#!/usr/bin/env bash
# Measures tournaments on every core. The bots of data/bots play a tournament
# (every pair GAMES games of 3,000 ticks) ROUNDS times with --jobs 1 and
# --jobs 2 in turn (the order swapped every round), and in every round each
# game of it is played once more alone, as a plain headless run: a script of
# its seed and 3,000 ticks with no key held (`seed N`, `3000 -`) run with
# `skirmo --versus A B --headless`. Prints the medians over the rounds and
#   - the games per second of --jobs 2 against --jobs 1 (goal on 2 cores:
#     at least 1.8), each from the tournament's own time line;
#   - the ticks per second of --jobs 1 against the headless runs of the same
#     games (goal: at least 0.9), each headless run timed by its own --stats,
#     so that neither side counts the start of a process;
#   - the peak resident memory of the whole process with --jobs 2, the
#     largest of the rounds (/usr/bin/time -f %M; goal: under 40 MB);
#   - the CPU time (user + system) of --jobs 1 against --jobs 2 for the same
#     games, and the cores each run had on average (CPU time over wall
#     time): on a machine that other work keeps busy, two jobs cannot get
#     two cores, and these say whether the threads cost any work of their
#     own (a CPU time ratio near 1.0: none) apart from what the load took.
# It also checks that --jobs 1 and --jobs 2 print the same table. With
# SKIRMO_MEASURE_OLD=PATH (another build of skirmo, e.g. the one before a
# change), that program's tournament with --jobs 2 runs beside ours in every
# round (the order turned every round), and the median ratio of the games
# per second, ours over its, is printed (goal: at least 0.95).
#   scripts/tournament_ratio.sh [GAMES [ROUNDS]]
# GAMES per pair of bots (default 100: 1,000 games, about two seconds with
# --jobs 1), ROUNDS (default 3; a round takes about half a minute, most of it
# the headless runs, one process per game). Builds the Release game in
# build-bench/ first, as ./benchmark does; SKIRMO_MEASURE_EXE=PATH measures
# that program instead (another build), building nothing.
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."
source scripts/deps.sh
source scripts/measure_common.sh
games=${1:-100}
rounds=${2:-3}
ticks=3000
if ! [[ $games =~ ^[1-9][0-9]*$ && $((games % 2)) == 0 && $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [GAMES [ROUNDS]] (GAMES an even number)" >&2
  exit 2
fi
measure_game || exit 1
bots=("$PWD"/data/bots/*.bot)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One tournament: prints "GAMES_PER_SECOND PEAK_KIB CPU_SECONDS CORES"
# (CORES: CPU time over wall time); its table goes to
# $work/table-JOBS.txt (the time line left out), its rows to $work/games.csv.
# A second argument names another program to play it (its table and rows
# are not kept).
tournament() {
  local jobs=$1 program=${2:-$skirmo} csv=games.csv
  [[ $program == "$skirmo" ]] || csv=old.csv
  (cd "$work" && /usr/bin/time -f $'peak %M\ncpu %U %S %e' -o time.txt "$program" --tournament "${bots[@]}" --games "$games" \
    --ticks "$ticks" --jobs "$jobs" --csv "$csv" >out.txt 2>err.txt) ||
    { echo "the tournament with --jobs $jobs failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
  [[ $program == "$skirmo" ]] && grep -v ' games per second$' "$work/out.txt" >"$work/table-$jobs.txt"
  local rate kb cpu
  rate=$(sed -n 's/^[0-9]* games in .* threads\{0,1\}: \([0-9.]*\) games per second$/\1/p' "$work/out.txt")
  kb=$(sed -n 's/^peak //p' "$work/time.txt")
  cpu=$(sed -n 's/^cpu //p' "$work/time.txt" | awk '{ printf "%.2f %.2f", $1 + $2, ($3 > 0 ? ($1 + $2) / $3 : 0) }')
  [[ -n $rate && -n $kb && -n $cpu ]] ||
    { echo "no games per second, peak memory or times in the tournament's output" >&2; exit 1; }
  echo "$rate $kb $cpu"
}

# Every game of $work/games.csv as a headless run, one process each, in a
# folder of its own (log.txt is written there): prints the ticks per second
# of them all, the sum of their ticks over the sum of their own times.
headless() {
  local dir seed bot0 bot1 tps
  dir=$(mktemp -d "$work/headless.XXXXXX")
  : >"$dir/rates.txt"
  while IFS=, read -r _ seed _ bot0 bot1 _; do
    printf 'seed %s\n%s -\n' "$seed" "$ticks" >"$dir/game.txt"
    (cd "$dir" && "$skirmo" --versus "$bot0" "$bot1" --headless game.txt --stats 2>stats.txt) ||
      { echo "the headless run of seed $seed, $bot0 against $bot1 failed:" >&2; cat "$dir/stats.txt" >&2; exit 1; }
    tps=$(sed -n 's/.* s, \([0-9]*\) ticks per second$/\1/p' "$dir/stats.txt")
    [[ -n $tps ]] || { echo "no ticks per second from the headless run of seed $seed" >&2; exit 1; }
    echo "$tps" >>"$dir/rates.txt"
  done < <(tail -n +2 "$work/games.csv")
  awk -v t="$ticks" '{ seconds += t / $1; n++ } END { printf "%.0f\n", n * t / seconds }' "$dir/rates.txt"
  rm -rf "$dir"
}

: >"$work/jobs1.txt"
: >"$work/jobs2.txt"
: >"$work/ratios.txt"
: >"$work/headless.txt"
: >"$work/old.txt"
old=${SKIRMO_MEASURE_OLD:-}
[[ -z $old || -x $old ]] || { echo "no program at $old" >&2; exit 1; }
echo "${#bots[@]} bots, $games games a pair of $ticks ticks, $rounds rounds; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for ((i = 0; i < rounds; ++i)); do
  if ((i % 2 == 0)); then
    one=$(tournament 1)
    two=$(tournament 2)
  else
    two=$(tournament 2)
    one=$(tournament 1)
  fi
  if [[ -n $old ]]; then
    if ((i % 2 == 0)); then
      theirs=$(tournament 2 "$old")
      ours=$(tournament 2)
    else
      ours=$(tournament 2)
      theirs=$(tournament 2 "$old")
    fi
    read -r rate_ours _ cpu_ours cores_ours <<<"$ours"
    read -r rate_old _ cpu_old cores_old <<<"$theirs"
    echo "$rate_ours $rate_old $cpu_ours $cpu_old" >>"$work/old.txt"
    echo "round $((i + 1)), beside the old build: --jobs 2 $rate_ours games/s ($cpu_ours s CPU, $cores_ours cores)," \
      "old $rate_old games/s ($cpu_old s CPU, $cores_old cores)"
  fi
  cmp -s "$work/table-1.txt" "$work/table-2.txt" ||
    { echo "--jobs 1 and --jobs 2 printed different tables:" >&2; diff "$work/table-1.txt" "$work/table-2.txt" >&2; exit 1; }
  alone=$(headless)
  echo "$one" >>"$work/jobs1.txt"
  echo "$two" >>"$work/jobs2.txt"
  echo "$alone" >>"$work/headless.txt"
  read -r rate1 _ cpu1 cores1 <<<"$one"
  read -r rate2 peak cpu2 cores2 <<<"$two"
  awk -v a="$rate1" -v b="$rate2" -v h="$alone" -v t="$ticks" -v c1="$cpu1" -v c2="$cpu2" \
    'BEGIN { printf "%.4f %.4f %.4f\n", b / a, a * t / h, (c2 > 0 ? c1 / c2 : 0) }' >>"$work/ratios.txt"
  echo "round $((i + 1)): --jobs 1 $rate1 games/s ($cpu1 s CPU, $cores1 cores), --jobs 2 $rate2 games/s" \
    "($cpu2 s CPU, $cores2 cores, peak $peak KiB), headless $alone ticks/s"
done

jobs1=$(cut -d' ' -f1 "$work/jobs1.txt" | median)
jobs2=$(cut -d' ' -f1 "$work/jobs2.txt" | median)
alone=$(median <"$work/headless.txt")
peak1=$(cut -d' ' -f2 "$work/jobs1.txt" | sort -n | tail -n 1)
peak2=$(cut -d' ' -f2 "$work/jobs2.txt" | sort -n | tail -n 1)
speedup=$(cut -d' ' -f1 "$work/ratios.txt" | median)
share=$(cut -d' ' -f2 "$work/ratios.txt" | median)
work_ratio=$(cut -d' ' -f3 "$work/ratios.txt" | median)
cores2=$(cut -d' ' -f4 "$work/jobs2.txt" | median)
verdict() { awk -v v="$1" -v g="$2" -v less="${3:-}" 'BEGIN { met = less ? v < g : v >= g; print met ? "met" : "MISSED" }'; }
echo "--jobs 1: median $jobs1 games/s ($(awk -v r="$jobs1" -v t="$ticks" 'BEGIN { printf "%.0f", r * t }') ticks/s), peak RSS at most $peak1 KiB"
echo "--jobs 2: median $jobs2 games/s, peak RSS at most $peak2 KiB"
echo "headless, one process a game: median $alone ticks/s"
echo "games per second, --jobs 2 / --jobs 1 (median of the rounds' ratios): $(printf %.2f "$speedup") (goal >= 1.8 on 2 cores: $(verdict "$speedup" 1.8)); $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
# On a busy machine the median says more about the load than the threads:
# the round in which --jobs 2 had the most of the two cores says what they do
# when the cores are there.
best=$(paste -d' ' "$work/ratios.txt" "$work/jobs2.txt" | sort -k7,7n | tail -n 1)
echo "the round in which --jobs 2 had the most cores ($(cut -d' ' -f7 <<<"$best")): --jobs 2 / --jobs 1 $(printf %.2f "$(cut -d' ' -f1 <<<"$best")")"
echo "CPU time, --jobs 1 / --jobs 2 for the same games: $(printf %.2f "$work_ratio") (1.0: the second thread adds no work); --jobs 2 had $cores2 cores on average"
echo "ticks per second, --jobs 1 / headless (median of the rounds' ratios): $(printf %.2f "$share") (goal >= 0.9: $(verdict "$share" 0.9))"
echo "peak resident memory with --jobs 2: $(awk -v k="$peak2" 'BEGIN { printf "%.1f", k * 1024 / 1e6 }') MB (goal < 40 MB: $(verdict "$((peak2 * 1024))" 40000000 less))"
if [[ -n $old ]]; then
  against=$(awk '{ print ($2 > 0 ? $1 / $2 : 0) }' "$work/old.txt" | median)
  cpu_against=$(awk '{ print ($3 > 0 ? $4 / $3 : 0) }' "$work/old.txt" | median)
  echo "games per second with --jobs 2 against the old build, side by side (median of the rounds' ratios): $(printf %.2f "$against") (goal >= 0.95: $(verdict "$against" 0.95))"
  echo "CPU time for the same games, the old build's over ours (median; the load aside): $(printf %.2f "$cpu_against")"
fi
