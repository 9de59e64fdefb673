#!/usr/bin/env bash
# The bot editor in a real X server, used as a person would: skirmo --edit
# FILE opens the game with its editor; an error typed with real key strokes
# is said in the editor's caption and drawn red; the error taken back and a
# rule typed that changes the game, the game is played again and the first
# tick that differs named; the file on disk is untouched until Ctrl+S saves
# it. Screenshots of the windows are kept when a check fails.
#   tests/e2e/editor_e2e.sh PATH/TO/skirmo [SCREENSHOT.png]
# SCREENSHOT.png, when given, gets the screen once the game was played again
# (docs/editor.png is made so, on a 1920x1080 screen).
set -uo pipefail

source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/x_session.sh"
(($# >= 1)) || e2e_program ""
shot=${2:+$(readlink -f "$2")}
e2e_program "$1" Xvfb xdpyinfo xwininfo xdotool import convert
# A wider screen (SKIRMO_E2E_SCREEN=1920x1080x24) has room for every window
# side by side, as the picture of docs/bots.md shows them.
screen=${SKIRMO_E2E_SCREEN:-1280x1024x24}
start_xvfb "$screen" || fatal "could not start Xvfb on any display :90..:99"
echo "Xvfb on $DISPLAY ($screen)"
cd "$workdir" || fatal "cannot enter $workdir"

# A bot that turns left at walls and otherwise stands: a rule that walks it
# changes the game at once.
cat >walker.bot <<'EOF'
# A walker that has not learnt to walk yet.
automaton Walker "Ходок"
  input x1 = Blocked
  action z1 = step
  action z2 = turn-left
  state 0 "stands, and turns at a wall"
    on e1024 [x1] / z2
EOF
cp walker.bot walker.before

# The caption of window $1 matching the pattern $2, within $3 s.
wait_caption() {
  local id=$1 re=$2 i name
  for ((i = 0; i < $3 * 10; i++)); do
    name=$(xdotool getwindowname "$id" 2>/dev/null)
    [[ $name =~ $re ]] && { echo "$name"; return 0; }
    sleep 0.1
  done
  echo "$name"
  return 1
}

# Pixels of a strong red in a screenshot of window $1.
red_pixels() {
  import -window "$1" "$workdir/window.png" 2>/dev/null || { echo -1; return; }
  convert "$workdir/window.png" -depth 8 -compress none ppm:- | awk '
    /^#/ { next }
    { for (i = 1; i <= NF; i++) { if (n < 4) { n++; continue } c[v % 3] = $i + 0
        if (v % 3 == 2 && c[0] > 170 && c[1] < 90 && c[2] < 90) red++
        v++ } }
    END { print red + 0 }'
}

keep_screenshot() {
  import -window root "$artifacts/editor_e2e_$1.png" 2>/dev/null && echo "screenshot: $artifacts/editor_e2e_$1.png" >&2
}

"$skirmo" --edit walker.bot --seed 5 --automata >app.out 2>app.err </dev/null &
app_pid=$!
main_id=$(find_window 'Skirmo App.*' 30)
[[ -n $main_id ]] || fatal "no main window"
editor_id=$(find_window 'Skirmo bot editor - walker.bot.*' 30)
[[ -n $editor_id ]] || fatal "no editor window"
echo "editor: $(xdotool getwindowname "$editor_id")"
sleep 1.5  # some ticks of play

xdotool windowfocus --sync "$editor_id" 2>/dev/null || xdotool windowfocus "$editor_id"
xdotool key --delay 50 ctrl+End
xdotool type --delay 40 '    on e77'
xdotool key Return
caption=$(wait_caption "$editor_id" ' - 1 error: the game is left as it is$' 10) ||
  { keep_screenshot error; fail "the editor's caption does not say the error: \"$caption\""; }
echo "after the error: \"$caption\""
red=$(red_pixels "$editor_id")
echo "red pixels in the editor: $red"
((red > 20)) || { keep_screenshot error; fail "the error is not drawn red in the editor ($red red pixels)"; }

# The error taken back, and a rule that walks typed in its place.
xdotool key --delay 50 BackSpace shift+Home BackSpace
xdotool type --delay 40 '    on e1024 [not x1] / z1'
caption=$(wait_caption "$editor_id" ' - played again: it first differs at tick [0-9]+$' 15) ||
  { keep_screenshot played; fail "the editor's caption does not say the game was played again: \"$caption\""; }
echo "after the rule: \"$caption\""
main_caption=$(xdotool getwindowname "$main_id")
echo "main window: \"$main_caption\""
[[ $main_caption =~ ^Skirmo\ App\ -\ paused\ at\ tick\ [0-9]+ ]] ||
  fail "the game is not paused at the tick shown after playing again: \"$main_caption\""
cmp -s walker.bot walker.before || fail "the file on disk was written before it was saved"
sleep 0.5
[[ -n $shot ]] && import -window root "$shot" && echo "screenshot: $shot"

# Ctrl+S saves; then Escape in the main window quits without a question.
xdotool key ctrl+s
sleep 0.5
grep -qx '    on e1024 \[not x1\] / z1' walker.bot || fail "Ctrl+S did not save the rule: $(cat walker.bot)"
xdotool windowfocus --sync "$main_id" 2>/dev/null || xdotool windowfocus "$main_id"
xdotool key Escape
for ((i = 0; i < 50; i++)); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  keep_screenshot quit
  gdb -p "$app_pid" -batch -ex 'thread 1' -ex bt 2>/dev/null | grep -E '^#' | head -40 >&2
  fail "Escape did not quit after the text was saved"
else
  wait "$app_pid"
  status=$?
  app_pid=
  ((status == 0)) || fail "exit status $status: $(cat app.err)"
fi

((failures == 0)) && echo "editor e2e: all checks passed"
exit $((failures > 0))
