/*
 * Compares bots table by table and scans their rules and inputs for what they use. Comparison
 * descends from bot to automaton, state and rule, and stops at the first difference. It goes by
 * position, so the same rules in another order count as different.
 */
#include "bot/automaton.h"

namespace {

bool SameRule(const TRule &a, const TRule &b) {
  // Guards match term by term, so "x1 or x2" differs from "x2 or x1".
  return a.Letter == b.Letter && a.On == b.On && a.Guard == b.Guard && a.Actions == b.Actions && a.Next == b.Next;
}

bool SameState(const TState &a, const TState &b) {
  if (a.Caption != b.Caption || !(a.Entry == b.Entry) || a.Nests != b.Nests || a.Rules.size() != b.Rules.size())
    return false;
  for (size_t i = 0; i < a.Rules.size(); ++i)
    if (!SameRule(a.Rules[i], b.Rules[i])) return false;
  return true;
}

}  // namespace

bool SameAutomaton(const TAutomatonRules &a, const TAutomatonRules &b) {
  if (a.Title != b.Title || a.Name != b.Name || a.Inputs != b.Inputs || a.After != b.After || !(a.Actions == b.Actions) ||
      a.States.size() != b.States.size())
    return false;
  for (size_t s = 0; s < a.States.size(); ++s)
    if (!SameState(a.States[s], b.States[s])) return false;
  return true;
}

bool NamesEvent(const TAutomatonRules &automaton, int32_t e) {
  // Every is tested first because Has is true for each event under `on any`.
  for (const TState &state : automaton.States)
    for (const TRule &rule : state.Rules)
      if (!rule.On.Every && rule.On.Has(e)) return true;
  return false;
}

bool CountsTicks(const TBotRules &bot) {
  for (const TAutomatonRules &a : bot.Automata)
    for (TSource s : a.Inputs)
      if (s == TSource::After) return true;
  return false;
}

bool SameBot(const TBotRules &a, const TBotRules &b) {
  // Must come before the loop, which indexes b by a's count.
  if (a.Automata.size() != b.Automata.size()) return false;
  for (size_t i = 0; i < a.Automata.size(); ++i)
    if (!SameAutomaton(a.Automata[i], b.Automata[i])) return false;
  return true;
}
