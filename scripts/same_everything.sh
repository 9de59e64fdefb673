#!/usr/bin/env bash
# Is NEW the same program as OLD, byte for byte, wherever a change must not
# show? Two builds of skirmo:
#   scripts/same_everything.sh OLD_SKIRMO NEW_SKIRMO
# 1. log.txt and --trace of the reference games, through scripts/same_game.sh:
#    the benchmark's 100,000-tick aggressive script on three seeds; the same
#    keys against every bot of data/bots and tests/data/largest.bot (a bot
#    that OLD cannot read is left out, and said so); four
#    100,000-tick games of bot against bot; a recording made across a branch.
#    The scripts are written by NEW's skirmo_bench (beside NEW, or
#    $SKIRMO_BENCH), into a temporary folder.
# 2. a tournament's CSV and table, an SPRT's output, an evolved bot and what
#    --evolve prints, --check of the largest bot and --dot of the hunter (the
#    lines that report times left out).
set -uo pipefail
if (($# != 2)); then
  echo "usage: $0 OLD_SKIRMO NEW_SKIRMO" >&2
  exit 2
fi
root=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)
old=$(readlink -f "$1")
new=$(readlink -f "$2")
bench=${SKIRMO_BENCH:-$(dirname "$new")/skirmo_bench}
[[ -x $bench ]] || { echo "$0: no skirmo_bench at $bench (configure the build with bench, or set SKIRMO_BENCH)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cd "$work/scripts" || exit 2
"$bench" --skirmo_write_script game.txt >/dev/null || exit 2
keys() { grep -E '^[0-9]+ ' game.txt; }
sed 's/^seed .*/seed 777/' game.txt >game2.txt
sed 's/^seed .*/seed 4242/' game.txt >game3.txt
seed=11
for bot in "$root"/data/bots/*.bot "$root"/tests/data/largest.bot; do
  if ! "$old" --check "$bot" >/dev/null 2>&1; then
    echo "$(basename "$bot"): left out, the old build cannot read it" >&2
    continue
  fi
  { echo "seed $seed"; sed 's/^/bot /' "$bot"; keys; } >"human-$(basename "$bot" .bot).txt"
  seed=$((seed + 1))
done
versus() {
  { echo "seed $1"; echo versus; sed 's/^/bot0 /' "$2"; sed 's/^/bot /' "$3"; echo "100000 -"; } >"$4"
}
b=$root/data/bots
versus 5 "$b/builtin.bot" "$b/turret.bot" v-builtin-turret.txt
versus 6 "$b/hunter.bot" "$b/prowler.bot" v-hunter-prowler.txt
versus 8 "$b/turret.bot" "$b/turret.bot" v-turret-turret.txt
versus 9 "$root/tests/data/largest.bot" "$b/builtin.bot" v-largest-builtin.txt
"$bench" --skirmo_write_branch_recording game.txt branch.txt >/dev/null || exit 2

status=0
bash "$root/scripts/same_game.sh" "$old" "$new" "$work"/scripts/*.txt || status=1
for side in old new; do
  mkdir -p "$work/$side"
  cp -r "$root/data" "$work/$side/"
  mkdir -p "$work/$side/tests/data" && cp "$root/tests/data/largest.bot" "$work/$side/tests/data/"
  bin=$old
  [[ $side == new ]] && bin=$new
  # Run as "skirmo" from the PATH, so that the commands it prints name it
  # the same way whichever folder the build is in.
  mkdir -p "$work/$side/bin" && ln -s "$bin" "$work/$side/bin/skirmo"
  bin=skirmo
  (
    export PATH="$work/$side/bin:$PATH"
    cd "$work/$side" || exit 2
    bots=(builtin data/bots/coward.bot data/bots/hunter.bot data/bots/prowler.bot data/bots/sniper.bot data/bots/turret.bot)
    "$bin" --tournament "${bots[@]}" --games 40 --ticks 2000 --jobs 4 --csv t.csv >t.out 2>t.err
    "$bin" --sprt 0 10 data/bots/hunter.bot builtin --games 400 --jobs 4 --csv s.csv >s.out 2>s.err
    "$bin" --evolve builtin --generations 3 --population 8 --games 6 --jobs 4 --out e.bot >e.out 2>e.err
    "$bin" --check tests/data/largest.bot >c.out 2>&1
    "$bin" --dot --bot data/bots/hunter.bot >d.out 2>&1
    for f in *.out *.err; do
      grep -v -E '[0-9.]+ (s|seconds|games/s|games a second)\b|took|per second' "$f" >"$f.cmp"
    done
  )
done
for f in t.csv s.csv e.bot t.out.cmp s.out.cmp e.out.cmp c.out.cmp d.out.cmp t.err.cmp s.err.cmp e.err.cmp; do
  if ! cmp -s "$work/old/$f" "$work/new/$f"; then
    echo "differs: $f" >&2
    diff "$work/old/$f" "$work/new/$f" | head -10 >&2
    status=1
  fi
done
((status == 0)) && echo "same everything: the games, the tournament, the SPRT, the search, --check and --dot"
exit "$status"
