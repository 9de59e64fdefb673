#!/usr/bin/env bash
# End-to-end test of recorded games with the real program:
#   replay_e2e.sh PATH/TO/skirmo
#
# 1. A game played in a real X server with --record (keys typed with xdotool)
#    saves its seed and keys; the recording run headless, with no display at
#    all, writes the same log.txt bytes as the played game.
# 2. --replay plays it back in the windows: the same log.txt bytes again, and
#    keys typed meanwhile change nothing; at its end the caption says so.
# 3. --headless needs no display and no Qt platform plugin; a bad script or an
#    unknown option gives exit status 2 and writes no log.txt.
# 4. A game whose recording cannot be saved at exit (its folder removed while
#    the game runs) ends with exit status 1 and names the file of its own in
#    $TMPDIR that holds the recording, which plays the game again.
# 5. A tournament's game opened with the command of its CSV row stops paused
#    at its last tick, and the caption says who won by the row's kills;
#    with --at and the row's first kill it opens paused there.
set -uo pipefail

source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/x_session.sh"
(($# == 1)) || e2e_program ""
e2e_program "$1" Xvfb xdpyinfo xdotool cmp

# Runs skirmo in directory $1 with the remaining arguments, in the background.
start_game() {
  local dir=$1
  shift
  mkdir -p "$dir"
  (cd "$dir" && exec "$skirmo" "$@" >"$dir/out" 2>"$dir/err" </dev/null) &
  app_pid=$!
}

# Focuses the main window, then types Escape and waits for the exit, with
# status 0 unless another is given.
close_game() {
  local id=$1 what=$2 expected=${3:-0}
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool key Escape
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fatal "$what: still running 10 s after Escape"
  fi
  wait "$app_pid"
  local status=$?
  app_pid=
  ((status == expected)) ||
    fail "$what: exit status $status, expected $expected ($(cat "$workdir"/*/err 2>/dev/null | tail -n 3))"
}

start_xvfb || fatal "could not start Xvfb"

# --- 1. record a played game ----------------------------------------------------
played=$workdir/played
start_game "$played" --seed 5 --record game.txt
id=$(find_window 'Skirmo App' 30)
[[ -n $id ]] || fatal "the main window did not appear"
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
# Hold keys as a player would: walk, fire while walking, turn, stand still.
xdotool keydown Up; sleep 0.6
xdotool keydown space; sleep 0.8
xdotool keyup Up; xdotool keydown Left; sleep 0.5
xdotool keyup Left; xdotool keyup space; sleep 0.6
xdotool keydown Right; xdotool keydown Up; sleep 0.5
xdotool keyup Right; xdotool keyup Up; sleep 0.4
close_game "$id" "recording"

[[ -s $played/game.txt ]] || fatal "no recording was saved"
grep -qx 'seed 5' "$played/game.txt" || fail "the recording does not hold 'seed 5'"
grep -Eq '^[0-9]+ [LRUF]+$' "$played/game.txt" || fail "the recording holds no held keys"
[[ -s $played/log.txt ]] || fail "the played game wrote no log.txt"
ls "$played" | grep -q '\.tmp-' && fail "a temporary file of the recording was left behind"

# --- run it headless, with no display at all ----------------------------------------
headless=$workdir/headless
mkdir -p "$headless"
cp "$played/game.txt" "$headless/"
(cd "$headless" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH=/nonexistent \
  "$skirmo" --headless game.txt >out 2>err)
status=$?
((status == 0)) || fail "headless run: exit status $status ($(cat "$headless/err"))"
cmp -s "$played/log.txt" "$headless/log.txt" || fail "the headless run of the recording wrote another log.txt than the played game"

# --- 2. replay it in the windows ------------------------------------------------------
replayed=$workdir/replayed
start_game "$replayed" --replay "$played/game.txt"
id=$(find_window 'Skirmo App' 30)
[[ -n $id ]] || fatal "the replay's main window did not appear"
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
xdotool keydown Up keydown space; sleep 0.3; xdotool keyup Up keyup space
for ((i = 0; i < 300; i++)); do
  grep -q 'the replay ended' "$replayed/err" 2>/dev/null && break
  sleep 0.1
done
grep -q 'the replay ended' "$replayed/err" || fail "the replay did not end within 30 s"
ticks=$(awk '/^[0-9]+ / { n += $1 } END { print n + 0 }' "$played/game.txt")
caption=$(xdotool getwindowname "$id")
[[ $caption == "Skirmo App - replay ended at tick $ticks (B steps back, Esc quits)" ]] ||
  fail "at the end of the replay of $ticks ticks the caption is \"$caption\""
close_game "$id" "replay"
cmp -s "$played/log.txt" "$replayed/log.txt" || fail "the replay wrote another log.txt than the played game"

# --- 3. errors of the headless run ----------------------------------------------------
bad=$workdir/bad
mkdir -p "$bad"
printf 'seed 1\n3 U\n2 X\n' >"$bad/bad.txt"
(cd "$bad" && env -u DISPLAY "$skirmo" --headless bad.txt >out 2>err)
status=$?
((status == 2)) || fail "bad script: exit status $status, expected 2"
[[ $(cat "$bad/err") == "bad.txt:3: bad keys 'X': use '-' or the letters L, R, U, F" ]] ||
  fail "bad script: stderr was '$(cat "$bad/err")'"
(cd "$bad" && env -u DISPLAY "$skirmo" --headless bad.txt --frobnicate >out 2>err)
status=$?
((status == 2)) || fail "unknown option: exit status $status, expected 2"
grep -q "unknown option '--frobnicate'" "$bad/err" || fail "unknown option: stderr was '$(cat "$bad/err")'"
[[ -e $bad/log.txt ]] && fail "a failed headless run wrote log.txt"

# --- 4. a recording that cannot be saved ------------------------------------------
# As root a read-only folder is still written to: the folder is removed.
lost=$workdir/lost
mkdir -p "$lost/rec" "$lost/tmp"
(cd "$lost" && TMPDIR="$lost/tmp" exec "$skirmo" --seed 9 --record rec/game.txt >"$lost/out" 2>"$lost/err" </dev/null) &
app_pid=$!
id=$(find_window 'Skirmo App' 30)
[[ -n $id ]] || fatal "the main window of the game whose recording is lost did not appear"
xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
xdotool keydown Up keydown space; sleep 0.6; xdotool keyup Up keyup space
xdotool keydown Left; sleep 0.3; xdotool keyup Left
rm -rf "$lost/rec"
close_game "$id" "a recording that cannot be saved" 1
mapfile -t fallbacks < <(find "$lost/tmp" -maxdepth 1 -name 'skirmo-recording-??????.txt')
if ((${#fallbacks[@]} != 1)); then
  fail "${#fallbacks[@]} files skirmo-recording-XXXXXX.txt in \$TMPDIR, expected one ($(cat "$lost/err"))"
else
  fallback=${fallbacks[0]}
  err=$(tail -n 1 "$lost/err")  # after whatever Qt says
  [[ $err == "skirmo: the recording was not saved to rec/game.txt: "*"No such file or directory; it is in $fallback" ]] ||
    fail "the message does not name the file the recording is in: \"$err\""
  grep -qx 'seed 9' "$fallback" || fail "the file of its own does not hold 'seed 9'"
  # It is the recording: played headless, it writes the played game's log.txt.
  again=$workdir/again
  mkdir -p "$again"
  (cd "$again" && env -u DISPLAY "$skirmo" --headless "$fallback" >out 2>err)
  status=$?
  ((status == 0)) || fail "the saved recording does not run headless: status $status ($(cat "$again/err"))"
  [[ -s $lost/log.txt ]] || fail "the game whose recording is lost wrote no log.txt"
  cmp -s "$lost/log.txt" "$again/log.txt" ||
    fail "the recording in $fallback does not play the game again (another log.txt)"
fi

# --- 5. a tournament's game in the windows ------------------------------------------
match=$workdir/match
mkdir -p "$match"
bots=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../../data/bots" && pwd)
(cd "$match" && "$skirmo" --tournament builtin "$bots/turret.bot" --games 10 --ticks 400 --csv games.csv >out 2>err) ||
  fail "the tournament of ten games failed: $(cat "$match/err")"
# The row with a kill: game,seed,ticks,bot0,bot1,kills0,...,kills1 (12),...,first_kill (20),...,command (24).
row=$(awk -F, 'NR > 1 && $20 != "" { print; exit }' "$match/games.csv")
if [[ -z $row ]]; then
  fail "no game of the tournament has a kill"
else
  IFS=, read -r _ seed ticks bot0 bot1 kills0 _ _ _ _ _ kills1 _ _ _ _ _ _ _ first_kill _ _ _ command <<<"$row"
  name() { [[ $1 == builtin ]] && echo "builtin" || echo "$1"; }
  if ((kills0 > kills1)); then
    result="Бот0 ($(name "$bot0")) wins $kills0:$kills1 against Бот1 ($(name "$bot1"))"
  elif ((kills1 > kills0)); then
    result="Бот1 ($(name "$bot1")) wins $kills1:$kills0 against Бот0 ($(name "$bot0"))"
  else
    result="a draw $kills0:$kills1"
  fi
  # The command names the program as it was started (no skirmo of the PATH is it).
  [[ $command == "$skirmo --versus $bot0 $bot1 --seed $seed --ticks $ticks" ]] ||
    fail "the row's command is \"$command\""
  start_game "$match/end" --versus "$bot0" "$bot1" --seed "$seed" --ticks "$ticks"
  id=$(find_window 'Skirmo App' 30)
  [[ -n $id ]] || fatal "the tournament game's window did not appear"
  for ((i = 0; i < 300; i++)); do
    grep -q 'the game ended' "$match/end/err" 2>/dev/null && break
    sleep 0.1
  done
  grep -qF "skirmo: the game ended at tick $ticks: $result; Escape closes the window" "$match/end/err" ||
    fail "the end of the tournament's game: \"$(cat "$match/end/err")\", expected its result $result"
  caption=$(xdotool getwindowname "$id")
  [[ $caption == "Skirmo App - game over at tick $ticks: $result (B steps back, Esc quits)" ]] ||
    fail "at the end of the tournament's game the caption is \"$caption\""
  close_game "$id" "the tournament's game"

  start_game "$match/at" --versus "$bot0" "$bot1" --seed "$seed" --ticks "$ticks" --at "$first_kill"
  id=$(find_window 'Skirmo App.*' 30)
  [[ -n $id ]] || fatal "the tournament game's window at its first kill did not appear"
  for ((i = 0; i < 100; i++)); do
    caption=$(xdotool getwindowname "$id")
    [[ $caption == *"paused at tick"* ]] && break
    sleep 0.1
  done
  [[ $caption == "Skirmo App - paused at tick $first_kill (P resumes, N steps, B steps back)" ]] ||
    fail "opened at its first kill, the caption is \"$caption\""
  close_game "$id" "the tournament's game at its first kill"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS: recorded, replayed headless and in the windows, the same log.txt; a recording that could not be saved is kept;" \
  "a tournament's game opened from its row"
