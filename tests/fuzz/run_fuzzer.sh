#!/usr/bin/env bash
# Builds the fuzzers of the input script parser, of the bot file loader and
# of the CSV reader with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) into
# BUILD_DIR and runs each for a short time on a copy of its corpus, so the
# repository is never written. Fails on any crash, hang, leak or sanitizer
# report; the input that caused it is kept in BUILD_DIR.
#   tests/fuzz/run_fuzzer.sh BUILD_DIR [extra libFuzzer options]
set -euo pipefail
if (($# < 1)); then
  echo "usage: $0 BUILD_DIR [libFuzzer options]" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)
shift

# Builds a fuzzer from its sources when one of them (or a header of src/) is newer.
build_fuzzer() {
  local fuzzer=$1
  shift
  if [[ ! -x $fuzzer || -n $(find "$@" "$root/src" -name '*.h' -newer "$fuzzer" 2>/dev/null | head -n 1) ||
        -n $(find "$@" -newer "$fuzzer" 2>/dev/null | head -n 1) ]]; then
    echo "building $fuzzer"
    "${CLANGXX:-clang++}" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
      -I "$root/src" "$@" -o "$fuzzer"
  fi
}

# Runs a fuzzer on a fresh copy of its corpus: new inputs go there, not into the repo.
run_fuzzer() {
  local name=$1 corpus=$2 dict=$3
  shift 3
  local work="$build/$name-corpus-run"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$corpus"/* "$work"/
  echo "fuzzing with $name (inputs that fail are kept as $build/$name-crash-*)"
  "$build/$name" -max_total_time=15 -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
    -dict="$dict" -artifact_prefix="$build/$name-" -print_final_stats=1 "$@" "$work"
}

# The script parser, its number reader and the reader of text files.
build_fuzzer "$build/script_fuzzer" "$here/script_fuzzer.cpp" "$root/src/replay/script.cpp" "$root/src/base/decimal.cpp" "$root/src/base/printf.cpp" \
  "$root/src/base/textfile.cpp"
# The bot loader, its analysis and its report in words, the writer of bot
# files; a bot carried by a recording (the script parser).
build_fuzzer "$build/bot_fuzzer" "$here/bot_fuzzer.cpp" "$root/src/bot/botfile.cpp" "$root/src/bot/analysis.cpp" \
  "$root/src/bot/draft.cpp" "$root/src/bot/automaton.cpp" "$root/src/bot/dispatch.cpp" "$root/src/watch/automaton_text.cpp" \
  "$root/src/log/cp1251.cpp" "$root/src/base/decimal.cpp" "$root/src/base/printf.cpp" "$root/src/base/textfile.cpp" "$root/src/replay/script.cpp"
# The CSV records over the reader of text files.
build_fuzzer "$build/csv_fuzzer" "$here/csv_fuzzer.cpp" "$root/src/base/csv.cpp" "$root/src/base/textfile.cpp"

run_fuzzer script_fuzzer "$here/corpus" "$here/script.dict" "$@"
run_fuzzer bot_fuzzer "$here/bot_corpus" "$here/bot.dict" "$@"
run_fuzzer csv_fuzzer "$here/csv_corpus" "$here/csv.dict" "$@"
