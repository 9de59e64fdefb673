#include "watch/timeline.h"

#include <algorithm>

#include "bot/attack.h"
#include "bot/monstr.h"
#include "objects/gameobject.h"

namespace {

// The slot of an object in the registry; objects keep their slot while they
// live, and the players are made in the same slots in every game.
uint8_t SlotOf(const void *object) {
  const int high = HighestSlot();
  for (int i = 0; i <= high && i < 256; ++i)
    if (GameObjectAt(i) == object) return static_cast<uint8_t>(i);
  return 255;
}

std::string NameAt(uint8_t slot) {
  if (slot <= HighestSlot())
    if (TGameObject *o = GameObjectAt(slot)) return o->GetName();
  return "slot " + std::to_string(slot);
}

}  // namespace

const TAutomatonRules &TTimelineEntry::Automaton() const { return Attack ? AttackRules : MonsterRules; }

bool Shows(unsigned kinds, const TTimelineEntry &entry) {
  switch (entry.Kind) {
    case TTimelineEntry::Transition: return (kinds & ShowTransitions) != 0;
    case TTimelineEntry::Shot: return (kinds & ShowShots) != 0;
    case TTimelineEntry::Wounded:
    case TTimelineEntry::Killed: return (kinds & ShowHits) != 0;
  }
  return false;
}

TTimeline::TTimeline()
    : transitions_([this](const TTransition &t) {
        if (!tick_) return;
        Add({*tick_, TTimelineEntry::Transition, SlotOf(t.Player), t.Automaton == &AttackRules,
             static_cast<int8_t>(t.From), static_cast<int8_t>(t.To), static_cast<int8_t>(t.Rule), t.Event});
      }),
      plays_([this](const TPlayEvent &e) {
        if (!tick_) return;
        const auto kind = e.Kind == TPlayEvent::Shot      ? TTimelineEntry::Shot
                          : e.Kind == TPlayEvent::Wounded ? TTimelineEntry::Wounded
                                                          : TTimelineEntry::Killed;
        Add({*tick_, kind, SlotOf(e.Player), false, 0, 0, 0, e.Number});
      }) {}

void TTimeline::Add(TTimelineEntry entry) {
  if (entry.Kind == TTimelineEntry::Transition)
    (entry.Attack ? attack_ : monster_).push_back(static_cast<uint32_t>(entries_.size()));
  entries_.push_back(entry);
}

void TTimeline::Truncate(uint64_t t) {
  const auto last = LastUpTo(t);
  entries_.resize(static_cast<size_t>(last + 1));
  unchanged_ = std::min(unchanged_, entries_.size());
  for (auto *list : {&monster_, &attack_})
    while (!list->empty() && list->back() > last) list->pop_back();
}

size_t TTimeline::TakeUnchanged() const {
  const size_t unchanged = std::min(unchanged_, entries_.size());
  unchanged_ = SIZE_MAX;
  return unchanged;
}

int64_t TTimeline::LastUpTo(uint64_t t) const {
  // Entries come in the order of their ticks.
  const auto after = std::upper_bound(entries_.begin(), entries_.end(), t,
                                      [](uint64_t tick, const TTimelineEntry &e) { return tick < e.Tick; });
  return static_cast<int64_t>(after - entries_.begin()) - 1;
}

const TTimelineEntry *TTimeline::LastTransition(bool attack, uint64_t t) const {
  const std::vector<uint32_t> &list = attack ? attack_ : monster_;
  const auto after = std::upper_bound(list.begin(), list.end(), t,
                                      [this](uint64_t tick, uint32_t i) { return tick < entries_[i].Tick; });
  return after == list.begin() ? nullptr : &entries_[*(after - 1)];
}

std::string TTimeline::Text(const TTimelineEntry &e) {
  switch (e.Kind) {
    case TTimelineEntry::Transition: {
      const TAutomatonRules &rules = e.Automaton();
      std::string text = std::string(rules.Title) + " " + std::to_string(e.From) + " -> " + std::to_string(e.To);
      text += " on e";
      text += std::to_string(e.Number);
      if (const char *meaning = EventMeaning(rules, e.Number)) text += std::string(" (") + meaning + ")";
      return text;
    }
    case TTimelineEntry::Shot: return NameAt(e.Slot) + " fired Снаряд" + std::to_string(e.Number);
    case TTimelineEntry::Wounded:
      return NameAt(e.Slot) + " was wounded, " + std::to_string(e.Number) + (e.Number == 1 ? " life" : " lives") +
             " left";
    case TTimelineEntry::Killed: return NameAt(e.Slot) + " was killed and placed anew";
  }
  return "";
}
