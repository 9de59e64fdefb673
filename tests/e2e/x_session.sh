# Shared by the end-to-end tests: a private Xvfb, a scratch directory, clean-up
# on exit and small helpers. Source it first; it defines e2e_program, workdir,
# xvfb_pid, app_pid, fail, fatal, start_xvfb, find_window and window_geometry.

# The program under test, the one argument of every end-to-end test, and the
# tools a test needs: a wrong call or a missing tool ends the test at once.
# The game must use the X server started here, nothing from the caller's
# environment.
e2e_program() {
  local tools=("${@:2}")
  if [[ -z $1 ]]; then
    echo "usage: $0 PATH/TO/skirmo" >&2
    exit 2
  fi
  skirmo=$(readlink -f "$1")
  [[ -x $skirmo ]] || { echo "FAIL: no executable at $1" >&2; exit 1; }
  local tool
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed" >&2; exit 1; }
  done
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# Failed screenshots are kept next to the place the test was started from.
artifacts=$PWD
workdir=$(mktemp -d "${TMPDIR:-/tmp}/skirmo-e2e.XXXXXX")
xvfb_pid=
app_pid=

cleanup() {
  if [[ -n $app_pid ]] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null
    sleep 0.2
    kill -9 "$app_pid" 2>/dev/null
  fi
  if [[ -n $xvfb_pid ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
fatal() {
  echo "FAIL: $*" >&2
  if [[ -s $workdir/app.err ]]; then
    echo "--- skirmo stderr:" >&2
    cat "$workdir/app.err" >&2
  fi
  exit 1
}

# --- X server ----------------------------------------------------------------
# A free display number among :90..:99: one with neither a socket nor a lock
# file. Another test may be starting a server at the same moment: a display
# whose lock file then names another server is left to it, try the next.
# The screen is 1024x768 unless given: start_xvfb 1280x1024x24.
start_xvfb() {
  local n screen=${1:-1024x768x24}
  for n in 90 91 92 93 94 95 96 97 98 99; do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >"$workdir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local i
    for ((i = 0; i < 100; i++)); do
      if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        break
      fi
      # Ready, and ours: the lock file names the server that holds :n.
      if xdpyinfo -display ":$n" >/dev/null 2>&1; then
        if [[ $({ tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null) == "$xvfb_pid" ]]; then
          export DISPLAY=":$n"
          return 0
        fi
        break
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  return 1
}

# Prints the first visible window whose whole name is $1, waiting at most $2 s.
find_window() {
  timeout "$2" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# Prints "x y width height" of a window: its client area, in root coordinates.
window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF }
    /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF }
    /^ *Height:/ { h = $NF }
    END { print x, y, w, h }'
}
