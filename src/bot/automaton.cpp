#include "bot/automaton.h"

const char *EventMeaning(const TAutomatonRules &automaton, int32_t e) {
  for (const TEventMeaning &m : automaton.EventMeanings)
    if (m.Event == e) return m.Meaning;
  return nullptr;
}
