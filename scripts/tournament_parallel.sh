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
# The bots are checked here first (skirmo --check). Every shard runs in a
# folder of the run's own: $TMPDIR/skirmo-parallel.XXXXXX here, and
# ~/.skirmo-parallel/NAME-XXXXXX (NAME: this machine's) on a host over ssh,
# where the bot files given by relative paths are sent (GNU parallel --basefile, through rsync: the
# hosts over ssh need rsync, here and there, and ssh here). There they lie at
# the same relative paths, so the rows name the bots as they were given; a bot
# named by an absolute path cannot be sent so and is refused when a host is
# over ssh. The shards' CSVs, tables and messages come back (--return), the
# run's folder on each host is removed at the end, and nothing outside it is
# written or removed there. OUT.csv gets the rows of every shard under one
# header, and the merged table goes to stdout. When a shard fails, the script
# says which, on which host, and what it said, and keeps the folder here.
set -euo pipefail

usage() {
  sed -n '8,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
say() { echo "tournament_parallel.sh: $*" >&2; }

logins=":"
shards=""
skirmo=""
while (($# > 0)); do
  case $1 in
    --sshlogin) (($# >= 2)) || usage; logins=$2; shift 2 ;;
    --shards) (($# >= 2)) || usage; shards=$2; shift 2 ;;
    --skirmo) (($# >= 2)) || usage; skirmo=$2; shift 2 ;;
    -h | --help) usage ;;
    -*) say "unknown option '$1'"; usage ;;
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
      say "$1 is not for the shards (OUT.csv is the CSV)"
      exit 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
if ! [[ $games =~ ^[0-9]+$ && $games -ge 2 && $((games % 2)) -eq 0 && $seed =~ ^[0-9]+$ ]]; then
  say "--games must be an even number (2 or more) and --seed a number"
  exit 2
fi
command -v parallel >/dev/null || { say "GNU parallel is missing (apt-get install parallel)"; exit 1; }

# The job slots of all hosts ("N/host" counts N, a host alone 1), and the
# logins over ssh.
slots=0
remote=()
IFS=, read -ra hosts <<<"$logins"
for host in "${hosts[@]}"; do
  if [[ $host =~ ^([0-9]+)/ ]]; then
    slots=$((slots + BASH_REMATCH[1]))
  else
    slots=$((slots + 1))
  fi
  [[ $host =~ ^([0-9]+/)?:$ ]] || remote+=("$host")
done

# The program here (to check the bots and for --table), and on the hosts:
# --skirmo's when this machine has it, else skirmo on the PATH, else the one
# in this repository's build-release/.
repo_skirmo=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)/build-release/skirmo
local_skirmo=""
if [[ -n $skirmo ]]; then
  found=$skirmo
  [[ $skirmo == */* ]] || found=$(command -v -- "$skirmo" || true)
  [[ -n $found && -x $found && ! -d $found ]] && local_skirmo=$(readlink -f -- "$found")
fi
if [[ -z $local_skirmo ]]; then
  if ((${#remote[@]} == 0)) && [[ -n $skirmo ]]; then
    say "--skirmo $skirmo: no such program here"
    exit 2
  fi
  local_skirmo=$(command -v skirmo || echo "$repo_skirmo")
fi
if ((${#remote[@]} == 0)); then
  skirmo=$local_skirmo
else
  skirmo=${skirmo:-skirmo}
  if [[ $skirmo == */* && $skirmo != /* ]]; then
    say "--skirmo $skirmo: with hosts over ssh, give the program by an absolute path or a name on each host's PATH"
    exit 2
  fi
  command -v rsync >/dev/null || { say "the hosts over ssh need rsync, here and on each host (apt-get install rsync)"; exit 1; }
  [[ -n ${PARALLEL_SSH:-} ]] || command -v ssh >/dev/null ||
    { say "the hosts over ssh need ssh here (apt-get install openssh-client)"; exit 1; }
fi
[[ -x $local_skirmo ]] || { say "no skirmo here to check the bots and add up the shards (give --skirmo PATH, or build $repo_skirmo)"; exit 1; }

for bot in "${bots[@]}"; do
  [[ $bot == builtin ]] && continue
  "$local_skirmo" --check "$bot" >/dev/null || exit 2
  if [[ $bot == /* ]] && ((${#remote[@]} > 0)); then
    say "$bot: the hosts over ssh get the bots in a folder of the run's own, so name them by paths relative to this folder (as $(realpath -s -m --relative-to=. -- "$bot"))"
    exit 2
  fi
done

seeds=$((games / 2))
[[ -n $shards ]] || shards=$slots
if ! [[ $shards =~ ^[1-9][0-9]*$ ]]; then
  say "--shards must be a number, 1 or more"
  exit 2
fi
((shards > seeds)) && shards=$seeds

# The run's folder: here $work/$run, on a host over ssh ~/$run (GNU parallel's
# --workdir, taken from the folder it starts in here, from the login's home
# there). The shards play in $run/tree/<this folder>, where the bots given by
# relative paths lie at those paths, and write to $run.
work=$(mktemp -d "${TMPDIR:-/tmp}/skirmo-parallel.XXXXXX")
run=.skirmo-parallel/${HOSTNAME:-host}-${work##*.}
keep=0
started=0
finish() {
  if ((started && ${#remote[@]} > 0)); then
    local IFS=,
    parallel --will-cite --nonall --sshlogin "${remote[*]}" \
      "rm -rf -- $(printf %q "$run"); rmdir .skirmo-parallel 2>/dev/null; true" >/dev/null 2>&1 ||
      say "the run's folder ~/$run may be left on a host over ssh"
  fi
  ((keep)) || rm -rf "$work"
}
trap finish EXIT

# A path as the kernel would walk it from / through folders without links:
# what a relative bot path names from $run/tree/<this folder> on every host.
lexical() {
  local -a parts=() walked=()
  local part
  IFS=/ read -ra parts <<<"$PWD/$1"
  for part in "${parts[@]}"; do
    case $part in
      '' | .) ;;
      ..) ((${#walked[@]} > 0)) || return 1; unset 'walked[-1]' ;;
      *) walked+=("$part") ;;
    esac
  done
  local IFS=/
  printf '%s' "${walked[*]}"
}

here=${PWD#/}
mkdir -p "$work/$run/tree/$here"
transfers=()
for bot in "${bots[@]}"; do
  [[ $bot == builtin || $bot == /* ]] && continue
  if ! at=$(lexical "$bot"); then
    say "$bot: the path climbs above /"
    exit 2
  fi
  staged=$work/$run/tree/$at
  if [[ -e $staged ]]; then
    cmp -s -- "$bot" "$staged" || { say "$bot: the path leads to another file than a bot named before it"; exit 2; }
    continue
  fi
  mkdir -p "$(dirname "$staged")"
  cp -- "$bot" "$staged"
  ((${#remote[@]} == 0)) || transfers+=(--basefile "$work/$run/./tree/$at")
done
if ((${#remote[@]} > 0)); then
  for kind in csv out err; do transfers+=(--return "$work/$run/./shard-{1}.$kind"); done
  transfers+=(--cleanup)
fi

# Shard i plays seeds first_i .. first_i + count_i - 1, the ranges as even
# as they can be: "INDEX FIRST_SEED GAMES" per line.
for ((i = 0; i < shards; ++i)); do
  from=$((i * seeds / shards))
  to=$(((i + 1) * seeds / shards))
  echo "$i $((seed + from)) $((2 * (to - from)))"
done >"$work/shards.txt"

# The command of a shard, quoted for the shell of its host, run in $run: it
# plays in the tree, with the bots as given, and writes beside it.
up=tree
[[ -n $here ]] && up+=/$here
up=$(sed 's:[^/][^/]*:..:g' <<<"$up")  # a .. for each folder
quoted=$(printf '%q ' "$skirmo" --tournament "${bots[@]}" "${options[@]}")
tree=$(printf %q "tree/$here")
command="(mkdir -p $tree && cd $tree && $quoted--seed {2} --games {3} --csv $up/shard-{1}.csv) >shard-{1}.out 2>shard-{1}.err"

# A stop (Ctrl+C, SIGTERM, SIGHUP) reaches GNU parallel too, which stops the
# shards; the script then says so and keeps what came back.
stopped=""
trap 'stopped=INT' INT
trap 'stopped=TERM' TERM
trap 'stopped=HUP' HUP
cd "$work"
started=1
if ! parallel --will-cite --sshlogin "$logins" --workdir "$run" "${transfers[@]}" --colsep ' ' --halt now,fail=1 \
  --joblog jobs.log "$command" :::: shards.txt; then
  keep=1
  if [[ -n $stopped ]]; then
    say "stopped by SIG$stopped; what the shards wrote is in $work/$run"
    case $stopped in INT) exit 130 ;; TERM) exit 143 ;; *) exit 129 ;; esac
  fi
  # The shards that failed (not those stopped because of them): which, where,
  # and what they said.
  failed=0
  while IFS=$'\t' read -r number host _ _ _ _ status signal _; do
    [[ $number =~ ^[0-9]+$ ]] && ((status != 0 && signal == 0)) || continue
    failed=1
    i=$((number - 1))
    read -r _ first count < <(sed -n "$number"p shards.txt)
    [[ $host == : ]] && host="this machine"
    say "shard $i (seeds $first to $((first + count / 2 - 1))) failed on $host with exit status $status; it said:"
    if [[ -s $run/shard-$i.err ]]; then
      sed 's/^/  /' "$run/shard-$i.err" >&2
    else
      echo "  nothing that came back from the host (GNU parallel's messages are above)" >&2
    fi
  done <jobs.log
  ((failed)) || say "GNU parallel failed (its messages are above)"
  say "the shards' files are in $work/$run"
  exit 1
fi

cd "$run"
files=()
for ((i = 0; i < shards; ++i)); do
  files+=("shard-$i.csv")
  if [[ ! -s shard-$i.csv ]]; then
    keep=1
    say "shard $i came back without its CSV; the shards' files are in $work/$run"
    exit 1
  fi
done
"$local_skirmo" --table "${files[@]}"
{
  head -n 1 shard-0.csv
  for f in "${files[@]}"; do tail -n +2 "$f"; done
} >"$out.tmp-$$"
mv "$out.tmp-$$" "$out"
