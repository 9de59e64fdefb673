/*
 * Keeps the game's events as one list in tick order and puts its entries into words. Transition
 * and Played turn what the game reports into entries, and both pass them to Add, which also
 * indexes transitions by bot and automaton. The lookups are binary searches, so they depend on
 * entries arriving in tick order, and Truncate must cut the list and the index together. Text
 * takes names and rules from the game it is given, not from the entry.
 */
#include "watch/timeline.h"

#include <algorithm>

#include "bot/cpuplayer.h"
#include "watch/automaton_text.h"

namespace {

std::string NameAt(const TGame &game, int slot) {
  if (slot >= 0 && slot <= game.HighestSlot())
    if (const TGameObject *o = game.GameObjects[static_cast<size_t>(slot)]) return o->GetName();
  return "slot " + std::to_string(slot);
}

// Packs a slot into a byte: 0 to 254 stay as they are, while -1 or 255 and above become 255, which
// Cause reads as nobody.
uint8_t Small(int slot) { return static_cast<uint8_t>(slot >= 0 && slot < 255 ? slot : 255); }

// How many bots the game holds: with two, a transition says whose it is.
int Bots(const TGame &game) {
  int n = 0;
  game.ForEachObject([&n](TGameObject *o) { n += dynamic_cast<const TCPUPlayer *>(o) != nullptr; });
  return n;
}

std::string Lives(int32_t n) { return std::to_string(n) + (n == 1 ? " life" : " lives") + " left"; }

std::string Cause(const TGame &game, const TTimelineEntry &e) {
  // The missile is tested first because By is also set for a missile hit, where it names the
  // shooter; only without a missile does it mean the other body.
  if (e.Missile >= 0) return " by Снаряд" + std::to_string(e.Missile) + " of " + NameAt(game, e.By);
  if (e.By != 255) return " by touching " + NameAt(game, e.By) + " (bodies that touch wound both)";
  return "";
}

}  // namespace

bool Shows(unsigned kinds, const TTimelineEntry &entry) {
  switch (entry.Kind) {
    case TTimelineEntry::Transition: return (kinds & ShowTransitions) != 0;
    case TTimelineEntry::Shot:
    case TTimelineEntry::Struck:
    case TTimelineEntry::Missed: return (kinds & ShowShots) != 0;
    case TTimelineEntry::Wounded:
    case TTimelineEntry::Killed: return (kinds & ShowHits) != 0;
  }
  return false;
}

void TTimeline::Transition(const TTransition &t) {
  if (!tick_) return;
  Add({*tick_, TTimelineEntry::Transition, Small(t.Slot), static_cast<uint8_t>(t.Automaton),
       static_cast<int8_t>(t.From), static_cast<int8_t>(t.To), static_cast<int8_t>(t.Rule), t.Event});
}

void TTimeline::Played(const TPlayEvent &e) {
  if (!tick_) return;
  // Kinds not named here fall through to Killed, so a new kind of event needs its own branch.
  const auto kind = e.Kind == TPlayEvent::Shot      ? TTimelineEntry::Shot
                    : e.Kind == TPlayEvent::Wounded ? TTimelineEntry::Wounded
                    : e.Kind == TPlayEvent::Struck  ? TTimelineEntry::Struck
                    : e.Kind == TPlayEvent::Missed  ? TTimelineEntry::Missed
                                                    : TTimelineEntry::Killed;
  Add({*tick_, kind, Small(e.Slot), 0, 0, 0, 0, e.Number, e.Missile, Small(e.By)});
}

void TTimeline::Add(const TTimelineEntry &entry) {
  if (entry.Kind == TTimelineEntry::Transition) {
    // Each slot owns MaxAutomata lists in a row: automaton 1 of slot 2 has list 2 * MaxAutomata +
    // 1. The index is stored before the entry is pushed, while the size still equals its future
    // place.
    const size_t list = static_cast<size_t>(entry.Slot) * MaxAutomata + entry.Automaton;
    if (transitions_.size() <= list) transitions_.resize(list + 1);
    transitions_[list].push_back(static_cast<uint32_t>(entries_.size()));
  }
  entries_.push_back(entry);
}

void TTimeline::Truncate(uint64_t t) {
  const auto last = LastUpTo(t);
  entries_.resize(static_cast<size_t>(last + 1));
  // Keeps the lowest cut since the last TakeUnchanged: 10 entries cut to 6 and grown to 9 still
  // give 6.
  unchanged_ = std::min(unchanged_, entries_.size());
  for (auto &list : transitions_)
    while (!list.empty() && list.back() > last) list.pop_back();
}

void TTimeline::Clear() {
  entries_.clear();
  unchanged_ = 0;
  transitions_.clear();
}

// Reading resets the mark, so a second reader would miss the drops. With nothing dropped, it
// returns the present size, new entries included.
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

const TTimelineEntry *TTimeline::LastTransition(int slot, int a, uint64_t t) const {
  const size_t index = static_cast<size_t>(slot) * MaxAutomata + static_cast<size_t>(a);
  if (slot < 0 || a < 0 || index >= transitions_.size()) return nullptr;
  const std::vector<uint32_t> &list = transitions_[index];
  const auto after = std::upper_bound(list.begin(), list.end(), t,
                                      [this](uint64_t tick, uint32_t i) { return tick < entries_[i].Tick; });
  // The pointer leads into entries_, so adding or dropping entries can invalidate it.
  return after == list.begin() ? nullptr : &entries_[*(after - 1)];
}

std::string TTimeline::Text(const TGame &game, const TTimelineEntry &e) {
  switch (e.Kind) {
    case TTimelineEntry::Transition: {
      const TCPUPlayer *bot = BotAt(game, e.Slot);
      // The slot may now be empty or hold a bot with fewer automata, so this comes before Automata
      // is indexed.
      if (!bot || e.Automaton >= bot->Bot().Automata.size()) return "a transition of a bot no longer in the game";
      const TBotRules &rules = bot->Bot();
      std::string text = Bots(game) > 1 ? bot->GetName() + " " : "";
      text += std::string(rules.Automata[e.Automaton].Title) + " " + std::to_string(e.From) + " -> " +
              std::to_string(e.To) + " on e";
      text += std::to_string(e.Number);
      return text + " (" + EventMeaning(rules, e.Automaton, e.Number) + ")";
    }
    case TTimelineEntry::Shot: return NameAt(game, e.Slot) + " fired Снаряд" + std::to_string(e.Number);
    case TTimelineEntry::Wounded: return NameAt(game, e.Slot) + " was wounded" + Cause(game, e) + ", " + Lives(e.Number);
    case TTimelineEntry::Killed: return NameAt(game, e.Slot) + " was killed" + Cause(game, e) + " and placed anew";
    case TTimelineEntry::Struck:
      return NameAt(game, e.Slot) + " heard e8: its Снаряд" + std::to_string(e.Number) + " struck the enemy";
    case TTimelineEntry::Missed:
      return NameAt(game, e.Slot) + " heard e9: its Снаряд" + std::to_string(e.Number) +
             " missed (a wall, or off the arena)";
  }
  return "";
}
