#!/usr/bin/env bash
# End-to-end test of the real program in a real X server.
#
#   window_e2e.sh PATH/TO/skirmo
#
# Starts its own Xvfb, runs the game in a fresh temporary directory (so log.txt
# lands there), and checks: the main window "Skirmo App" appears with a
# 512 x 384 client area at 64, 64; a screenshot of it shows the arena (red and
# blue tiles, the white grid at x = 32..480 and y = 32..352, no white on the
# edges apart from the players' marks); the "Log" window is there and stays
# where it is moved; Escape ends the process with status 0. Then, without a
# display, the game must say so in one line on stderr and exit with status 1.
#
# Needs: Xvfb, xdpyinfo and xwininfo (x11-utils), xdotool, ImageMagick.
set -uo pipefail

source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/x_session.sh"
(($# == 1)) || e2e_program ""
e2e_program "$1" Xvfb xdpyinfo xwininfo xdotool import convert

start_xvfb || fatal "could not start Xvfb on any display :90..:99 ($(tail -n 3 "$workdir/xvfb.log" 2>/dev/null))"
echo "Xvfb on $DISPLAY"

# --- the game ------------------------------------------------------------------
cd "$workdir" || fatal "cannot enter $workdir"
"$skirmo" >"$workdir/app.out" 2>"$workdir/app.err" </dev/null &
app_pid=$!


main_id=$(find_window 'Skirmo App' 30)
if [[ -z $main_id ]]; then
  kill -0 "$app_pid" 2>/dev/null || fatal "skirmo exited before showing its window"
  fatal "no visible window named \"Skirmo App\" within 30 s"
fi

read -r mx my mw mh < <(window_geometry "$main_id")
echo "main window $main_id: ${mw}x${mh} at $mx,$my"
[[ "${mw}x${mh}" == 512x384 ]] || fail "main window client area is ${mw}x${mh}, expected 512x384"
[[ "$mx,$my" == 64,64 ]] || fail "main window client area is at $mx,$my, expected 64,64"

log_id=$(find_window 'Log' 10)
if [[ -z $log_id ]]; then
  fail "no visible window named \"Log\""
else
  read -r lx ly lw lh < <(window_geometry "$log_id")
  echo "log window $log_id: ${lw}x${lh} at $lx,$ly"
  # Directly under the main window, as wide as it.
  [[ $lx == "$mx" && $lw == "$mw" ]] || fail "log window is ${lw} wide at x=$lx, expected $mw at x=$mx"
  ((ly >= my + mh)) || fail "log window top $ly overlaps the main window (bottom $((my + mh)))"
  # Moved by the user while the start-up placement still runs (3 s from the
  # start), it stays where it was put.
  xdotool windowmove "$log_id" $((lx + 40)) $((ly + 30))
  sleep 0.5
  read -r nx ny _ _ < <(window_geometry "$log_id")
  [[ "$nx,$ny" == "$((lx + 40)),$((ly + 30))" ]] ||
    fail "log window moved to $((lx + 40)),$((ly + 30)) is back at $nx,$ny"
fi

# --- screenshot of the arena ----------------------------------------------------
# Several frames (40 ms each) have been drawn by now.
sleep 0.5
shot=$workdir/arena.png
import -window "$main_id" "$shot" 2>"$workdir/import.err" ||
  fatal "screenshot failed: $(cat "$workdir/import.err")"

# The checks read the picture as plain PPM. The players (yellow and lime
# bodies) may stand anywhere, so a margin around each of them is exempt from
# the edge rule and from the tile-centre rule; their white life marks reach
# at most about 14 px from their centres.
analysis=$(convert "$shot" -depth 8 -compress none ppm:- | awk '
  /^#/ { next }
  function fail(msg) { print "FAIL: " msg; failed = 1 }
  function near_player(x, y,   k) {
    for (k in bx0)
      if (x >= bx0[k] - 16 && x <= bx1[k] + 16 && y >= by0[k] - 16 && y <= by1[k] + 16)
        return 1
    return 0
  }
  {
    for (i = 1; i <= NF; i++) {
      t = $i
      if (nt < 4) { head[nt++] = t; if (nt == 4) { W = head[1] + 0; H = head[2] + 0 } continue }
      c[nv % 3] = t + 0
      if (nv % 3 == 2) {
        p = int(nv / 3)
        x = p % W; y = int(p / W)
        v = c[0] * 65536 + c[1] * 256 + c[2]
        px[x, y] = v
        if (v == 16711680) red++
        else if (v == 255) blue++
        else if (v == 16776960 || v == 65280) {
          k = (v == 16776960) ? "human" : "bot"
          if (!(k in bx0)) { bx0[k] = x; bx1[k] = x; by0[k] = y; by1[k] = y }
          if (x < bx0[k]) bx0[k] = x; if (x > bx1[k]) bx1[k] = x
          if (y < by0[k]) by0[k] = y; if (y > by1[k]) by1[k] = y
        }
      }
      nv++
    }
  }
  END {
    WHITE = 16777215
    if (head[0] != "P3" || W != 512 || H != 384 || nv != W * H * 3) {
      fail("screenshot is not a 512x384 picture (" head[0] " " W "x" H ", " nv " values)")
      exit 1
    }
    printf "pixels: red %d, blue %d\n", red, blue
    for (k in bx0) printf "%s player at x %d..%d, y %d..%d\n", k, bx0[k], bx1[k], by0[k], by1[k]
    if (red < 500) fail("only " red + 0 " red pixels: no wall tile to be seen")
    if (blue < 100000) fail("only " blue + 0 " blue pixels: the free tiles are missing")

    # Every tile shows red or blue at its centre or, where a missile flies
    # over it, at one of four points around the centre; only a player may hide
    # all five.
    redTiles = 0; blueTiles = 0
    for (r = 0; r < 12; r++) for (col = 0; col < 16; col++) {
      x0 = 32 * col; y0 = 32 * r; shown = 0
      for (s = 0; s < 5 && !shown; s++) {
        x = x0 + (s == 0 ? 16 : (s % 2 ? 8 : 24)); y = y0 + (s == 0 ? 16 : (s < 3 ? 8 : 24))
        v = px[x, y]
        if (v == 16711680) { redTiles++; shown = 1 }
        else if (v == 255) { blueTiles++; shown = 1 }
      }
      if (!shown && !near_player(x0 + 16, y0 + 16))
        fail(sprintf("tile (%d,%d) shows colour #%06X at its centre", r, col, px[x0 + 16, y0 + 16]))
    }
    printf "tiles: red %d, blue %d\n", redTiles, blueTiles
    if (redTiles < 1) fail("no red (wall) tile")
    if (blueTiles < 150) fail("only " blueTiles + 0 " blue (free) tiles")

    # Grid: 15 vertical lines at x = 32..480 and 11 horizontal ones at
    # y = 32..352, white along nearly their whole length.
    for (a = 1; a <= 15; a++) {
      n = 0; for (y = 0; y < H; y++) if (px[32 * a, y] == WHITE) n++
      if (n < H * 0.8) fail(sprintf("column x=%d is white in only %d of %d rows", 32 * a, n, H))
      if (a == 1) printf "grid: column x=32 white in %d of %d rows\n", n, H
    }
    for (a = 1; a <= 11; a++) {
      n = 0; for (x = 0; x < W; x++) if (px[x, 32 * a] == WHITE) n++
      if (n < W * 0.8) fail(sprintf("row y=%d is white in only %d of %d columns", 32 * a, n, W))
    }
    # Off the grid lines there is no white but the marks of the players: not next to
    # a line (x = 33 is a tile pixel), nor on the edges of the arena (tile
    # (0,0) has no line on its top and left). The horizontal lines cross the
    # left and right edges and x = 33 at y = 32k; the vertical ones cross the
    # top and bottom edges at x = 32k.
    n = 0
    for (y = 0; y < H; y++) {
      if (y % 32 == 0) continue
      if (px[33, y] == WHITE && !near_player(33, y)) n++
      if (px[0, y] == WHITE && !near_player(0, y)) n++
      if (px[W - 1, y] == WHITE && !near_player(W - 1, y)) n++
    }
    for (x = 0; x < W; x++) {
      if (x % 32 == 0) continue
      if (px[x, 0] == WHITE && !near_player(x, 0)) n++
      if (px[x, H - 1] == WHITE && !near_player(x, H - 1)) n++
    }
    if (n > 0) fail(n " white pixels off the grid lines (x = 0, 33, 511; y = 0, 383) away from the players")
    exit failed
  }' 2>&1)
analysis_rc=$?
echo "$analysis"
if ((analysis_rc != 0)); then
  fail "the screenshot does not show the arena"
  cp "$shot" "$artifacts/e2e_window_screenshot.png" 2>/dev/null &&
    echo "screenshot kept in $artifacts/e2e_window_screenshot.png" >&2
fi

# --- Escape ends the program -------------------------------------------------------
kill -0 "$app_pid" 2>/dev/null || fatal "skirmo ended on its own before Escape"
# No window manager here: give the main window the keyboard focus ourselves,
# then type a real (XTEST) key press.
xdotool windowfocus --sync "$main_id" 2>/dev/null || xdotool windowfocus "$main_id"
sleep 0.2
xdotool key Escape

exited=0
for ((i = 0; i < 50; i++)); do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    exited=1
    break
  fi
  sleep 0.1
done
if ((exited)); then
  wait "$app_pid"
  status=$?
  app_pid=
  ((status == 0)) || fail "after Escape skirmo exited with status $status, expected 0"
  echo "Escape: exited with status $status"
else
  fail "skirmo still runs 5 s after Escape"
fi
if ((failures > 0)) && [[ -s $workdir/app.err ]]; then
  echo "--- skirmo stderr:" >&2
  cat "$workdir/app.err" >&2
fi

# --- no display ---------------------------------------------------------------------
timeout 20 env -u DISPLAY "$skirmo" >"$workdir/nodisplay.out" 2>"$workdir/nodisplay.err" </dev/null
status=$?
lines=$(wc -l <"$workdir/nodisplay.err")
echo "no display: status $status, stderr: $(cat "$workdir/nodisplay.err")"
((status == 1)) || fail "without a display skirmo exited with status $status, expected 1"
if [[ $lines -ne 1 || ! -s $workdir/nodisplay.err ]]; then
  fail "without a display skirmo wrote $lines lines on stderr, expected one:"$'\n'"$(cat "$workdir/nodisplay.err")"
fi

if ((failures > 0)); then
  echo "e2e_window: $failures check(s) failed" >&2
  exit 1
fi
echo "e2e_window: all checks passed"
