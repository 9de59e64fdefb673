#!/usr/bin/env bash
# A tournament too big for one machine, over several with GNU parallel: its
# seeds are split into ranges (shards), each shard is played by skirmo on a
# host of the --sshlogin list (over ssh; ':' is this machine, and N/HOST gives
# a host N job slots), the shards' CSVs come back and skirmo --table adds them
# up: the table is exactly that of the tournament played at once.
#
#   scripts/tournament_parallel.sh [OPTIONS] OUT.csv BOT BOT [BOT ...] [-- SKIRMO_OPTIONS]
#
#   --sshlogin LOGINS  GNU parallel's host list, e.g. '8/alice@big,4/bob@small,:'
#                      (default ':', this machine alone)
#   --shards K         the number of seed ranges (default: one per job slot
#                      of the hosts, so each host gets a range at a time)
#   --skirmo PATH      the program on every host (default: skirmo on the PATH
#                      of each, or the one in this repository's build-release/
#                      when the hosts are this machine alone)
#   SKIRMO_OPTIONS     the tournament's own: --games N (per pair of bots, even;
#                      default 100), --seed S (default 1), --ticks T, --jobs J
#                      (threads per shard; default every core of its host)
#
# The bot files are sent to each host (GNU parallel --basefile) where they
# keep their paths (a relative path is taken from the login's home folder),
# the CSVs come back (--return), and OUT.csv gets the rows of every shard
# under one header. The merged table goes to stdout; each shard's table and
# messages stay in the shard's folder under $TMPDIR, which is named on stderr
# when a shard fails.
set -euo pipefail

usage() {
  sed -n '8,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

logins=":"
shards=""
skirmo=""
while (($# > 0)); do
  case $1 in
    --sshlogin) (($# >= 2)) || usage; logins=$2; shift 2 ;;
    --shards) (($# >= 2)) || usage; shards=$2; shift 2 ;;
    --skirmo) (($# >= 2)) || usage; skirmo=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) echo "tournament_parallel.sh: unknown option '$1'" >&2; usage ;;
    *) break ;;
  esac
done
(($# >= 3)) || usage
out=$(readlink -f -- "$1")
shift
bots=()
while (($# > 0)) && [[ $1 != -- ]]; do
  bots+=("$1")
  shift
done
(($# > 0)) && shift  # the --
((${#bots[@]} >= 2)) || usage

# The options of every shard, but --games and --seed: the shards' own.
games=100
seed=1
options=()
while (($# > 0)); do
  case $1 in
    --games) games=${2:-}; shift 2 || usage ;;
    --games=*) games=${1#*=}; shift ;;
    --seed) seed=${2:-}; shift 2 || usage ;;
    --seed=*) seed=${1#*=}; shift ;;
    --csv | --csv=* | --list | --time | --time=* | --table | --sprt)
      echo "tournament_parallel.sh: $1 is not for the shards (OUT.csv is the CSV)" >&2
      exit 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
if ! [[ $games =~ ^[0-9]+$ && $games -ge 2 && $((games % 2)) -eq 0 && $seed =~ ^[0-9]+$ ]]; then
  echo "tournament_parallel.sh: --games must be an even number (2 or more) and --seed a number" >&2
  exit 2
fi
command -v parallel >/dev/null || { echo "tournament_parallel.sh: GNU parallel is missing (apt-get install parallel)" >&2; exit 1; }

# The program here (for --table), and on the hosts.
repo_skirmo=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)/build-release/skirmo
if [[ -n $skirmo && -x $skirmo ]]; then
  local_skirmo=$(readlink -f -- "$skirmo")
elif command -v skirmo >/dev/null; then
  local_skirmo=$(command -v skirmo)
else
  local_skirmo=$repo_skirmo
fi
if [[ -z $skirmo ]]; then
  if [[ $logins == ":" ]]; then skirmo=$local_skirmo; else skirmo=skirmo; fi
fi

# The job slots of all hosts: "N/host" counts N, a host alone 1.
slots=0
IFS=, read -ra hosts <<<"$logins"
for host in "${hosts[@]}"; do
  if [[ $host =~ ^([0-9]+)/ ]]; then
    slots=$((slots + BASH_REMATCH[1]))
  else
    slots=$((slots + 1))
  fi
done
seeds=$((games / 2))
[[ -n $shards ]] || shards=$slots
if ! [[ $shards =~ ^[1-9][0-9]*$ ]]; then
  echo "tournament_parallel.sh: --shards must be a number, 1 or more" >&2
  exit 2
fi
((shards > seeds)) && shards=$seeds

work=$(mktemp -d "${TMPDIR:-/tmp}/skirmo-parallel.XXXXXX")
keep=0
trap '((keep)) || rm -rf "$work"' EXIT

# Shard i plays seeds first_i .. first_i + count_i - 1, the ranges as even
# as they can be: "INDEX FIRST_SEED GAMES" per line.
for ((i = 0; i < shards; ++i)); do
  from=$((i * seeds / shards))
  to=$(((i + 1) * seeds / shards))
  echo "$i $((seed + from)) $((2 * (to - from)))"
done >"$work/shards.txt"

# The command of a shard, quoted for the shell of its host.
quoted=$(printf '%q ' "$skirmo" --tournament "${bots[@]}" "${options[@]}")
# Files go to and come back from the hosts that are not this machine.
transfers=()
for host in "${hosts[@]}"; do
  [[ $host =~ ^([0-9]+/)?:$ ]] && continue
  transfers=(--return 'shard-{1}.csv' --cleanup)
  for bot in "${bots[@]}"; do
    [[ $bot == builtin ]] || transfers+=(--basefile "$bot")
  done
  break
done

cd "$work"
if ! parallel --will-cite --sshlogin "$logins" "${transfers[@]}" --colsep ' ' --halt now,fail=1 \
  "$quoted --seed {2} --games {3} --csv shard-{1}.csv >shard-{1}.out 2>shard-{1}.err" \
  :::: shards.txt; then
  keep=1
  echo "tournament_parallel.sh: a shard failed; its messages are in $work" >&2
  exit 1
fi

files=()
for ((i = 0; i < shards; ++i)); do files+=("shard-$i.csv"); done
"$local_skirmo" --table "${files[@]}"
{
  head -n 1 shard-0.csv
  for f in "${files[@]}"; do tail -n +2 "$f"; done
} >"$out.tmp-$$"
mv "$out.tmp-$$" "$out"
