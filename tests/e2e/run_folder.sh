#!/usr/bin/env bash
# ./run starts the game in the folder it was called from: relative paths are
# read there and log.txt is written there, while the build stays in the
# repository (build-release/).
#   tests/e2e/run_folder.sh PATH/TO/skirmo
#
# The real ./run installs packages and builds build-release/, which a test
# must not do. So this copies ./run, unchanged, into a scratch repository
# whose scripts/deps.sh and cmake (first on PATH) only note the folder they
# were called in, and whose build-release/skirmo is the program built for the
# tests. What is checked is the script itself: the folder it builds in, the
# folder it starts the game in and the arguments it passes on.
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 PATH/TO/skirmo" >&2
  exit 2
fi
skirmo=$(readlink -f "$1")
source_root=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

repo=$tmp/repo
mkdir -p "$repo/scripts" "$repo/build-release" "$tmp/stubs"
cp "$source_root/run" "$repo/run"
ln -s "$skirmo" "$repo/build-release/skirmo"
calls=$tmp/calls
cat >"$repo/scripts/deps.sh" <<EOF
SKIRMO_BUILD_PACKAGES=(cmake)
skirmo_install_packages() { echo "install in \$PWD" >>'$calls'; }
skirmo_configure() { echo "configure \$* in \$PWD" >>'$calls'; }
EOF
cat >"$tmp/stubs/cmake" <<EOF
#!/bin/sh
echo "cmake \$* in \$PWD" >>'$calls'
echo "[100%] Built target skirmo"
EOF
chmod +x "$tmp/stubs/cmake"
export PATH=$tmp/stubs:$PATH

status=0
fail() {
  echo "$*" >&2
  status=1
}

# The user's folder, with a space in its name, and a script and a bot file in it.
user="$tmp/my games"
mkdir -p "$user"
printf 'seed 3\n40 F\n' >"$user/first game.txt"
cp "$source_root/data/bots/hunter.bot" "$user/my.bot"

# A headless game of a relative script: log.txt lands in the user's folder.
: >"$calls"
out=$(cd "$user" && "$repo/run" --headless "first game.txt" 2>&1) || fail "./run --headless 'first game.txt' failed: $out"
[[ -s $user/log.txt ]] || fail "no log.txt in the folder ./run was called from"
[[ -e $repo/log.txt ]] && fail "log.txt was written in the repository"
grep -q '^configure build-release Release in ' "$calls" && grep -q '^cmake --build build-release ' "$calls" ||
  fail "./run did not build build-release/:
$(cat "$calls")"
grep -v " in $repo\$" "$calls" >&2 && fail "the build steps above did not run in the repository ($repo)"

# A relative bot file, through a symbolic link to ./run in another folder
# (as in ~/bin), from a folder below the user's one.
mkdir -p "$tmp/bin" "$user/sub"
ln -s "$repo/run" "$tmp/bin/skirmo-run"
out=$(cd "$user/sub" && "$tmp/bin/skirmo-run" --check ../my.bot 2>&1) || fail "./run --check ../my.bot failed: $out"
grep -q '^\.\./my\.bot: no errors' <<<"$out" || fail "./run --check ../my.bot did not read the user's bot file: $out"

# The standard output is the game's alone: what the build says goes elsewhere.
(cd "$user" && "$repo/run" --bot-text >my-copy.bot 2>/dev/null) || fail "./run --bot-text failed"
cmp -s "$user/my-copy.bot" <("$skirmo" --bot-text) || fail "./run --bot-text >FILE wrote more than the bot:
$(head -n 3 "$user/my-copy.bot")"

((status == 0)) && echo "./run plays in the caller's folder and builds in the repository"
exit "$status"
