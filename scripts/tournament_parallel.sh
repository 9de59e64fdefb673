#!/usr/bin/env bash
# A tournament too big for one machine, over several with GNU parallel: its
# seeds are split into ranges (shards), each shard is played by skirmo on a
# host of the --sshlogin list (over ssh; ':' is this machine, and N/HOST gives
# a host N job slots), the shards' CSVs come back and skirmo --table adds them
# up: the table and the CSV are exactly those of the tournament played at once.
#
#   scripts/tournament_parallel.sh [OPTIONS] OUT.csv BOT BOT [BOT ...] [-- SKIRMO_OPTIONS]
#
#   --sshlogin LOGINS  GNU parallel's host list, read as GNU parallel reads it:
#                      hosts separated by commas or line ends (',,' is a comma
#                      in a host), each [@GROUPS/][N/]HOST, e.g.
#                      '8/alice@big,4/bob@small,:'; given again, it adds hosts
#                      (default ':', this machine alone)
#   --shards K         the number of seed ranges (default: one per job slot
#                      of the hosts, so each host gets a range at a time)
#   --skirmo PATH      the program on every host (default: skirmo on the PATH
#                      of each, or the one in this repository's build-release/
#                      when the hosts are this machine alone)
#   SKIRMO_OPTIONS     the tournament's own: --games N (per pair of bots, even;
#                      default 100), --seed S (default 1), --ticks T, --jobs J
#                      (threads per shard; default every core of its host)
#   --help             this text
#
# The run is checked here first by skirmo itself (--tournament ... --csv
# OUT.csv --dry-run): the bots, the numbers and OUT.csv, with the program's
# words, before anything is played. Every shard runs in a folder of the run's
# own: $TMPDIR/skirmo-parallel.XXXXXX here, and ~/.skirmo-parallel/NAME-XXXXXX
# (NAME: this machine's) on a host over ssh, where the bot files given by
# relative paths are sent (GNU parallel --basefile, through rsync: the hosts
# over ssh need rsync, here and there, and ssh here). There they lie at the
# same relative paths, so the rows name the bots as they were given; a bot
# named by an absolute path cannot be sent so and is refused when a host is
# over ssh. The shards' CSVs, tables and messages come back (--return), the
# run's folder on each host is removed at the end, and nothing outside it is
# written or removed there. skirmo --table adds the shards up: the table goes
# to stdout, and OUT.csv is written by skirmo (--table ... --csv OUT.csv) as
# any CSV of it is. When a shard fails, the script says which, on which host,
# and what it said; when a shard fails or the last step does, it keeps the
# shards' files here and says where. Ctrl+C, SIGTERM and SIGHUP stop the
# shards at once (each keeps the games it finished, as skirmo does), keep
# what they wrote here, and end the script with status 130, 143 or 129.
set -euo pipefail

usage() {
  sed -n '8,23p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
}
misuse() {
  usage >&2
  exit 2
}
say() { echo "tournament_parallel.sh: $*" >&2; }
# A word for a POSIX shell, whatever bytes it holds (a line end too).
quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

logins=()
shards=""
skirmo=""
while (($# > 0)); do
  case $1 in
    --sshlogin | -S) (($# >= 2)) || misuse; logins+=("$2"); shift 2 ;;
    --sshlogin=*) logins+=("${1#*=}"); shift ;;
    --shards) (($# >= 2)) || misuse; shards=$2; shift 2 ;;
    --shards=*) shards=${1#*=}; shift ;;
    --skirmo) (($# >= 2)) || misuse; skirmo=$2; shift 2 ;;
    --skirmo=*) skirmo=${1#*=}; shift ;;
    -h | --help) usage; exit 0 ;;
    --) shift; break ;;
    -*) say "unknown option '$1'"; misuse ;;
    *) break ;;
  esac
