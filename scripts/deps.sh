# Debian packages the project needs, and the one place that installs them.
# Sourced by ./run and ./test; installs only what is missing, so a machine that
# already has everything pays one dpkg-query per package and nothing more.

# To build the game and its tests (the test programs are part of every build).
SKIRMO_BUILD_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev        # Qt 6 Widgets; Qt's CMake files look for the OpenGL headers
  libgtest-dev libgmock-dev libbenchmark-dev
)

# To run the end-to-end tests (a virtual X server, window control,
# screenshots), the fuzzer of the script parser (clang's libFuzzer runtime
# is only recommended by clang, so it is named here) and the check of
# skirmo --dot by Graphviz.
SKIRMO_TEST_PACKAGES=(
  xvfb xauth xdotool x11-utils imagemagick
  clang libclang-rt-14-dev
  graphviz
)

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
