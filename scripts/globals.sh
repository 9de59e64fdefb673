#!/usr/bin/env bash
# A game is one value: the layers below the windows keep no mutable state
# outside a game. This reads the symbols of their libraries in BUILD_DIR and
# fails on every writable variable (in .data, .bss or thread-local storage) at
# namespace scope or static in a function, unless the list below allows it,
# each entry saying why it is truly process-wide.
#   scripts/globals.sh BUILD_DIR
set -euo pipefail
if (($# != 1)); then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
layers=(base log world objects bot game replay watch layout session tournament evolve)

# Demangled names (extended regular expressions) that may be writable, and why.
allowed=(
  # The standard streams' initializer that every user of <iostream> gets.
  '^std::__ioinit$'
  # The compiler's references to the exception-handling routine and types.
  '^DW\.ref\.'
  # Graphviz keeps its layout engines' working state in the process: the one
  # lock that makes its layouts one at a time.
  '^\(anonymous namespace\)::GraphvizMutex$'
  # The built-in bot: read once, at start-up, from the text compiled into the
  # program, and never changed after.
  '^(guard variable for )?(BuiltinBot|BuiltinBotShared\(\)::bot)$'
  # What the sanitizers add to a build of theirs.
  '^(__asan|___asan|__odr_asan|__ubsan|__tsan|__sancov|\.L)'
)

# The writable variables of a library, demangled: objects (O) in writable
# sections (.data.rel.ro is read-only once the program is loaded), and every
# thread-local variable. objdump -t: ADDRESS FLAGS SECTION SIZE NAME.
writable() {
  objdump -t "$1" |
    awk '{ object = 0; for (i = 2; i <= NF; ++i) if ($i == "O") object = 1;
           for (i = 2; i <= NF; ++i)
             if ($i ~ /^\.t(bss|data)/ || (object && $i ~ /^\.(bss|data)/ && $i !~ /^\.data\.rel\.ro/)) {
               print $NF; break } }' |
    sed -e 's/^\.hidden //' | c++filt | sort -u
}

status=0
for layer in "${layers[@]}"; do
  lib=$build/libskirmo_$layer.a
  if [[ ! -f $lib ]]; then
    echo "globals: $lib is missing (build it first)" >&2
    status=1
    continue
  fi
  while IFS= read -r name; do
    [[ -z $name ]] && continue
    ok=no
    for pattern in "${allowed[@]}"; do
      if [[ $name =~ $pattern ]]; then ok=yes; break; fi
    done
    if [[ $ok == no ]]; then
      echo "globals: src/$layer keeps mutable state outside a game: $name" >&2
      status=1
    fi
  done < <(writable "$lib")
done
if ((status == 0)); then
  echo "globals: the layers ${layers[*]} keep no mutable state outside a game"
fi
exit "$status"
