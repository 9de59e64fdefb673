#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (Debug) in BUILD_DIR and runs the test suite there. Any sanitizer report,
# a leak included, ends the test that made it and fails the run.
#   scripts/sanitize.sh BUILD_DIR [extra ctest options]
# The fuzz test is left out: it builds its own sanitized fuzzer with clang.
# Everything else runs, the end-to-end window test and the soak included.
# SKIRMO_SANITIZE_EXCLUDE (a ctest -E regex) overrides what is left out.
set -euo pipefail
if (($# < 1)); then
  echo "usage: $0 BUILD_DIR [ctest options]" >&2
  exit 2
fi
root=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)
build=$1
shift

source "$root/scripts/deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
skirmo_configure "$build" Debug tests \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
exclude=${SKIRMO_SANITIZE_EXCLUDE:-^fuzz_parsers$}
cd "$build"
exec ctest --output-on-failure -j "$(nproc)" --timeout 600 -E "$exclude" "$@"
