#!/usr/bin/env bash
# The README's commands run as written: its first bot (the indented block
# that starts "# A sniper") saved as sniper.bot, then every indented line that
# starts with "skirmo " (continued over lines ending in "\"), run as the
# README shows it in a folder with the repository's data/, skirmo being the
# program under test. A command that opens the game's windows runs on Qt's
# offscreen platform and must still be running, unrefused, after 3 seconds;
# any other must exit with status 0.
#   tests/check/readme_commands_test.sh PATH/TO/skirmo REPOSITORY
set -uo pipefail
(($# == 2)) || { echo "usage: $0 PATH/TO/skirmo REPOSITORY" >&2; exit 2; }
skirmo=$(readlink -f "$1")
root=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
ln -s "$root/data" data

awk '/^    # A sniper/ { on = 1 } on && !/^$/ && !/^    / { exit } on { print substr($0, 5) }' "$root/README.md" >sniper.bot
[[ -s sniper.bot ]] || { echo "FAIL: no first bot in README.md" >&2; exit 1; }

mapfile -t commands < <(awk '
  /^    skirmo / { line = substr($0, 5); while (line ~ /\\$/) { sub(/\\$/, "", line); getline more; sub(/^ +/, "", more); line = line more } print line }
' "$root/README.md")
((${#commands[@]} >= 3)) || { echo "FAIL: only ${#commands[@]} commands found in README.md" >&2; exit 1; }

failures=0
skirmo() { "$skirmo" "$@"; }
for command in "${commands[@]}"; do
  command=${command%%#*}  # the README's comment after it
  words=" $command "
  if [[ $words =~ \ --(tournament|sprt|evolve|table|check|dot|bot-text|headless|help|version)\  ]]; then
    out=$(QT_QPA_PLATFORM=offscreen timeout 300 bash -c "$(declare -f skirmo); skirmo=$(printf %q "$skirmo"); $command" 2>&1)
    status=$?
    if ((status != 0)); then
      echo "FAIL: $command: exit status $status: $(tail -3 <<<"$out")" >&2
      failures=$((failures + 1))
    else
      echo "ran: $command"
    fi
  else
    QT_QPA_PLATFORM=offscreen timeout 3 bash -c "$(declare -f skirmo); skirmo=$(printf %q "$skirmo"); $command" >window.out 2>&1
    status=$?
    if ((status != 124)); then
      echo "FAIL: $command: ended with status $status within 3 s: $(tail -3 window.out)" >&2
      failures=$((failures + 1))
    else
      echo "ran (its windows open): $command"
    fi
  fi
done
((failures == 0)) && echo "README: ${#commands[@]} commands run as written"
exit $((failures > 0))
