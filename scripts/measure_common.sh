# Shared by the measurement scripts (measure_window.sh, measure_startup.sh,
# headless_ratio.sh): the Release build they measure, a private Xvfb and the
# median of figures. Source it from the repository's root after
# scripts/deps.sh (median alone needs neither).

# The median of the numbers on standard input, one per line ("-" for none).
median() {
  sort -n | awk '{ v[NR] = $1 }
    END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The Release build the scripts build and measure: build-bench/, as
# ./benchmark makes it, or the folder SKIRMO_MEASURE_BUILD names (relative to
# the repository), configured the same way, so that a measurement need not
# share its build with anyone else's.
measure_dir=${SKIRMO_MEASURE_BUILD:-build-bench}

# Builds the targets in $measure_dir (Release, with the benchmarks), installing
# what is missing; prints the build's output only when it fails.
measure_build() {
  skirmo_install_packages "${SKIRMO_BUILD_PACKAGES[@]}" "${SKIRMO_BENCH_PACKAGES[@]}" || return 1
  mkdir -p "$measure_dir"
  if ! skirmo_configure "$measure_dir" Release bench >"$measure_dir/build.log" 2>&1 ||
     ! cmake --build "$measure_dir" --target "$@" -j "$(nproc)" >>"$measure_dir/build.log" 2>&1; then
    cat "$measure_dir/build.log" >&2
    echo "the build failed ($measure_dir/build.log)" >&2
    return 1
  fi
}

# The game to measure, in $skirmo: SKIRMO_MEASURE_EXE (another build, side by
# side) or $measure_dir/skirmo, which is built first. Extra targets given are
# built in any case.
measure_game() {
  if [[ -z ${SKIRMO_MEASURE_EXE:-} ]]; then
    measure_build skirmo "$@" || return 1
    skirmo=$(readlink -f "$measure_dir/skirmo")
    return 0
  fi
  if (($# > 0)); then
    measure_build "$@" || return 1
  else
    skirmo_install_packages "${SKIRMO_BENCH_PACKAGES[@]}" || return 1
  fi
  skirmo=$(readlink -f "$SKIRMO_MEASURE_EXE")
  [[ -x $skirmo ]] || { echo "no program at $SKIRMO_MEASURE_EXE" >&2; return 1; }
}

# Starts Xvfb on a free display among :70..:79 and exports DISPLAY; sets
# xvfb_pid. The caller stops it (kill "$xvfb_pid").
measure_xvfb() {
  local n
  xvfb_pid=
  for n in 70 71 72 73 74 75 76 77 78 79; do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    # Ours only when the lock file names our server: another one may have
    # started on the same display at the same moment.
    xdpyinfo >/dev/null 2>&1 && [[ $({ tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null) == "$xvfb_pid" ]] && return 0
    kill "$xvfb_pid"
    xvfb_pid=
  done
  echo "no free display among :70..:79" >&2
  return 1
}

# A scratch folder in $work and a private Xvfb, both gone when the script
# exits, with the game's process in $app_pid if it still runs.
measure_session() {
  work=$(mktemp -d)
  xvfb_pid=
  app_pid=
  trap measure_cleanup EXIT
  measure_xvfb
}

measure_cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
