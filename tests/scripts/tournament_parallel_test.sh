#!/usr/bin/env bash
# scripts/tournament_parallel.sh end to end on this machine: GNU parallel's
# job slots on ':' (this machine) stand for hosts, and a host over ssh is a
# stand-in for ssh (PARALLEL_SSH) that runs the command here in a home folder
# of its own, so no ssh server is needed. The tournament split into seed
# ranges and added up by --table gives the table of the tournament played at
# once, and the merged CSV is that tournament's CSV byte for byte, for any
# number of shards; relative bot paths work, one with a line end in it too; no
# bot file is lost, on this machine or on the host, and the host keeps nothing
# of the run. The run is checked by skirmo before anything is played (the
# outputs the program refuses, the script refuses with its words); the rows
# are kept when the last step fails; a signal to the script stops the shards
# at once and keeps what they finished; the host lists are read as GNU
# parallel reads them.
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
  cmp -s "$out" "$name.once.csv" || fail "$name: the merged CSV is not the CSV of the tournament played at once"
  # And read back, it is that table again.
  cmp -s <("$skirmo" --table "$out") "$name.once" || fail "$name: --table of the merged CSV is another table"
  leftovers "$name"
}

# Bot files by absolute paths; two job slots on this machine, seven seeds in
# three ranges (3, 2 and 2).
bots=(builtin "$root/data/bots/hunter.bot" "$root/data/bots/turret.bot" "$root/data/bots/coward.bot")
split_equals_once absolute merged.csv 2/: 3 "${bots[@]}" -- --games 14 --ticks 600 --seed 5 --jobs 1
(($(wc -l <merged.csv) == 6 * 14 + 1)) || fail "the merged CSV has $(wc -l <merged.csv) lines, expected $((6 * 14 + 1))"
# Any number of shards: one, two, and as many as there are seeds.
for count in 1 2 7; do
  split_equals_once "shards-$count" merged.csv 4/: "$count" "${bots[@]}" -- --games 14 --ticks 600 --seed 5 --jobs 1
done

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
# A bot path with a line end (and a quote) in it is staged and named whole.
mkdir -p $'data/odd\nfolder'
cp data/bots/hunter.bot $'data/odd\nfolder/it\'s\nhunter.bot'
split_equals_once newline ../newline.csv 2/: 2 builtin $'data/odd\nfolder/it\'s\nhunter.bot' -- --games 6 --ticks 500 --jobs 1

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

# A bot path with a line end cannot be sent to the host (GNU parallel's
# --basefile does not keep it): refused before anything is played.
"$script" --sshlogin farhost --skirmo "$skirmo" ../odd.csv builtin $'data/odd\nfolder/it\'s\nhunter.bot' -- --games 2 \
  >/dev/null 2>odd.err
status=$?
((status == 2)) || fail "a line end in a bot path with a host over ssh: exit status $status, expected 2"
[[ $(cat odd.err) == "tournament_parallel.sh: data/odd"$'\n'"folder/it's"$'\n'"hunter.bot: a path with a line end in it cannot be sent to the hosts over ssh; give the file another name (on this machine alone it plays as it is)" ]] ||
  fail "a line end in a bot path with a host over ssh: $(cat odd.err)"
leftovers "the refused line end"

# A bot file that cannot be read is refused here, with skirmo's words.
"$script" --skirmo "$skirmo" ../bad.csv builtin data/bots/missing.bot -- --games 2 >/dev/null 2>bad.err
status=$?
((status == 2)) || fail "a missing bot: exit status $status, expected 2"
[[ $(cat bad.err) == "data/bots/missing.bot: cannot open: No such file or directory" ]] || fail "a missing bot: $(cat bad.err)"

# A shard that fails, here or on the host, stops the whole; the script says
# which shard, where, and what it said (from the host too), keeps its folder
# here, and the host keeps nothing. The stand-in for skirmo checks the run and
# adds up as skirmo does, but fails every game.
cat >"$work/failing-skirmo" <<EOF
#!/usr/bin/env bash
for a in "\$@"; do
  [[ \$a == --dry-run || \$a == --table || \$a == --version ]] && exec '$skirmo' "\$@"
