#pragma once
// What the Automata window shows of one bot, kept apart from the drawing so
// that it can be checked without a screen: the state of each of its automata,
// the last transition each has taken and the bot's inputs, at the tick shown.
//
// The game holds the tick shown, so states and inputs are read from the bot
// in it. The last transitions come from the timeline, which has every
// transition with its tick.
#include <array>
#include <cstdint>

#include "bot/automaton.h"
#include "objects/game.h"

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
  bool Blocked = false;  // a wall would stop its next step
  // A bot that binds an input to EnemyLeft, EnemyRight, ClearShot or After N
  // shows these too (Perceives); InState only when it binds After N (Counts).
  bool Perceives = false;
  bool EnemyLeft = false, EnemyRight = false, ClearShot = false;
  bool Counts = false;
  int Automata = 0;
  std::array<int32_t, MaxAutomata> InState{};  // ticks each automaton has been in its state
  bool operator==(const TBotInputs &) const = default;
};

// The bot's inputs by name, with what they mean, in the order of TBotInputs.
struct TBotInputInfo {
  const char *Name;
  const char *Meaning;
};
extern const TBotInputInfo BotInputInfo[7];
// Those a bot shows when it perceives more: EnemyLeft, EnemyRight, ClearShot
// and the ticks in state (InState), in the order of TBotInputs.
extern const TBotInputInfo BotWordInputInfo[4];
// Whether some automaton of the bot binds an input to one of those words.
bool PerceivesMore(const TBotRules &bot);

struct TAutomatonLive {
  int32_t State = 0;
  TTakenTransition Last;  // up to the tick
  bool Lit = false;       // that transition is still highlighted
  bool operator==(const TAutomatonLive &) const = default;
};

// Everything the window draws of one bot; equal pictures need no new drawing.
struct TAutomataPicture {
  bool HasAutomata = false;  // a bot with automata (and an enemy) is in the slot
  uint64_t Tick = 0;         // the tick shown
  int Slot = -1;             // the bot's slot
  const TBotRules *Bot = nullptr;
  int Count = 0;  // automata
  std::array<TAutomatonLive, MaxAutomata> Automata{};
  TBotInputs Inputs;
  bool operator==(const TAutomataPicture &) const = default;
};

// A transition stays highlighted in the tick it was taken in and the next 12:
// 13 ticks of 40 ms, just over half a second of play.
constexpr uint64_t HighlightTicks = 13;

// The picture of the bot in slot of the game as it is now, which is tick
// `tick`, with the last transitions from the timeline (none without one).
TAutomataPicture SampleAutomata(const TGame &game, const TTimeline *timeline, int slot, uint64_t tick);
