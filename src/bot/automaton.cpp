#include "bot/automaton.h"

#include <algorithm>
#include <vector>

namespace {
// Who watches the transitions now. The watches add and remove themselves.
std::vector<const std::function<void(const TTransition &)> *> Watchers;
}  // namespace

const char *EventMeaning(const TAutomatonRules &automaton, int32_t e) {
  for (const TEventMeaning &m : automaton.EventMeanings)
    if (m.Event == e) return m.Meaning;
  return nullptr;
}

TTransitionWatch::TTransitionWatch(std::function<void(const TTransition &)> told) : told_(std::move(told)) {
  Watchers.push_back(&told_);
}

TTransitionWatch::~TTransitionWatch() { std::erase(Watchers, &told_); }

void TellTransition(const TTransition &t) {
  for (const auto *told : Watchers) (*told)(t);
}
