#!/usr/bin/env bash
# End-to-end test of watching the bot in a real X server with a 1280 x 1024
# screen:
#  - the Automata window opens beside the main window and lies wholly on the
#    screen;
#  - P pauses: the caption says so, and nothing darkens the arena (its top
#    row of tiles shows); B and N step through the history, as the caption
#    says, without writing a byte to log.txt;
#  - --replay FILE --at T opens paused at tick T, as the caption says; at the
#    replay's last tick the caption says that the replay has ended there (P
#    finds nothing to play); one tick more is refused;
#  - a game recorded across a step back and P (a new branch) is saved and runs
#    headless;
#  - with the focus in the log window or the Automata window, the arrows steer
#    (as the recording shows), P pauses and resumes and Escape closes the game.
#
#   watch_e2e.sh PATH/TO/skirmo
set -uo pipefail

source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/x_session.sh"
(($# == 1)) || e2e_program ""
e2e_program "$1" Xvfb xdpyinfo xwininfo xdotool import convert
start_xvfb 1280x1024x24 || fatal "could not start Xvfb on any display :90..:99"
echo "Xvfb on $DISPLAY (1280x1024)"
cd "$workdir" || fatal "cannot enter $workdir"

# Types keys into a window (no window manager here: focus it first).
type_keys() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  local k
  for k in "$@"; do
    xdotool key "$k"
    sleep 0.08
  done
}

# How many pixels of the arena's top row of tiles (512 x 32) are dark. The
# arena's own colours are bright (red and blue tiles, the white grid, yellow
# and lime players); only missiles are black. Anything laid over the arena
# that darkens it makes nearly all of them dark.
top_row_darkness() {
  import -window "$1" "$workdir/top.png" 2>/dev/null || { echo -1; return; }
  convert "$workdir/top.png" -crop 512x32+0+0 +repage -depth 8 -compress none ppm:- | awk '
    /^#/ { next }
    { for (i = 1; i <= NF; i++) { t = $i; if (n < 4) { n++; continue } c[v % 3] = t + 0
        if (v % 3 == 2 && c[0] < 140 && c[1] < 140 && c[2] < 140) dark++
        v++ } }
    END { print dark + 0 }'
}

# The top row is not darkened: at most a few missiles' worth of dark pixels.
check_top_row() {
  local dark
  dark=$(top_row_darkness "$1")
  echo "dark pixels in the top row of tiles ($2): $dark"
  ((dark >= 0 && dark < 1000)) || fail "the top row of the arena is darkened ($2): $dark of 16384 pixels dark"
}

# The main window's caption: exactly $2, within a second or so.
check_caption() {
  local id=$1 want=$2 name i
  for ((i = 0; i < 20; i++)); do
    name=$(xdotool getwindowname "$id" 2>/dev/null)
    [[ $name == "$want" ]] && return 0
    sleep 0.1
  done
  fail "the caption is \"$name\", expected \"$want\""
  return 1
}

quit() {
  local id=$1
  type_keys "$id" Escape
  for ((i = 0; i < 50; i++)); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid"
  local status=$?
  app_pid=
  return "$status"
}

printf 'seed 7\n2000 UF\n3000 L\n' >game.txt

# --- the Automata window, pausing, stepping -------------------------------------
"$skirmo" --replay game.txt --automata >app.out 2>app.err </dev/null &
app_pid=$!
main_id=$(find_window 'Skirmo App' 30)
[[ -n $main_id ]] || fatal "no main window"
auto_id=$(find_window 'Automata' 10)
if [[ -z $auto_id ]]; then
  fail "no Automata window"
else
  read -r ax ay aw ah < <(window_geometry "$auto_id")
  read -r mx my mw mh < <(window_geometry "$main_id")
  echo "Automata window: ${aw}x${ah} at $ax,$ay; main window ${mw}x${mh} at $mx,$my"
  ((ax >= 0 && ay >= 0 && ax + aw <= 1280 && ay + ah <= 1024)) || fail "the Automata window is not wholly on the screen"
  ((ax >= mx + mw)) || fail "the Automata window lies over the main window"
fi

sleep 1
check_caption "$main_id" "Skirmo App"
type_keys "$main_id" p
sleep 0.3
# Paused at some tick N: the caption names it and the keys.
caption=$(xdotool getwindowname "$main_id")
echo "paused: \"$caption\""
paused_re='^Skirmo App - paused at tick ([0-9]+) \(P resumes, N steps, B steps back\)$'
if [[ $caption =~ $paused_re ]]; then
  tick=${BASH_REMATCH[1]}
else
  fail "the caption does not say the game is paused: \"$caption\""
  tick=0
fi
check_top_row "$main_id" "paused"

log_before=$(cat log.txt 2>/dev/null | md5sum)
type_keys "$main_id" b b b b b b b b b b n n n
sleep 0.3
if ((tick >= 10)); then
  check_caption "$main_id" \
    "Skirmo App - looking back: tick $((tick - 7)) of $tick (P plays on from here, N steps, B steps back)"
else
  fail "paused at tick $tick, too early to step back 10 ticks"
fi
check_top_row "$main_id" "looking back"
[[ $(cat log.txt 2>/dev/null | md5sum) == "$log_before" ]] || fail "stepping back and forth wrote to log.txt"
quit "$main_id" || fail "Escape: exit status $?"

# --- --at -------------------------------------------------------------------------------
"$skirmo" --replay game.txt --at 120 >app.out 2>app.err </dev/null &
app_pid=$!
main_id=$(find_window 'Skirmo App.*' 30)
[[ -n $main_id ]] || fatal "no main window with --at"
sleep 0.5
check_caption "$main_id" "Skirmo App - paused at tick 120 (P resumes, N steps, B steps back)"
check_top_row "$main_id" "--at 120"
[[ ! -s log.txt || $(cat log.txt | md5sum) == "$log_before" ]] || fail "--at wrote the ticks up to 120 to log.txt"
quit "$main_id" || fail "Escape after --at: exit status $?"

# At the replay's last tick: it opens there, at the replay's end, and P finds
# nothing left to play.
"$skirmo" --replay game.txt --at 5000 >app.out 2>app.err </dev/null &
app_pid=$!
main_id=$(find_window 'Skirmo App.*' 30)
if [[ -z $main_id ]]; then
  fail "no main window with --at 5000 (the replay's last tick): $(cat app.err)"
  wait "$app_pid"
  app_pid=
else
  check_caption "$main_id" "Skirmo App - replay ended at tick 5000 (B steps back, Esc quits)"
  type_keys "$main_id" p  # nothing left to play
  check_caption "$main_id" "Skirmo App - replay ended at tick 5000 (B steps back, Esc quits)"
  quit "$main_id" || fail "Escape after --at 5000: exit status $?"
fi

"$skirmo" --replay game.txt --at 5001 >app.out 2>app.err </dev/null
status=$?
((status == 2)) || fail "--at beyond the replay: status $status, expected 2"
[[ $(cat app.err) == "skirmo: --at: '5001' is not a tick of game.txt, which has 5000 ticks (0 opens it at its start, 5000 at its last tick)" ]] ||
  fail "--at beyond the replay: $(cat app.err)"

# --- a recording across a branch -----------------------------------------------------------
rm -f log.txt
"$skirmo" --seed 11 --record rec.txt >app.out 2>app.err </dev/null &
app_pid=$!
main_id=$(find_window 'Skirmo App' 30)
[[ -n $main_id ]] || fatal "no main window with --record"
xdotool windowfocus --sync "$main_id" 2>/dev/null
xdotool keydown Up; sleep 1; xdotool keyup Up
type_keys "$main_id" p b b b b b b b b b b p
xdotool keydown Left; sleep 0.5; xdotool keyup Left
quit "$main_id" || fail "Escape with --record: exit status $?"
if [[ -s rec.txt ]]; then
  "$skirmo" --headless rec.txt >head.out 2>head.err || fail "the recording does not run headless: $(cat head.err)"
  grep -q '^seed 11$' rec.txt || fail "the recording lacks its seed"
else
  fail "no recording saved: $(cat app.err)"
fi

# --- the game's keys from the other windows ------------------------------------------------
# With the focus in the log window or the Automata window the keys still play
# the game: the arrows steer while held (the recording holds them, and no key
# stays held after its release), P pauses and resumes, Escape closes.
"$skirmo" --seed 12 --automata --record keys.txt >app.out 2>app.err </dev/null &
app_pid=$!
main_id=$(find_window 'Skirmo App' 30)
[[ -n $main_id ]] || fatal "no main window for the keys of the other windows"
log_id=$(find_window 'Log' 10)
auto_id=$(find_window 'Automata' 10)
if [[ -z $log_id || -z $auto_id ]]; then
  fail "no log window ('$log_id') or no Automata window ('$auto_id')"
  quit "$main_id"
else
  sleep 0.5
  xdotool windowfocus --sync "$log_id" 2>/dev/null
  xdotool keydown Left; sleep 0.5; xdotool keyup Left
  xdotool windowfocus --sync "$auto_id" 2>/dev/null
  xdotool keydown Up; sleep 0.5; xdotool keyup Up
  sleep 0.3
  type_keys "$log_id" p
  sleep 0.3
  caption=$(xdotool getwindowname "$main_id")
  [[ $caption =~ $paused_re ]] || fail "P in the log window did not pause: \"$caption\""
  type_keys "$auto_id" p
  check_caption "$main_id" "Skirmo App"
  sleep 0.3
  type_keys "$log_id" Escape
  for ((i = 0; i < 50; i++)); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "Escape in the log window did not close the game"
    quit "$main_id"
  else
    wait "$app_pid" || fail "Escape in the log window: exit status $?"
    app_pid=
  fi
  if [[ -s keys.txt ]]; then
    grep -Eq '^[0-9]+ L$' keys.txt || fail "Left held in the log window did not steer: $(tr '\n' ' ' <keys.txt)"
    grep -Eq '^[0-9]+ U$' keys.txt || fail "Up held in the Automata window did not steer: $(tr '\n' ' ' <keys.txt)"
    [[ $(tail -n 1 keys.txt) =~ ^[0-9]+\ -$ ]] || fail "a key stayed held after its release: $(tr '\n' ' ' <keys.txt)"
  else
    fail "no recording saved after Escape in the log window: $(cat app.err)"
  fi
fi

if ((failures > 0)); then
  echo "e2e_watch: $failures check(s) failed" >&2
  [[ -s $workdir/app.err ]] && cat "$workdir/app.err" >&2
  exit 1
fi
echo "e2e_watch: all checks passed"