done
echo "skirmo: a shard that fails" >&2
exit 3
EOF
chmod +x "$work/failing-skirmo"
for host in : farhost; do
  "$script" --sshlogin "$host" --skirmo "$work/failing-skirmo" ../failed.csv builtin data/bots/hunter.bot -- --games 4 \
    >/dev/null 2>failed.err
  status=$?
  where=$host
  [[ $host == : ]] && where="this machine"
  ((status == 1)) || fail "a failing shard on $where: exit status $status, expected 1"
  grep -qxF "tournament_parallel.sh: shard 0 (seeds 1 to 2) failed on $where with exit status 3; it said:" failed.err &&
    grep -qxF "  skirmo: a shard that fails" failed.err ||
    fail "a failing shard on $where: $(cat failed.err)"
  kept=$(sed -n "s/^tournament_parallel.sh: the shards' files are in //p" failed.err)
  [[ -n $kept && -s $kept/shard-0.err ]] || fail "a failing shard on $where: its messages are not in '$kept'"
  [[ -e ../failed.csv ]] && fail "a failing shard on $where left failed.csv"
  rm -rf "$work/tmp/"*
  [[ -z $(ls -A "$work/home") ]] || fail "a failing shard: the host over ssh kept $(ls -A "$work/home")"
done

unset PARALLEL_SSH
cd "$work" || exit 1
cp "$root/data/bots/turret.bot" victim.bot
victim=$(md5sum victim.bot)

# Outputs the program refuses are refused before anything is played, with
# skirmo's own words and status 2: nothing is run, written or left. (The
# program holds root to the mode bits too.)
mkdir outdir readonly-dir
echo "read-only" >readonly.csv
chmod 444 readonly.csv
ln -s readonly.csv link.csv
chmod 555 readonly-dir
refused() {  # OUT MESSAGE
  "$script" --skirmo "$skirmo" "$1" builtin victim.bot -- --games 4 --ticks 100 >refused.out 2>refused.err
  local status=$?
  ((status == 2)) || fail "OUT $1: exit status $status, expected 2"
  [[ $(cat refused.err) == "$2" ]] || fail "OUT $1: said '$(cat refused.err)', expected '$2'"
  [[ -s refused.out ]] && fail "OUT $1: printed $(cat refused.out)"
  leftovers "OUT $1"
}
refused victim.bot "skirmo: --csv victim.bot: the same file as the bot file victim.bot, which the run reads"
refused outdir "skirmo: --csv outdir: Is a directory"
refused link.csv "skirmo: --csv link.csv: a symbolic link; name the file it points to (an output is never written through a link)"
refused readonly.csv "skirmo: --csv readonly.csv: Permission denied (the file is not writable)"
refused /dev/null "skirmo: --csv /dev/null: a character device, not a regular file"
refused missing/out.csv "skirmo: --csv missing/out.csv: cannot create a file in missing: No such file or directory"
refused readonly-dir/out.csv "skirmo: --csv readonly-dir/out.csv: cannot create a file in readonly-dir: Permission denied"
[[ $(md5sum victim.bot) == "$victim" && $(cat readonly.csv) == read-only && -z $(ls -A outdir)$(ls -A readonly-dir) ]] ||
  fail "a refused OUT changed a file"
[[ -c /dev/null ]] || fail "/dev/null is no longer a device"
chmod 755 readonly-dir

# The last step fails (here OUT has become a folder while the shards
# played): the shards' rows are kept, and the script says where.
cat >"$work/spoiling-skirmo" <<EOF
#!/usr/bin/env bash
for a in "\$@"; do [[ \$a == *shard-*.csv ]] && mkdir -p '$work/spoiled.csv'; done
exec '$skirmo' "\$@"
EOF
chmod +x "$work/spoiling-skirmo"
"$script" --shards 2 --skirmo "$work/spoiling-skirmo" spoiled.csv builtin victim.bot -- --games 8 --ticks 100 \
  >/dev/null 2>spoiled.err
status=$?
((status == 1)) || fail "a failed last step: exit status $status, expected 1"
kept=$(sed -n "s/^tournament_parallel.sh: the shards' CSVs were not merged into spoiled.csv; they are in //p" spoiled.err)
grep -qxF "skirmo: --csv $work/spoiled.csv: Is a directory" spoiled.err || fail "a failed last step: $(cat spoiled.err)"
[[ -n $kept ]] && (($(cat "$kept"/shard-0.csv "$kept"/shard-1.csv 2>/dev/null | grep -vc '^game,') == 8)) ||
  fail "a failed last step: the shards' rows are not kept in '$kept'"
