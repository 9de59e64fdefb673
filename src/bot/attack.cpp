#include "bot/attack.h"

#include <cmath>

#include "bot/events.h"
#include "objects/player.h"
#include "base/geometry.h"

bool Unhurt = true;

namespace {

using enum TGuard;
using enum TAction;
constexpr TEventSet Start = Events({StartEvent});
constexpr TEventSet EndsAttack = Events({5, 6, 7});

// Rule d, the last of states 1 to 3, overrides the next state that a to c
// chose for events 5, 6 and 7, after the actions of rule a have run.
constexpr TRule State0[] = {
    {.Letter = 'a', .On = Start, .X1 = IsTrue, .X2 = IsTrue, .Next = 1},
    {.Letter = 'b', .On = Start, .X1 = IsTrue, .X2 = IsFalse, .Next = 2},
    {.Letter = 'c', .On = Start, .X1 = IsFalse, .Next = 3},
};
constexpr TRule State1[] = {
    {.Letter = 'a', .On = EveryEvent, .X1 = IsTrue, .X2 = IsTrue, .Actions = {z1}},
    {.Letter = 'b', .On = EveryEvent, .X1 = IsTrue, .X2 = IsFalse, .Next = 2},
    {.Letter = 'c', .On = EveryEvent, .X1 = IsFalse, .Next = 3},
    {.Letter = 'd', .On = EndsAttack, .Next = 0},
};
constexpr TRule State2[] = {
    {.Letter = 'a', .On = EveryEvent, .X1 = IsTrue, .X2 = IsFalse, .Actions = {z1, z2}},
    {.Letter = 'b', .On = EveryEvent, .X1 = IsTrue, .X2 = IsTrue, .Next = 1},
    {.Letter = 'c', .On = EveryEvent, .X1 = IsFalse, .Next = 3},
    {.Letter = 'd', .On = EndsAttack, .Next = 0},
};
constexpr TRule State3[] = {
    {.Letter = 'a', .On = EveryEvent, .X1 = IsFalse, .Actions = {z1, z2}},
    {.Letter = 'd', .On = EndsAttack, .Next = 0},
};
constexpr TStateRules States[] = {
    {"waits to be started", State0, {}},
    {"never entered: needs x2", State1, {z1}},
    {"attacks unhurt", State2, {z1, z2}},
    {"attacks wounded", State3, {z1, z2}},
};

// The Attack automaton gets its start event, its tick event, and every event
// of the Monster automaton while that one attacks.
constexpr TEventMeaning EventMeanings[] = {
    {StartEvent, "start: the Monster automaton begins its attack"},
    {1, MonsterEvent1},
    {2, MonsterEvent2},
    {3, MonsterEvent3},
    {5, MonsterEvent5},
    {6, MonsterEvent6},
    {7, MonsterEvent7},
    {TickEvent, "tick: once every tick while the Monster automaton attacks"},
};
constexpr TInputMeaning InputMeanings[] = {
    {"x1", "Unhurt, not wounded since last killed or since the Monster automaton last waited"},
    {"x2", "always False: nothing sets it, so state 1 is never entered"},
};
constexpr TActionMeaning ActionMeanings[] = {
    {z1, "one turn toward the target, one step forward"},
    {z2, "Fire"},
};

}  // namespace

const TAutomatonRules AttackRules{
    "Attack", "\"Атака\"", States, EventMeanings, InputMeanings, ActionMeanings,
    "Rules apply in order a, b, c, d; a later next state replaces an earlier one. "
    "The tick event e1024 writes no log lines."};

TAttack::TAttack(TPlayer *player, TPlayer *target) : Player(player), Target(target) {}

bool TAttack::x1() const { return Unhurt; }
bool TAttack::x2() const { return false; }

void TAttack::z1() {
  // The heading as a plain number in (-pi, pi]; heading 32 (due left) is +pi.
  long double heading = HeadingAngle(Player->Direction);
  if (Player->Direction >= 32) heading = 2 * Pi + heading;
  const double h = static_cast<double>(heading);
  const long double bearing = std::atan2(static_cast<long double>(Target->Y) - Player->Y,
                                         static_cast<long double>(Target->X) - Player->X);
  // Compared without wrapping: across due left the player turns the long way.
  if (bearing < h) {
    Player->TurnLeft();
    TurnedLeft = true;
  } else {
    Player->TurnRight();
    TurnedLeft = false;
  }
  Player->MoveForward();
}

void TAttack::z2() { Player->Fire(); }

void TAttack::Act(TAction a, int32_t) {
  if (a == TAction::z1) z1();
  if (a == TAction::z2) z2();
}

void TAttack::HandleEvent(int32_t e) { RunAutomaton(*this, AttackRules, e, e != TickEvent); }
