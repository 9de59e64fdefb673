#!/usr/bin/env bash
# skirmo --dot read by Graphviz itself: the graph must render without a word
# of complaint, with a node for every state of both automata and an arrow for
# every rule (13 of the Monster automaton, 13 of the Attack automaton).
set -euo pipefail
if (($# != 2)); then
  echo "usage: $0 PATH/TO/skirmo PATH/TO/dot" >&2
  exit 2
fi
skirmo=$1
dot=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$skirmo" --dot >"$tmp/automata.dot"
"$dot" -Tsvg "$tmp/automata.dot" -o "$tmp/automata.svg" 2>"$tmp/complaints"
if [[ -s $tmp/complaints ]]; then
  echo "dot complained:" >&2
  cat "$tmp/complaints" >&2
  exit 1
fi
for node in Monster_0 Monster_1 Monster_2 Attack_0 Attack_1 Attack_2 Attack_3; do
  grep -q "<title>$node</title>" "$tmp/automata.svg" || { echo "no node $node" >&2; exit 1; }
done
edges=$(grep -c 'class="edge"' "$tmp/automata.svg")
if ((edges != 26)); then
  echo "$edges arrows, not 26" >&2
  exit 1
fi
echo "the automata render: 7 states, 26 rules"
