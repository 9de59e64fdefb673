#pragma once
// Everything the bots decided and everything that happened to the players, in
// the order it happened, each with its tick: every transition of every
// automaton (the silent ones of the tick event included), every shot, wound
// and kill with what caused it. A game of hours holds some 100,000s of
// entries; an entry is a few bytes and adding one is a store.
//
// The timeline watches a game (TGameWatcher) and takes entries only inside a
// tick that is played for the first time (between BeginTick and EndTick): a
// tick played again to show it once more adds nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objects/game.h"

struct TTimelineEntry {
  // Struck, Missed: the bot in Slot heard e8 or e9 of its missile Number.
  enum TKind : uint8_t { Transition, Shot, Wounded, Killed, Struck, Missed };
  uint64_t Tick;   // the tick in which it happened, 1 for the first
  TKind Kind;
  uint8_t Slot;       // the player: the bot whose automaton moved, who fired, who was hit
  uint8_t Automaton;  // a transition's automaton, by its index in the bot
  int8_t From, To;    // a transition's states
  int8_t Rule;        // the index of the rule that chose To in the rules of From
  int32_t Number;     // a transition's event; the missile of a shot, e8, e9; the lives left after a wound
  // Wounded, Killed: the missile that hit (-1: the bodies touched), and the
  // slot of its shooter or of the other body.
  int32_t Missile = -1;
  uint8_t By = 255;
};

// Kinds to show: any mix of these bits.
enum TTimelineKinds : unsigned {
  ShowTransitions = 1,
  ShowShots = 2,  // and what a bot heard of its missiles (e8, e9)
  ShowHits = 4,  // wounds and kills
  ShowEverything = 7,
};
bool Shows(unsigned kinds, const TTimelineEntry &entry);

class TTimeline : public TGameWatcher {
 public:
  // Around a tick played for the first time; t counts from 1 (0: the start
  // of the game, where bots whose top automaton names e0 handle it).
  void BeginTick(uint64_t t) override { tick_ = t; }
  void EndTick() override { tick_.reset(); }
  // Drops every entry of the ticks after t: the game goes on from t.
  void Truncate(uint64_t t);
  // Drops every entry, those of the start (tick 0) too.
  void Clear();
  // For the one view that copies the entries: how many entries are as they
  // were at its last call (entries after them were dropped since, and new ones
  // may stand in their place).
  size_t TakeUnchanged() const;

  size_t Size() const { return entries_.size(); }
  const TTimelineEntry &operator[](size_t i) const { return entries_[i]; }
  // The index of the last entry of a tick up to t, or -1 when none: the
  // timeline's mark while tick t is shown.
  int64_t LastUpTo(uint64_t t) const;
  // The last transition of automaton a of the bot in slot, in the ticks up to
  // t, or nullptr.
  const TTimelineEntry *LastTransition(int slot, int a, uint64_t t) const;

  // An entry in words, with the names of the game shown: "Monster 0 -> 2 on
  // e3 (enemy in sight)", "Бот0 fired Снаряд7", "Игрок-человек was wounded by
  // Снаряд7 of Бот0, 3 lives left". With two bots a transition begins with
  // the bot's name.
  static std::string Text(const TGame &game, const TTimelineEntry &entry);

  void Played(const TPlayEvent &e) override;
  void Transition(const TTransition &t) override;

 private:
  void Add(const TTimelineEntry &entry);

  std::optional<uint64_t> tick_;
  mutable size_t unchanged_ = SIZE_MAX;
  std::vector<TTimelineEntry> entries_;
  // The transitions of each automaton of each bot, as indices of entries_,
  // by slot * MaxAutomata + automaton.
  std::vector<std::vector<uint32_t>> transitions_;
};
