#include "bot/attack.h"

#include <cmath>

#include "bot/automaton_log.h"
#include "log/writelog.h"
#include "objects/player.h"
#include "platform/geometry.h"

bool Unhurt = true;

namespace {

using enum TGuard;
using enum TAction;
constexpr TEventSet Start = Events({0});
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
    {"unused while x2 is False", State1, {z1}},
    {"attacks unhurt", State2, {z1, z2}},
    {"attacks wounded", State3, {z1, z2}},
};

}  // namespace

const TAutomatonRules AttackRules{
    "Attack", "\"Атака\"", States,
    "x1: Unhurt; x2: always False; z1: one turn toward the target, one step forward; z2: Fire",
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

void TAttack::Run(TAction a) {
  if (a == TAction::z1) z1();
  if (a == TAction::z2) z2();
}

void TAttack::HandleEvent(int32_t e) {
  const bool logged = e != TickEvent;
  if (logged) WriteLog(StartLine(Name, State, e));
  auto run = [this](TAction a) { Run(a); };
  int32_t next = NoState;
  int rule = -1;
  if (const TStateRules *rules = RulesOf(AttackRules, State))
    next = ApplyRules(*rules, e, [this](int input) { return input == 1 ? x1() : x2(); }, run, rule);
  if (next != NoState && next != State) {
    if (logged) WriteLog(TransitionLine(Name, State, next));
    const int32_t from = State;
    State = next;
    Observer.Tell({&AttackRules, from, next, e, rule});
    RunActions(RulesOf(AttackRules, State)->Entry, run);
  }
  if (logged) WriteLog(FinishLine(Name, e, State));
}