done
((${#logins[@]} > 0)) || logins=(":")
skirmo_given=$skirmo
(($# >= 3)) || misuse
given_out=$1
shift
bots=()
while (($# > 0)) && [[ $1 != -- ]]; do
  bots+=("$1")
  shift
done
(($# > 0)) && shift  # the --
((${#bots[@]} >= 2)) || misuse
# OUT.csv as given, from wherever the script goes: never through links
# resolved here (the program checks what the name is).
out=$given_out
[[ $out == /* ]] || out=$PWD/$out

# The options of every shard, but --games and --seed: the shards' own.
games=100
seed=1
options=()
given=()
while (($# > 0)); do
  case $1 in
    --games | --seed)
      (($# >= 2)) || { say "$1 needs a value"; exit 2; }
      [[ $1 == --games ]] && games=$2 || seed=$2
      given+=("$1" "$2"); shift 2 ;;
    --games=*) games=${1#*=}; given+=("$1"); shift ;;
    --seed=*) seed=${1#*=}; given+=("$1"); shift ;;
    --csv | --csv=* | --list | --time | --time=* | --table | --sprt | --dry-run)
      say "$1 is not for the shards (OUT.csv is the CSV)"
      exit 2 ;;
    *) options+=("$1"); shift ;;
  esac
done

# The hosts as GNU parallel reads them: separated by commas or line ends
# (",," and "\," stand for a comma), each [@GROUPS/][N/]LOGIN; ':' is this
# machine. The job slots of all hosts (N/ counts N, a host alone 1), and the
# logins over ssh.
slots=0
remote=()
shown=$(printf '%s,' "${logins[@]}")
shown=${shown%,}
joined=$(printf '%s\n' "${logins[@]}")
joined=${joined//,,/$'\x01'}
joined=${joined//\\,/$'\x01'}
joined=${joined//,/$'\n'}
hosts=0
while IFS= read -r host; do
  host=${host//$'\x01'/,}
  trimmed=${host#"${host%%[![:space:]]*}"}
  trimmed=${trimmed%"${trimmed##*[![:space:]]}"}
  [[ -n $trimmed ]] || continue
  hosts=$((hosts + 1))
  login=$trimmed
  [[ $login =~ ^@[^/]*/(.*)$ ]] && login=${BASH_REMATCH[1]}
  count=1
  if [[ $login =~ ^([0-9]+)/(.*)$ ]]; then
    count=$((10#${BASH_REMATCH[1]}))
    login=${BASH_REMATCH[2]}
  fi
  case $login in
    '' | @*) say "--sshlogin '$shown': '$trimmed' names no host"; exit 2 ;;
    .. | -) say "--sshlogin '$shown': '$login' (hosts read from a file or stdin) is not taken here: name the hosts"; exit 2 ;;
  esac
  if ((count == 0)); then
    say "--sshlogin '$shown': '$trimmed' gives a host 0 job slots, so it would play nothing"
    exit 2
  fi
  slots=$((slots + count))
  [[ $login == : ]] || remote+=("$trimmed")
done <<<"$joined"
if ((hosts == 0)); then
  say "--sshlogin '$shown': no host in it (hosts as GNU parallel takes them, e.g. '8/alice@big,:'; ':' is this machine)"
  exit 2
fi
command -v parallel >/dev/null || { say "GNU parallel is missing (apt-get install parallel)"; exit 1; }

# The program here (to check the run and for --table), and on the hosts:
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
[[ -x $local_skirmo ]] || { say "no skirmo here to check the run and add up the shards (give --skirmo PATH, or build $repo_skirmo)"; exit 1; }
# It must be skirmo: a program that fails without a word would make the
# check below say nothing.
version=$("$local_skirmo" --version 2>/dev/null </dev/null || true)
if [[ $version != "skirmo "* ]]; then
  say "${skirmo_given:+--skirmo $skirmo_given: }$local_skirmo is not skirmo: its --version says '${version%%$'\n'*}', not 'skirmo VERSION'"
  exit 2
fi

# The run as skirmo checks it: the bots, the numbers, OUT.csv (the same file
# as a bot? a folder, a link, a device, a folder that takes no file ...).
check=0
"$local_skirmo" --tournament "${bots[@]}" "${options[@]}" "${given[@]}" --csv "$given_out" --dry-run </dev/null || check=$?
if ((check != 0)); then
  ((check == 2)) || say "skirmo's check of the run ended with exit status $check"
  exit 2
fi
for bot in "${bots[@]}"; do
  ((${#remote[@]} > 0)) || break
  if [[ $bot == /* ]]; then
    say "$bot: the hosts over ssh get the bots in a folder of the run's own, so name them by paths relative to this folder (as $(realpath -s -m --relative-to=. -- "$bot"))"
    exit 2
  fi
  # GNU parallel's --basefile, which sends the bots, does not keep a line
  # end in a name.
  if [[ $bot == *$'\n'* ]]; then
    say "$bot: a path with a line end in it cannot be sent to the hosts over ssh; give the file another name (on this machine alone it plays as it is)"
    exit 2
  fi
done
# skirmo took them: plain numbers.
games=$((10#$games))
seed=$((10#$seed))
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
      "rm -rf -- $(quote "$run"); rmdir .skirmo-parallel 2>/dev/null; true" >/dev/null 2>&1 ||
      say "the run's folder ~/$run may be left on a host over ssh"
  fi
  ((keep)) || rm -rf "$work"
}
trap finish EXIT

# A path as the kernel would walk it from / through folders without links:
# what a relative bot path names from $run/tree/<this folder> on every host.
# (Any byte but '/' may be in a name, a line end too.)
lexical() {
  local -a walked=()
  local rest=$PWD/$1 part
  while [[ -n $rest ]]; do
    part=${rest%%/*}
    [[ $rest == */* ]] && rest=${rest#*/} || rest=""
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
  if ! at=$(lexical "$bot" && printf x); then
    say "$bot: the path climbs above /"
    exit 2
  fi
  at=${at%x}
  staged=$work/$run/tree/$at
  if [[ -e $staged ]]; then
    cmp -s -- "$bot" "$staged" || { say "$bot: the path leads to another file than a bot named before it"; exit 2; }
    continue
  fi
  mkdir -p -- "${staged%/*}"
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
quoted=""
for word in "$skirmo" --tournament "${bots[@]}" "${options[@]}"; do quoted+="$(quote "$word") "; done
tree=$(quote "tree/$here")
command="(mkdir -p $tree && cd $tree && $quoted--seed {2} --games {3} --csv $up/shard-{1}.csv) >shard-{1}.out 2>shard-{1}.err"

# The signals that stop the run: GNU parallel is told at once (it runs in the
# background, so that the script is not deferred until it ends) and gives
# each shard one SIGTERM, and time to write what it finished; a shard that
# takes longer than a minute for that is killed.
stopped=""
parallel_pid=""
stop() {
  [[ -n $stopped ]] || stopped=$1
  [[ -z $parallel_pid ]] || kill -TERM "$parallel_pid" 2>/dev/null || true
}
trap 'stop INT' INT
trap 'stop TERM' TERM
trap 'stop HUP' HUP
cd "$work"
started=1
parallel --will-cite --sshlogin "$(IFS=,; echo "${logins[*]}")" --workdir "$run" "${transfers[@]}" --colsep ' ' \
  --halt now,fail=1 --termseq TERM,60000,KILL,25 --joblog jobs.log "$command" :::: shards.txt </dev/null &
parallel_pid=$!
[[ -z $stopped ]] || stop "$stopped"
status=0
while :; do
  status=0
  wait "$parallel_pid" || status=$?
  kill -0 "$parallel_pid" 2>/dev/null || break
done
parallel_pid=""
signal_status() { case $1 in INT) echo 130 ;; TERM) echo 143 ;; *) echo 129 ;; esac; }
if [[ -n $stopped ]]; then
  keep=1
  say "stopped by SIG$stopped; what the shards wrote (the games each finished) is in $work/$run"
  exit "$(signal_status "$stopped")"
fi
if ((status != 0)); then
  keep=1
  # The shards that failed, not those stopped because of them (143, by GNU
  # parallel's SIGTERM): which, where, and what they said.
  report() {
    local wanted=$1 number host status signal found=0
    while IFS=$'\t' read -r number host _ _ _ _ status signal _; do
      [[ $number =~ ^[0-9]+$ ]] && ((status != 0 && signal == 0)) || continue
      [[ $wanted == all ]] || ((status != 143)) || continue
      found=1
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
    ((found))
  }
  report first || report all || say "GNU parallel failed (its messages are above)"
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
# The table, and OUT.csv written by skirmo as it writes any CSV: the rows in
# the plan's order, numbered as the tournament played at once numbers them.
# A stop meanwhile waits for it (the signals are ignored in the program, and
# said when it is done): OUT.csv is never left half replaced.
merged=0
(trap '' INT TERM HUP; exec "$local_skirmo" --table "${files[@]}" --csv "$out" </dev/null) || merged=$?
if ((merged != 0)); then
  keep=1
  say "the shards' CSVs were not merged into $given_out; they are in $work/$run"
  exit 1
fi
if [[ -n $stopped ]]; then
  say "stopped by SIG$stopped once the shards had finished; $given_out is whole"
  exit "$(signal_status "$stopped")"
fi
