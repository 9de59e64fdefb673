#pragma once
// The Monster automaton, the bot's top level: 0 waits, 1 looks around (a full
// turn in place), 2 attacks through the nested Attack automaton, which gets
// every event first while in state 2 and event 0 on entering it. Its rules are
// the table MonsterRules.
#include <cstdint>
#include <memory>
#include <string>

#include "bot/attack.h"
#include "bot/automaton.h"

class TPlayer;

extern const TAutomatonRules MonsterRules;

class TMonstr {
 public:
  TMonstr(TPlayer *player, TPlayer *target);
  // A copy with its own Attack automaton, driving the same players.
  TMonstr(const TMonstr &other);
  TMonstr &operator=(const TMonstr &) = delete;
  void HandleEvent(int32_t e);

  void z1();  // a 64-tick look-around
  void z2();  // Unhurt := False
  void z3();  // Unhurt := True

  // What the automaton runner asks: the Monster automaton has no inputs.
  bool Input(int) const { return false; }
  void Act(TAction a, int32_t e);

  std::string Name = MonsterRules.Name;
  TPlayer *Player;
  TPlayer *Target;
  int32_t State = 0;
  std::unique_ptr<TAttack> Attack;
};