rm -rf "$work/tmp/"*

# What the script is told, as GNU parallel would read it; what it says when
# its program is none.
said() {  # EXPECTED_STATUS EXPECTED_STDERR ARGS...
  local status=$1 expected=$2
  shift 2
  "$script" "$@" >said.out 2>said.err
  local got=$?
  ((got == status)) || fail "$*: exit status $got, expected $status"
  [[ $(cat said.err) == "$expected" ]] || fail "$*: said '$(cat said.err)', expected '$expected'"
  leftovers "$*"
}
said 2 "tournament_parallel.sh: --sshlogin '': no host in it (hosts as GNU parallel takes them, e.g. '8/alice@big,:'; ':' is this machine)" \
  --sshlogin '' --skirmo "$skirmo" out.csv builtin victim.bot
said 2 "tournament_parallel.sh: --sshlogin '0/:': '0/:' gives a host 0 job slots, so it would play nothing" \
  --sshlogin '0/:' --skirmo "$skirmo" out.csv builtin victim.bot
"$script" --skirmo /bin/false out.csv builtin victim.bot >/dev/null 2>said.err
status=$?
((status == 2)) || fail "--skirmo /bin/false: exit status $status, expected 2"
[[ $(cat said.err) == "tournament_parallel.sh: --skirmo /bin/false: "*" is not skirmo: its --version says '"*"', not 'skirmo VERSION'" ]] ||
  fail "--skirmo /bin/false: $(cat said.err)"
said 0 "" --help
grep -q "^  scripts/tournament_parallel.sh \[OPTIONS\] OUT.csv BOT BOT" said.out || fail "--help: $(cat said.out)"
help=$(cat said.out)
said 2 "$help" out.csv builtin
[[ -e out.csv ]] && fail "a refused run wrote out.csv"
# Two --sshlogin add up, and hosts are split by line ends too.
split_equals_once logins logins.csv $'1/:\n1/:' 3 builtin victim.bot -- --games 6 --ticks 100 --jobs 1

# A signal to the script's own process (not to its shards, not to its group)
# stops the shards at once: each writes the games it finished, the script
# keeps them and says where, and ends with the program's status for the
# signal. (Started by perl, so that SIGINT is not ignored as it is in a
# background job of a script.)
for sig in TERM INT; do
  rm -rf "$work/tmp/"*
  perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV' "$script" --shards 2 --skirmo "$skirmo" stopped.csv builtin victim.bot \
    -- --games 4000 --ticks 3000 --jobs 1 >/dev/null 2>stopped.err &
  pid=$!
  # Until both shards have finished a tenth of their games.
  for ((i = 0; i < 600; ++i)); do
    (($(cat "$work"/tmp/skirmo-parallel.*/.skirmo-parallel/*/shard-*.err 2>/dev/null | grep -c ' of 2000 games (') >= 2)) &&
      break
    sleep 0.1
  done
  started_at=$SECONDS
  kill -"$sig" "$pid"
  echo "SIG$sig to the script after $i tenths of a second of play"
  wait "$pid"
  status=$?
  expected=143
  [[ $sig == INT ]] && expected=130
  ((status == expected)) || fail "SIG$sig to the script: exit status $status, expected $expected"
  ((SECONDS - started_at < 30)) || fail "SIG$sig to the script: it took $((SECONDS - started_at)) s to stop"
  kept=$(sed -n "s/^tournament_parallel.sh: stopped by SIG$sig; what the shards wrote (the games each finished) is in //p" stopped.err)
  [[ -n $kept ]] || fail "SIG$sig to the script: $(cat stopped.err)"
  for shard in 0 1; do
    rows=$(($(wc -l <"$kept/shard-$shard.csv") - 1))
    ((rows >= 200)) && grep -q "The table is partial: stopped by SIGTERM after $rows of 2000 games" "$kept/shard-$shard.out" ||
      fail "SIG$sig to the script: shard $shard kept $rows rows, and said $(head -1 "$kept/shard-$shard.out")"
  done
  [[ -e stopped.csv ]] && fail "SIG$sig to the script: stopped.csv was written"
  pgrep -f -- "victim.bot --ticks 3000 --jobs 1 --seed" >/dev/null && fail "SIG$sig to the script: a shard is still running"
done
rm -rf "$work/tmp/"*

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: the tournament split by GNU parallel over job slots and a host over ssh adds up to the tournament played at once"
