#!/usr/bin/env bash
# The pictures of the README and docs/playing.md, made from the real program
# in a real X server (Xvfb, 1280 x 1024, no window manager: the windows stand
# where the program puts them, without frames), and checked:
#  - windows.png: a new user's bot of seven states (tests/data/newcomer.bot)
#    in a replay opened at tick 180, five ticks after its transition from
#    state 2 to state 3: the arena, the log window under it and the Automata
#    window beside them; the current state is filled, the transition red;
#  - largest_bot.png: the Automata window with tests/data/largest.bot, a page
#    per automaton and its transitions as a table.
#
#   screenshots.sh PATH/TO/skirmo [OUT_DIR]
#
# Without OUT_DIR the pictures are made and checked in a scratch folder (the
# test); with it they are written there too: screenshots.sh build/skirmo docs
# makes the README's pictures.
set -uo pipefail

here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
root=$(cd "$here/../.." && pwd)
source "$here/x_session.sh"
(($# == 1 || $# == 2)) || e2e_program ""
out=
if (($# == 2)); then
  mkdir -p "$2" && out=$(cd "$2" && pwd) || { echo "FAIL: cannot write to $2" >&2; exit 1; }
fi
e2e_program "$1" Xvfb xdpyinfo xwininfo xdotool import convert
start_xvfb 1280x1024x24 || fatal "could not start Xvfb on any display :90..:99"
echo "Xvfb on $DISPLAY (1280x1024)"
cd "$workdir" || fatal "cannot enter $workdir"

# The game the pictures show: the human player walks, turns and fires. The
# bots are named as a user names them, beside the game.
printf 'seed 9\n40 UF\n30 LF\n60 F\n40 RU\n200 -\n' >walk.txt
cp "$root/tests/data/newcomer.bot" "$root/tests/data/largest.bot" . || fatal "cannot copy the bots"

# Waits until the windows named stand still and are drawn, then prints the
# rectangle "x y width height" that holds them all.
windows_box() {
  local ids=() name id i
  for name in "$@"; do
    id=$(find_window "$name" 30) || true
    [[ -n $id ]] || fatal "no window named '$name'"
    ids+=("$id")
  done
  sleep 1.5  # the first frames drawn, the timeline filled
  local left=100000 top=100000 right=0 bottom=0 x y w h
  for id in "${ids[@]}"; do
    read -r x y w h < <(window_geometry "$id")
    ((x < left)) && left=$x
    ((y < top)) && top=$y
    ((x + w > right)) && right=$((x + w))
    ((y + h > bottom)) && bottom=$((y + h))
  done
  echo "$left $top $((right - left)) $((bottom - top))"
}

# How many pixels of the picture have the colour (rrggbb).
count_colour() {
  convert "$1" -fill black +opaque "#$2" -fill white -opaque "#$2" -format '%[fx:round(mean*w*h)]' info:
}

# shoot NAME WINDOW... -- SKIRMO OPTIONS...: the windows' rectangle of the
# screen, as NAME.
shoot() {
  local name=$1 windows=()
  shift
  while [[ $1 != -- ]]; do windows+=("$1"); shift; done
  shift
  "$skirmo" "$@" >"$workdir/app.out" 2>"$workdir/app.err" &
  app_pid=$!
  local box
  box=$(windows_box "${windows[@]}")
  read -r x y w h <<<"$box"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$workdir/$name.png" || fatal "no screenshot $name"
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
  echo "$name.png: ${w}x${h} at $x,$y"
}

shoot windows 'Skirmo App.*' 'Log' 'Automata' -- \
  --replay walk.txt --bot newcomer.bot --at 180 --automata
shoot largest_bot 'Automata' -- --replay walk.txt --bot largest.bot --at 180 --automata

# What the pictures must show: the current state filled (amber), the last
# transition red, the arena's red and blue tiles; the largest bot's cells
# (pale blue).
filled=$(count_colour windows.png FFD030)
lit=$(count_colour windows.png D01010)
tiles=$(count_colour windows.png 0000FF)
cells=$(count_colour largest_bot.png E4ECF8)
echo "windows.png: $filled pixels of the current state's fill, $lit of the lit transition, $tiles of blue tiles"
echo "largest_bot.png: $cells pixels of the table's cells"
((filled > 1500)) || fail "windows.png: the current state is not filled ($filled pixels)"
((lit > 40)) || fail "windows.png: the last transition is not red ($lit pixels)"
((tiles > 50000)) || fail "windows.png: no arena ($tiles blue pixels)"
((cells > 5000)) || fail "largest_bot.png: no table of transitions ($cells pixels)"
read -r ww wh < <(identify -format '%w %h' windows.png)
((ww >= 1100 && wh >= 800)) || fail "windows.png is ${ww}x${wh}: not the three windows"

if ((failures == 0)) && [[ -n $out ]]; then
  cp windows.png largest_bot.png "$out/" || fatal "cannot write to $out"
  echo "written: $out/windows.png, $out/largest_bot.png"
fi
if ((failures > 0)); then
  cp windows.png "$artifacts/screenshots-windows.png" 2>/dev/null
  cp largest_bot.png "$artifacts/screenshots-largest_bot.png" 2>/dev/null
  exit 1
fi
echo "PASS"
