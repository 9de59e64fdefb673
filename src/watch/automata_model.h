#pragma once
// What the Automata window shows, kept apart from the drawing so that it can
// be checked without a screen: the states of the bot's two automata, the last
// transition each has taken and the bot's inputs, at the tick shown.
//
// The bot is the first CPU player in the registry; the game's globals hold the
// tick shown, so its states and inputs are read from it. The last transitions
// come from the timeline, which has every transition with its tick.
#include <cstdint>

#include "bot/automaton.h"

class TTimeline;

struct TTakenTransition {
  bool Taken = false;  // False until the automaton takes its first transition
  int32_t From = NoState, To = NoState, Event = 0;
  int Rule = -1;      // index in the rules of From
  uint64_t Tick = 0;  // the tick in which it was taken
  bool operator==(const TTakenTransition &) const = default;
};

struct TBotInputs {
  bool Unhurt = true;
  int32_t TurnCount = 0;
  bool EnemyInSight = false;
  bool EnemyNear = false;
  bool EnemyWasVisible = false;
  bool EnemyWasNear = false;
  bool operator==(const TBotInputs &) const = default;
};

// The bot's inputs by name, with what they mean, in the order of TBotInputs.
struct TBotInputInfo {
  const char *Name;
  const char *Meaning;
};
extern const TBotInputInfo BotInputInfo[6];

// Everything the window draws; equal pictures need no new drawing.
struct TAutomataPicture {
  bool HasAutomata = false;  // a CPU player with its automata is registered
  uint64_t Tick = 0;         // the tick shown
  int32_t MonsterState = 0;
  int32_t AttackState = 0;
  TTakenTransition Monster, Attack;  // the last transition of each up to the tick
  bool MonsterLit = false;           // that transition is still highlighted
  bool AttackLit = false;
  TBotInputs Inputs;
  bool operator==(const TAutomataPicture &) const = default;
};

// A transition stays highlighted in the tick it was taken in and the next 12:
// 13 ticks of 40 ms, just over half a second of play.
constexpr uint64_t HighlightTicks = 13;

// The picture of the game as it is now, which is tick `tick`, with the last
// transitions from the timeline (none when there is no timeline).
TAutomataPicture SampleAutomata(const TTimeline *timeline, uint64_t tick);
