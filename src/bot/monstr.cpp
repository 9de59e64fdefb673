#include "bot/monstr.h"

#include "bot/automaton_log.h"
#include "log/writelog.h"
#include "objects/player.h"

namespace {

constexpr int32_t LookAroundTicks = 64;

using enum TAction;

// The events of each state exclude one another, so at most one rule besides
// the hand-over to the Attack automaton applies to an event.
constexpr TRule State0[] = {
    {.On = Events({1}), .Next = 1},
    {.On = Events({2}), .Actions = {z2}, .Next = 1},
    {.On = Events({3}), .Next = 2},
    {.On = Events({7}), .Actions = {z3}, .Next = 0},
};
constexpr TRule State1[] = {
    {.On = Events({2}), .Actions = {z2}},
    {.On = Events({3}), .Next = 2},
    {.On = Events({4}), .Next = 0},
    {.On = Events({7}), .Actions = {z3}, .Next = 0},
};
// The Attack automaton handles every event before the rules of this state.
constexpr TRule State2[] = {
    {.On = EveryEvent, .Actions = {PassEvent}},
    {.On = Events({2}), .Actions = {z2}},
    {.On = Events({5}), .Next = 1},
    {.On = Events({6}), .Next = 0},
    {.On = Events({7}), .Actions = {z3}, .Next = 0},
};
constexpr TStateRules States[] = {
    {"waits", State0, {z3}},
    {"looks around", State1, {z1}},
    {"attacks", State2, {StartAttack}},
};

}  // namespace

const TAutomatonRules MonsterRules{
    "Monster", "\"Монстр\"", States,
    "z1: TurnCount := 64 (a full turn); z2: Unhurt := False; z3: Unhurt := True; "
    "Attack(e): the Attack automaton handles the event",
    "A rule's actions run before the transition, the entry actions after it."};

TMonstr::TMonstr(TPlayer *player, TPlayer *target)
    : Player(player), Target(target), Attack(std::make_unique<TAttack>(player, target)) {}

void TMonstr::z1() { Player->TurnCount = LookAroundTicks; }
void TMonstr::z2() { Unhurt = false; }
void TMonstr::z3() { Unhurt = true; }

void TMonstr::Run(TAction a, int32_t e) {
  switch (a) {
    case TAction::z1: z1(); break;
    case TAction::z2: z2(); break;
    case TAction::z3: z3(); break;
    case TAction::PassEvent: Attack->HandleEvent(e); break;
    case TAction::StartAttack: Attack->HandleEvent(0); break;
    case TAction::None: break;
  }
}

void TMonstr::HandleEvent(int32_t e) {
  WriteLog(StartLine(Name, State, e));
  auto run = [this, e](TAction a) { Run(a, e); };
  int32_t next = NoState;
  int rule = -1;
  if (const TStateRules *rules = RulesOf(MonsterRules, State))
    next = ApplyRules(*rules, e, [](int) { return false; }, run, rule);
  if (next != NoState && next != State) {
    WriteLog(TransitionLine(Name, State, next));
    const int32_t from = State;
    State = next;
    Observer.Tell({&MonsterRules, from, next, e, rule});
    RunActions(RulesOf(MonsterRules, State)->Entry, run);
  }
  WriteLog(FinishLine(Name, e, State));
}
