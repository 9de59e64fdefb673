#!/usr/bin/env bash
# scripts/tournament_parallel.sh end to end on this machine: GNU parallel's
# job slots on ':' (this machine) stand for hosts; the tournament split into
# seed ranges and added up by --table gives the table of the tournament
# played at once, and the merged CSV its games.
#   tournament_parallel_test.sh PATH/TO/skirmo
set -uo pipefail
(($# == 1)) || { echo "usage: $0 PATH/TO/skirmo" >&2; exit 2; }
skirmo=$(readlink -f "$1")
root=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../.." && pwd)
command -v parallel >/dev/null || { echo "GNU parallel is missing (scripts/deps.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

bots=(builtin "$root/data/bots/hunter.bot" "$root/data/bots/turret.bot" "$root/data/bots/coward.bot")
options=(--games 14 --ticks 600 --seed 5)
# Two job slots on this machine, seven seeds in three ranges (3, 2 and 2).
"$root/scripts/tournament_parallel.sh" --sshlogin 2/: --shards 3 --skirmo "$skirmo" merged.csv "${bots[@]}" \
  -- "${options[@]}" --jobs 1 >split.txt 2>split.err
status=$?
((status == 0)) || fail "the split tournament: exit status $status ($(cat split.err))"
[[ -s split.err ]] && fail "the split tournament said: $(cat split.err)"

"$skirmo" --tournament "${bots[@]}" "${options[@]}" --csv once.csv >once.out 2>/dev/null ||
  fail "the tournament played at once failed"
# Its table without the time line.
head -n -2 once.out >once.txt
cmp -s split.txt once.txt || { fail "the merged table is not the table of the tournament played at once"; diff split.txt once.txt >&2; }

# The same games: the rows but for their numbers, which are each shard's own.
games() { tail -n +2 "$1" | cut -d, -f2- | sort; }
[[ $(head -n 1 merged.csv) == "$(head -n 1 once.csv)" ]] || fail "the merged CSV has another header"
cmp -s <(games merged.csv) <(games once.csv) || fail "the merged CSV does not hold the games of the tournament"
(($(wc -l <merged.csv) == 6 * 14 + 1)) || fail "the merged CSV has $(wc -l <merged.csv) lines, expected $((6 * 14 + 1))"
# And read back, it is that table again.
cmp -s <("$skirmo" --table merged.csv) once.txt || fail "--table of the merged CSV is another table"

# A shard that fails stops the whole and says where its messages are.
"$root/scripts/tournament_parallel.sh" --skirmo "$skirmo" bad.csv builtin "$work/missing.bot" -- --games 2 \
  >/dev/null 2>bad.err
status=$?
((status == 1)) || fail "a failing shard: exit status $status, expected 1"
grep -q "a shard failed; its messages are in " bad.err || fail "a failing shard: $(cat bad.err)"
[[ -e bad.csv ]] && fail "a failing shard left bad.csv"
rm -rf "$(sed -n 's/.*its messages are in //p' bad.err)"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the tournament split over job slots by GNU parallel adds up to the tournament played at once"
