#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer
# (Debug) in BUILD_DIR and runs the test suite there. Any sanitizer report,
# a leak included, ends the test that made it and fails the run.
#   scripts/sanitize.sh BUILD_DIR [extra ctest options]
# The fuzz test is left out: it builds its own sanitized fuzzer with clang.
# Everything else runs, the end-to-end window test and the soak included.
# SKIRMO_SANITIZE_EXCLUDE (a ctest -E regex) overrides what is left out.
#
# With ThreadSanitizer instead:
#   scripts/sanitize.sh BUILD_DIR thread [extra ctest options]
# builds, with -fsanitize=thread (optimised, with debug information: the
# tests play long games), only the test programs whose tests run threads, and
# runs those tests: two games played at once on two threads (TwoGames, in the
# replay tests), the tournaments (every Tournament test, one to four
# threads) and Graphviz's layouts asked for on four threads at once
# (LayoutThreads, in the layout tests). Any data race or other report fails
# its test. SKIRMO_TSAN_TESTS (a ctest -R regex) overrides which tests run.
set -euo pipefail
if (($# < 1)); then
  echo "usage: $0 BUILD_DIR [thread] [ctest options]" >&2
  exit 2
fi
root=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)
build=$1
shift

source "$root/scripts/deps.sh"

if [[ ${1:-} == thread ]]; then
  shift
  flags="-fsanitize=thread -fno-omit-frame-pointer"
  skirmo_configure "$build" RelWithDebInfo tests \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
  cmake --build "$build" -j "$(nproc)" --target replay_tests tournament_tests layout_tests
  # A report ends the test at once; second_deadlock_stack names both sides
  # of a lock-order problem.
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4"
  tests=${SKIRMO_TSAN_TESTS:-^(TwoGames|Tournament|LayoutThreads)\.}
  cd "$build"
  # ThreadSanitizer needs the address space laid out as it expects: kernels
  # that randomise mmap over more bits than it knows make it stop at once
  # ("unexpected memory mapping"); without address randomisation it runs.
  run=()
  if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    run=(setarch "$(uname -m)" -R)
  fi
  # ctest exits 0 when no test matches: that must not pass for a clean run.
  listed=$(ctest -N -R "$tests" | sed -n 's/^Total Tests: //p')
  if [[ -z $listed || $listed == 0 ]]; then
    echo "no test matches $tests in $build" >&2
    exit 1
  fi
  exec "${run[@]}" ctest --output-on-failure -j "$(nproc)" --timeout 900 -R "$tests" "$@"
fi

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
