#!/usr/bin/env bash
# Writes largest.bot: a bot at every limit of the bot files (8 automata, 16
# states an automaton, 32 rules a state, 8 primitives an action, 8 references
# in a list, every input and action bound), each state with arrows to every
# state, long captions and labels: what the Automata window must still draw
# quickly and readably. The automata are nested in a chain (Top's state 1
# nests Level1, whose state 1 nests Level2 ...), so all of them run.
#   tests/data/make_largest_bot.sh > tests/data/largest.bot
set -euo pipefail
awk 'BEGIN {
  n_auto = 8; n_states = 16; n_rules = 32
  split("Unhurt EnemyInSight EnemyNear Reloaded Turning true false EnemyInSight", source, " ")
  split("look-around steer step fire turn-left turn-right set-unhurt clear-unhurt", prim, " ")
  split("e0 e1 e2 e3 e5 e6 e7 e1024", ev, " ")
  split("Верх Уровень1 Уровень2 Уровень3 Уровень4 Уровень5 Уровень6 Уровень7", name, " ")
  split("waits turns-left chases fires retreats circles hides aims", verb, " ")
  print "# The largest bot the limits allow, made by tests/data/make_largest_bot.sh:"
  print "# 8 automata of 16 states, 32 rules a state, 8 references a list, 8"
  print "# primitives an action, every state with an arrow to every state."
  for (a = 0; a < n_auto; a++) {
    title = a == 0 ? "Top" : "Level" a
    print ""
    printf "automaton %s \"%s\"\n", title, name[a + 1]
    for (x = 1; x <= 8; x++) printf "  input x%d = %s\n", x, source[(x + a - 1) % 8 + 1]
    for (z = 1; z <= 16; z++) {
      line = ""
      for (p = 0; p < 8; p++) line = line (p ? ", " : "") prim[(z + p * 3) % 8 + 1]
      printf "  action z%d = %s\n", z, line
    }
    for (s = 0; s < n_states; s++) {
      nests = (s == 1 && a + 1 < n_auto)
      entry = nests ? "start" : ""
      for (r = 0; r < (nests ? 7 : 8); r++) entry = entry (entry == "" ? "" : ", ") "z" ((s + r * 5) % 16 + 1)
      printf "  state %d \"%s, then %s (%s state %d)\"%s entry %s\n", s, verb[s % 8 + 1], verb[(s + 3) % 8 + 1],
             title, s, nests ? " nests Level" (a + 1) : "", entry
      for (r = 0; r < n_rules; r++) {
        # Two rules to every state; every rule names events, a guard and 8
        # references (pass among them in the nesting state).
        to = (s + r) % n_states
        events = ""
        k = r % 3 == 0 ? 8 : 1 + (r * 7 + s) % 4
        for (e = 0; e < k; e++) events = events (e ? ", " : "") ev[(r + s + e * 3) % 8 + 1]
        if (k == 8) events = "any"
        guard = ""
        for (x = 1; x <= 1 + (r + s) % 4; x++) {
          g = (int(r / 2 ^ (x - 1)) + s) % 2 ? "x" ((r + x * 3 + a) % 8 + 1) : "not x" ((r + x * 3 + a) % 8 + 1)
          guard = guard (guard == "" ? "" : " and ") g
        }
        refs = nests && r % 2 == 0 ? "pass" : ""
        n_refs = refs == "" ? 8 : 7
        for (i = 0; i < n_refs; i++) refs = refs (refs == "" ? "" : ", ") "z" ((r * 3 + s + i * 7) % 16 + 1)
        letter = r < 26 ? sprintf("%c: ", 97 + r) : ""
        # Rule 16 stays without naming a state, rule 0 names its own.
        next_state = r == 16 ? "" : " -> " to
        printf "    %son %s [%s] / %s%s\n", letter, events, guard, refs, next_state
      }
    }
  }
}'
