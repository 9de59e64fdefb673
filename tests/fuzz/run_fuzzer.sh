#!/usr/bin/env bash
# Builds the input script fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into BUILD_DIR and runs it for a short time on a
# copy of the corpus, so the repository is never written. Fails on any crash,
# hang, leak or sanitizer report; the input that caused it is kept in BUILD_DIR.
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

# The parser and its number reader, with no other dependency; nothing else is linked in.
fuzzer="$build/script_fuzzer"
sources=("$here/script_fuzzer.cpp" "$root/src/replay/script.cpp" "$root/src/base/decimal.cpp")
if [[ ! -x $fuzzer || -n $(find "${sources[@]}" "$root/src/replay/script.h" "$root/src/base/decimal.h" -newer "$fuzzer" 2>/dev/null) ]]; then
  echo "building $fuzzer"
  "${CLANGXX:-clang++}" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$root/src" "${sources[@]}" -o "$fuzzer"
fi

# A fresh copy each run: new inputs the fuzzer finds go there, not into the repo.
work="$build/corpus-run"
rm -rf "$work"
mkdir -p "$work"
cp "$here"/corpus/* "$work"/

echo "fuzzing the script parser (inputs that fail are kept as $build/crash-*)"
exec "$fuzzer" -max_total_time=20 -timeout=5 -rss_limit_mb=2048 -max_len=8192 \
  -dict="$here/script.dict" -artifact_prefix="$build/" -print_final_stats=1 "$@" "$work"
