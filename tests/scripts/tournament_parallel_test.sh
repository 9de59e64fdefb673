#!/usr/bin/env bash
# scripts/tournament_parallel.sh end to end on this machine: GNU parallel's
# job slots on ':' (this machine) stand for hosts, and a host over ssh is a
# stand-in for ssh (PARALLEL_SSH) that runs the command here in a home folder
# of its own, so no ssh server is needed. The tournament split into seed
# ranges and added up by --table gives the table of the tournament played at
# once, and the merged CSV its games; relative bot paths work; no bot file is
# lost, on this machine or on the host, and the host keeps nothing of the run.
#   tournament_parallel_test.sh PATH/TO/skirmo
set -uo pipefail
(($# == 1)) || { echo "usage: $0 PATH/TO/skirmo" >&2; exit 2; }
skirmo=$(readlink -f "$1")
root=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../.." && pwd)
script=$root/scripts/tournament_parallel.sh
for tool in parallel rsync; do
  command -v $tool >/dev/null || { echo "$tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# The script's own folders go here, to be seen.
mkdir tmp
export TMPDIR=$work/tmp
leftovers() { [[ -z $(ls -A "$work/tmp") ]] || fail "$1 left $(ls -A "$work/tmp") in \$TMPDIR"; }

# The games of a CSV: its rows but for their numbers, which are each shard's own.
games() { tail -n +2 "$1" | cut -d, -f2- | sort; }
# Plays a tournament split over the hosts and at once, from this folder, and
# compares the two; NAME says which in a failure:
#   split_equals_once NAME OUT.csv LOGINS SHARDS BOT... -- SKIRMO_OPTIONS...
split_equals_once() {
  local name=$1 out=$2 logins=$3 shards=$4
  shift 4
  local -a bots=()
  while [[ $1 != -- ]]; do bots+=("$1"); shift; done
  shift
  "$script" --sshlogin "$logins" --shards "$shards" --skirmo "$skirmo" "$out" "${bots[@]}" -- "$@" \
    >"$name.split" 2>"$name.err"
  local status=$?
  ((status == 0)) || fail "$name: exit status $status ($(cat "$name.err"))"
  [[ -s $name.err ]] && fail "$name said: $(cat "$name.err")"
  "$skirmo" --tournament "${bots[@]}" "$@" --csv "$name.once.csv" >"$name.once.out" 2>/dev/null ||
    fail "$name: the tournament played at once failed"
  # Its table without the time line.
  head -n -2 "$name.once.out" >"$name.once"
  cmp -s "$name.split" "$name.once" ||
    { fail "$name: the merged table is not the table of the tournament played at once"; diff "$name.split" "$name.once" >&2; }
  [[ $(head -n 1 "$out") == "$(head -n 1 "$name.once.csv")" ]] || fail "$name: the merged CSV has another header"
  cmp -s <(games "$out") <(games "$name.once.csv") || fail "$name: the merged CSV does not hold the games of the tournament"
  # And read back, it is that table again.
  cmp -s <("$skirmo" --table "$out") "$name.once" || fail "$name: --table of the merged CSV is another table"
  leftovers "$name"
}

# Bot files by absolute paths; two job slots on this machine, seven seeds in
# three ranges (3, 2 and 2).
bots=(builtin "$root/data/bots/hunter.bot" "$root/data/bots/turret.bot" "$root/data/bots/coward.bot")
split_equals_once absolute merged.csv 2/: 3 "${bots[@]}" -- --games 14 --ticks 600 --seed 5 --jobs 1
(($(wc -l <merged.csv) == 6 * 14 + 1)) || fail "the merged CSV has $(wc -l <merged.csv) lines, expected $((6 * 14 + 1))"

# Bot files by relative paths, one of them out of this folder, as the README
# shows it: the rows name them as given.
mkdir -p here/data/bots elsewhere
cp "$root/data/bots/hunter.bot" "$root/data/bots/sniper.bot" here/data/bots/
cp "$root/data/bots/turret.bot" elsewhere/
relative=(builtin data/bots/hunter.bot ../elsewhere/turret.bot data/bots/sniper.bot)
sums() { (cd "$work" && md5sum here/data/bots/hunter.bot here/data/bots/sniper.bot elsewhere/turret.bot); }
sums >"$work/bots.md5"
cd here || exit 1
split_equals_once relative ../relative.csv 2/: 3 "${relative[@]}" -- --games 10 --ticks 500 --seed 3 --jobs 1

# A host over ssh: a stand-in for ssh that runs the command here, from a home
# folder of its own, with what sshd would set and nothing else, and notes the
# commands it was given. The host shares this machine's files, so a bot file
# sent to its own path and cleaned up there would be gone here.
mkdir "$work/home"
cat >"$work/ssh" <<EOF
#!/usr/bin/env bash
while ((\$# > 0)); do
  case \$1 in
    --) shift; break ;;
    -l | -o | -p) shift 2 ;;
    -*) shift ;;
    *) break ;;
  esac
done
[[ \$1 == farhost ]] || { echo "ssh: Could not resolve hostname \$1" >&2; exit 255; }
shift
[[ \${1-} == -- ]] && shift
echo "\$*" >>'$work/ssh.log'
cd '$work/home' && exec env -i HOME='$work/home' SHELL=/bin/bash USER=\$(id -un) LOGNAME=\$(id -un) PATH="\$PATH" bash -c "\$*"
EOF
chmod +x "$work/ssh"
export PARALLEL_SSH=$work/ssh
split_equals_once remote ../remote.csv 2/farhost,1/: 4 "${relative[@]}" -- --games 16 --ticks 500 --seed 11 --jobs 1
# A shard's CSV came back from there.
grep -q "rsync --server --sender .* \./shard-[0-9]*\.csv" "$work/ssh.log" || fail "no shard was played on the host over ssh"
cmp -s "$work/bots.md5" <(sums) 2>/dev/null || fail "a bot file is gone or changed after the run over ssh"
[[ -z $(ls -A "$work/home") ]] || fail "the host over ssh kept $(cd "$work/home" && find . -mindepth 1 | head -5)"

# A bot by an absolute path cannot be sent to the host's own folder of the
# run: refused before anything is played, the file left as it was.
"$script" --sshlogin farhost --skirmo "$skirmo" ../abs.csv builtin "$work/elsewhere/turret.bot" -- --games 2 \
  >/dev/null 2>abs.err
status=$?
((status == 2)) || fail "an absolute path with a host over ssh: exit status $status, expected 2"
[[ $(cat abs.err) == "tournament_parallel.sh: $work/elsewhere/turret.bot: the hosts over ssh get the bots in a folder of the run's own, so name them by paths relative to this folder (as ../elsewhere/turret.bot)" ]] ||
  fail "an absolute path with a host over ssh: $(cat abs.err)"
[[ -e ../abs.csv ]] && fail "the refused run left abs.csv"
cmp -s "$work/bots.md5" <(sums) 2>/dev/null || fail "a bot file is gone or changed after a refused run"
leftovers "the refused run"

# A bot file that cannot be read is refused here, with skirmo's words.
"$script" --skirmo "$skirmo" ../bad.csv builtin data/bots/missing.bot -- --games 2 >/dev/null 2>bad.err
status=$?
((status == 2)) || fail "a missing bot: exit status $status, expected 2"
[[ $(cat bad.err) == "data/bots/missing.bot: cannot open: No such file or directory" ]] || fail "a missing bot: $(cat bad.err)"

# A shard that fails, here or on the host, stops the whole; the script says
# which shard, where, and what it said (from the host too), keeps its folder
# here, and the host keeps nothing.
for host in : farhost; do
  "$script" --sshlogin "$host" --skirmo "$skirmo" ../failed.csv builtin data/bots/hunter.bot -- --games 4 --ticks 0 \
    >/dev/null 2>failed.err
  status=$?
  where=$host
  [[ $host == : ]] && where="this machine"
  ((status == 1)) || fail "a failing shard on $where: exit status $status, expected 1"
  grep -qxF "tournament_parallel.sh: shard 0 (seeds 1 to 2) failed on $where with exit status 2; it said:" failed.err &&
    grep -qxF "  skirmo: --ticks: '0' is not a number in 1..1000000000" failed.err ||
    fail "a failing shard on $where: $(cat failed.err)"
  kept=$(sed -n "s/^tournament_parallel.sh: the shards' files are in //p" failed.err)
  [[ -n $kept && -s $kept/shard-0.err ]] || fail "a failing shard on $where: its messages are not in '$kept'"
  [[ -e ../failed.csv ]] && fail "a failing shard on $where left failed.csv"
  rm -rf "$work/tmp/"*
  [[ -z $(ls -A "$work/home") ]] || fail "a failing shard: the host over ssh kept $(ls -A "$work/home")"
done

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the tournament split by GNU parallel over job slots and a host over ssh adds up to the tournament played at once"
