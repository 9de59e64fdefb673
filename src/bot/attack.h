#pragma once
// The Attack automaton, nested in the Monster automaton's attack state: it
// turns its player one direction step toward the target, steps it forward and
// fires. States 0 (waiting to be started) to 3; inputs x1 (Unhurt) and x2
// (always False); outputs z1 (steer and step) and z2 (fire). Its rules are the
// table AttackRules. The tick event 1024 is handled like any other but writes
// no log line.
#include <cstdint>
#include <string>

#include "bot/automaton.h"

class TPlayer;

// True while the bot has not been wounded since it was last killed or last
// returned to waiting. Written only by the Monster automaton.
extern bool Unhurt;

constexpr int32_t StartEvent = 0;
constexpr int32_t TickEvent = 1024;

extern const TAutomatonRules AttackRules;

class TAttack {
 public:
  TAttack(TPlayer *player, TPlayer *target);
  void HandleEvent(int32_t e);

  bool x1() const;
  bool x2() const;
  void z1();
  void z2();

  // What the automaton runner asks: input 1 or 2, and an action to run.
  bool Input(int which) const { return which == 1 ? x1() : x2(); }
  void Act(TAction a, int32_t e);

  int32_t State = 0;
  std::string Name = AttackRules.Name;
  TPlayer *Player;
  TPlayer *Target;
  bool TurnedLeft = false;
};
