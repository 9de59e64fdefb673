#!/usr/bin/env bash
# Runs `skirmo --check` with two builds on many bot files, good and broken, and
# compares what each prints and its exit status, byte for byte: a change of the
# reader that must not change its words passes only when every pair is the same.
#   scripts/same_check.sh OLD_SKIRMO NEW_SKIRMO [BOT...]
# Without BOT files it checks the shipped bots, the fuzzing corpus and the
# largest bot, and a broken copy of each of them for every line: the line
# dropped, doubled, its last word dropped, each of its words in turn replaced
# by a word of another statement, and a stray character added.
set -euo pipefail
if (($# < 2)); then
  echo "usage: $0 OLD_SKIRMO NEW_SKIRMO [BOT...]" >&2
  exit 2
fi
old=$(readlink -f "$1")
new=$(readlink -f "$2")
shift 2
here=$(dirname "$(readlink -f "$0")")/..
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bots=("$@")
if ((${#bots[@]} == 0)); then
  mkdir -p "$work/bots"
  sources=("$here"/data/bots/*.bot "$here"/tests/fuzz/bot_corpus/*.bot "$here"/tests/data/largest.bot)
  for source in "${sources[@]}"; do
    base=$work/bots/$(basename "$source" .bot)
    cp "$source" "$base.bot"
    # The largest bot is large: its first 60 lines are broken, the rest kept.
    awk -v base="$base" '
      { line[NR] = $0 }
      END {
        limit = NR < 60 ? NR : 60
        split("automaton input action state on nests entry any not and or pass start -> = , [ ] / : x9 z17 e8 e1024 \"q\" 99", words, " ")
        for (n = 1; n <= limit; ++n) {
          variant = 0
          for (kind = 1; kind <= 4; ++kind) {
            file = base "-" n "-" kind ".bot"
            for (i = 1; i <= NR; ++i) {
              if (i != n) { print line[i] > file; continue }
              if (kind == 1) continue
              if (kind == 2) { print line[i] > file; print line[i] > file; continue }
              if (kind == 3) { t = line[i]; sub(/[^ \t]+[ \t]*$/, "", t); print t > file; continue }
              if (kind == 4) print line[i] " ; @" > file
            }
            close(file)
          }
          count = split(line[n], parts, /[ \t]+/)
          for (w = 1; w <= count; ++w) {
            if (parts[w] == "") continue
            file = base "-" n "-w" w ".bot"
            replacement = words[(n * 7 + w * 3) % length(words) + 1]
            for (i = 1; i <= NR; ++i) {
              if (i != n) { print line[i] > file; continue }
              out = ""
              for (k = 1; k <= count; ++k) out = out (k > 1 ? " " : "") (k == w ? replacement : parts[k])
              print out > file
            }
            close(file)
          }
        }
      }' "$source"
  done
  bots=("$work"/bots/*.bot)
fi

status=0
compared=0
for bot in "${bots[@]}"; do
  for side in old new; do
    binary=$old
    [[ $side == new ]] && binary=$new
    set +e
    (cd "$(dirname "$bot")" && "$binary" --check "$(basename "$bot")") > "$work/$side.out" 2>&1
    echo "exit $?" >> "$work/$side.out"
    set -e
  done
  compared=$((compared + 1))
  if ! cmp -s "$work/old.out" "$work/new.out"; then
    echo "DIFFERS: $(basename "$bot")"
    diff "$work/old.out" "$work/new.out" | head -6
    status=1
  fi
done
((status == 0)) && echo "same_check.sh: identical --check output on $compared bot files"
exit $status
