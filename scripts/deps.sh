# Debian packages the project needs, the one place that installs them, and
# the one way the scripts configure a build. Sourced by ./run, ./test,
# ./benchmark and the scripts in scripts/; installs only what is missing, so a
# machine that already has everything pays one dpkg-query per package.

SKIRMO_ROOT=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)

# To build the game, and the font it shows the log in: the log window asks
# for Arial, and where Arial is missing (as on Debian) for Liberation Sans,
# made to Arial's metrics; Graphviz's library, whose dot engine lays out the
# Automata window's graphs.
SKIRMO_BUILD_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev        # Qt 6 Widgets; Qt's CMake files look for the OpenGL headers
  fonts-liberation2
  libgraphviz-dev               # libgvc, libcgraph and the dot engine
)

# To build and run the tests: GoogleTest, the end-to-end tests (a virtual X
# server, window control, screenshots), the fuzzer of the script parser
# (clang's libFuzzer runtime is only recommended by clang, so it is named
# here), the check of skirmo --dot by Graphviz, and GNU parallel for the
# tournament split over machines (scripts/tournament_parallel.sh), with rsync,
# through which it sends the bots to the hosts over ssh and brings the shards
# back (its test stands in for ssh, so no ssh server is needed); and what
# builds the Debian package, whose contents a test checks.
SKIRMO_TEST_PACKAGES=(
  libgtest-dev libgmock-dev
  xvfb xauth xdotool x11-utils imagemagick
  clang libclang-rt-14-dev
  graphviz
  parallel rsync
  help2man dpkg-dev
)

# To build the Debian package (scripts/package.sh): the manual page made from
# --help, and dpkg-shlibdeps, which names the packages of the libraries the
# program links.
SKIRMO_PACKAGE_PACKAGES=(
  help2man dpkg-dev
)

# To build and run the benchmarks, and to measure the game in a real window.
SKIRMO_BENCH_PACKAGES=(
  libbenchmark-dev
  xvfb xdotool x11-utils
)

# Configures BUILD_DIR with the build type and the parts it builds:
#   skirmo_configure BUILD_DIR BUILD_TYPE [tests] [bench] [-DMORE=...]
# A folder already configured so is left as it is: later builds re-run CMake
# by themselves when a CMakeLists.txt changes. A cache without build files is
# what a failed configure leaves, and extra -D options are not compared:
# either is configured anew.
skirmo_configure() {
  local dir=$1 type=$2 tests=OFF bench=OFF
  shift 2
  local -a more=()
  local arg
  for arg in "$@"; do
    case $arg in
      tests) tests=ON ;;
      bench) bench=ON ;;
      *) more+=("$arg") ;;
    esac
  done
  if [[ -f $dir/CMakeCache.txt && ( -f $dir/Makefile || -f $dir/build.ninja ) ]] &&
     grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$dir/CMakeCache.txt" &&
     grep -qx "SKIRMO_TESTS:BOOL=$tests" "$dir/CMakeCache.txt" &&
     grep -qx "SKIRMO_BENCH:BOOL=$bench" "$dir/CMakeCache.txt" &&
     ((${#more[@]} == 0)); then
    return 0
  fi
  cmake -S "$SKIRMO_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DSKIRMO_TESTS="$tests" -DSKIRMO_BENCH="$bench" "${more[@]}"
}

# Prints the packages among "$@" that are not installed, one per line.
skirmo_missing_packages() {
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || status=
    [[ $status == *" installed" ]] || printf '%s\n' "$p"
  done
}

# Installs the packages among "$@" that are missing; apt-get update runs only
# when something has to be installed. Uses sudo when not root.
skirmo_install_packages() {
  local missing
  mapfile -t missing < <(skirmo_missing_packages "$@")
  ((${#missing[@]} == 0)) && return 0

  local -a as_root=()
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages: ${missing[*]}; run as root or install sudo." >&2
      return 1
    fi
    as_root=(sudo)
  fi
  echo "Installing missing packages: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}" || return 1
}
