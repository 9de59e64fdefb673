/*
 * Describes an automaton of three states as constant tables and supplies what its action names do.
 * HandleEvent gives the tables and the object to RunAutomaton, which calls back through Act; from
 * there an action changes the player or Unhurt, or sends an event to the nested Attack automaton.
 */
#include "bot/monstr.h"

#include "bot/events.h"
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
// Being wounded only clears Unhurt here: with no next state the entry action z1 is not repeated,
// and the look-around goes on from its current count.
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
// The position in this table is the state number that .Next refers to, so inserting a state
// renumbers the ones after it.
constexpr TStateRules States[] = {
    {"waits", State0, {z3}},
    {"looks around", State1, {z1}},
    {"attacks", State2, {StartAttack}},
};

constexpr TEventMeaning EventMeanings[] = {
    {1, MonsterEvent1}, {2, MonsterEvent2}, {3, MonsterEvent3}, {4, MonsterEvent4},
    {5, MonsterEvent5}, {6, MonsterEvent6}, {7, MonsterEvent7},
};
constexpr TActionMeaning ActionMeanings[] = {
    {z1, "TurnCount := 64 (a full turn)"},
    {z2, "Unhurt := False"},
    {z3, "Unhurt := True"},
    {PassEvent, "the Attack automaton handles the event"},
    {StartAttack, "the Attack automaton starts with e0"},
};

}  // namespace

const TAutomatonRules MonsterRules{
    "Monster", "\"Монстр\"", States, EventMeanings, {}, ActionMeanings,
    "A rule's actions run before the transition, the entry actions after it."};

TMonstr::TMonstr(TPlayer *player, TPlayer *target)
    : Player(player), Target(target), Attack(std::make_unique<TAttack>(player, target)) {}

TMonstr::TMonstr(const TMonstr &other)
    : Name(other.Name),
      Player(other.Player),
      Target(other.Target),
      State(other.State),
      Attack(std::make_unique<TAttack>(*other.Attack)) {}

void TMonstr::z1() { Player->TurnCount = LookAroundTicks; }
// Unhurt is not a member, so copying a TMonstr does not carry it along.
void TMonstr::z2() { Unhurt = false; }
void TMonstr::z3() { Unhurt = true; }

// PassEvent forwards the event being handled, while StartAttack drops it and sends StartEvent
// instead.
void TMonstr::Act(TAction a, int32_t e) {
  switch (a) {
    case TAction::z1: z1(); break;
    case TAction::z2: z2(); break;
    case TAction::z3: z3(); break;
    case TAction::PassEvent: Attack->HandleEvent(e); break;
    case TAction::StartAttack: Attack->HandleEvent(StartEvent); break;
    case TAction::None: break;
  }
}

void TMonstr::HandleEvent(int32_t e) { RunAutomaton(*this, MonsterRules, e, true); }
