#pragma once
// Everything the bot decided and everything that happened to the players, in
// the order it happened, each with its tick: every transition of both
// automata (the silent ones of the tick event included), every shot, wound
// and kill. A game of hours holds some 100,000s of entries; an entry is a few
// bytes and adding one is a store.
//
// Entries are taken only inside a tick that is played for the first time
// (between BeginTick and EndTick): a tick played again to show it once more
// adds nothing.
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bot/automaton.h"
#include "objects/player.h"

struct TTimelineEntry {
  enum TKind : uint8_t { Transition, Shot, Wounded, Killed };
  uint64_t Tick;  // the tick in which it happened, 1 for the first
  TKind Kind;
  uint8_t Slot;    // the registry slot of the player: the bot whose automaton moved, who fired, who was hit
  bool Attack;     // a transition of the Attack automaton (else the Monster's)
  int8_t From, To; // a transition's states
  int8_t Rule;     // the index of the rule that chose To in the rules of From
  int32_t Number;  // a transition's event; the missile of a shot; the lives left after a wound

  const TAutomatonRules &Automaton() const;
};

// Kinds to show: any mix of these bits.
enum TTimelineKinds : unsigned {
  ShowTransitions = 1,
  ShowShots = 2,
  ShowHits = 4,  // wounds and kills
  ShowEverything = 7,
};
bool Shows(unsigned kinds, const TTimelineEntry &entry);

class TTimeline {
 public:
  TTimeline();

  // Around a tick played for the first time; t counts from 1.
  void BeginTick(uint64_t t) { tick_ = t; }
  void EndTick() { tick_.reset(); }
  // Drops every entry of the ticks after t: the game goes on from t.
  void Truncate(uint64_t t);
  // For the one view that copies the entries: how many entries are as they
  // were at its last call (entries after them were dropped since, and new ones
  // may stand in their place).
  size_t TakeUnchanged() const;

  size_t Size() const { return entries_.size(); }
  const TTimelineEntry &operator[](size_t i) const { return entries_[i]; }
  // The index of the last entry of a tick up to t, or -1 when none: the
  // timeline's mark while tick t is shown.
  int64_t LastUpTo(uint64_t t) const;
  // The last transition of an automaton in the ticks up to t, or nullptr.
  const TTimelineEntry *LastTransition(bool attack, uint64_t t) const;

  // An entry in words: "Monster 0 -> 2 on e3 (enemy in sight)",
  // "Бот0 fired Снаряд7", "Игрок-человек was wounded, 3 lives left".
  static std::string Text(const TTimelineEntry &entry);

 private:
  void Add(TTimelineEntry entry);

  std::optional<uint64_t> tick_;
  mutable size_t unchanged_ = SIZE_MAX;
  std::vector<TTimelineEntry> entries_;
  std::vector<uint32_t> monster_, attack_;  // the transitions of each, as indices
  TTransitionWatch transitions_;
  TPlayWatch plays_;
};
