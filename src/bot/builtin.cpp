#include "bot/builtin.h"

#include "bot/builtin_text.h"
#include "bot/dispatch.h"

namespace {

using enum TPrimitive;
constexpr TEventSet EndsAttack = Events({5, 6, 7});

// ---- the Monster automaton --------------------------------------------------
// The events of each state exclude one another, so at most one rule besides
// the hand-over to the Attack automaton applies to an event.
constexpr TRule Monster0[] = {
    {.On = Events({1}), .Next = 1},
    {.On = Events({2}), .Actions = {z(2)}, .Next = 1},
    {.On = Events({3}), .Next = 2},
    {.On = Events({7}), .Actions = {z(3)}, .Next = 0},
};
constexpr TRule Monster1[] = {
    {.On = Events({2}), .Actions = {z(2)}},
    {.On = Events({3}), .Next = 2},
    {.On = Events({4}), .Next = 0},
    {.On = Events({7}), .Actions = {z(3)}, .Next = 0},
};
// The Attack automaton handles every event before the rules of this state.
constexpr TRule Monster2[] = {
    {.On = EveryEvent, .Actions = {Pass}},
    {.On = Events({2}), .Actions = {z(2)}},
    {.On = Events({5}), .Next = 1},
    {.On = Events({6}), .Next = 0},
    {.On = Events({7}), .Actions = {z(3)}, .Next = 0},
};
constexpr TState MonsterStates[] = {
    {.Caption = "waits", .Rules = Monster0, .Entry = {z(3)}},
    {.Caption = "looks around", .Rules = Monster1, .Entry = {z(1)}},
    {.Caption = "attacks", .Rules = Monster2, .Entry = {Start}, .Nests = 1},
};

// ---- the Attack automaton ---------------------------------------------------
// Rule d, the last of states 1 to 3, overrides the next state that a to c
// chose for events 5, 6 and 7, after the actions of rule a have run.
constexpr TRule Attack0[] = {
    {.Letter = 'a', .On = Events({StartEvent}), .Guard = X(1) & X(2), .Next = 1},
    {.Letter = 'b', .On = Events({StartEvent}), .Guard = X(1) & X(2, false), .Next = 2},
    {.Letter = 'c', .On = Events({StartEvent}), .Guard = X(1, false), .Next = 3},
};
constexpr TRule Attack1[] = {
    {.Letter = 'a', .On = EveryEvent, .Guard = X(1) & X(2), .Actions = {z(1)}},
    {.Letter = 'b', .On = EveryEvent, .Guard = X(1) & X(2, false), .Next = 2},
    {.Letter = 'c', .On = EveryEvent, .Guard = X(1, false), .Next = 3},
    {.Letter = 'd', .On = EndsAttack, .Next = 0},
};
constexpr TRule Attack2[] = {
    {.Letter = 'a', .On = EveryEvent, .Guard = X(1) & X(2, false), .Actions = {z(1), z(2)}},
    {.Letter = 'b', .On = EveryEvent, .Guard = X(1) & X(2), .Next = 1},
    {.Letter = 'c', .On = EveryEvent, .Guard = X(1, false), .Next = 3},
    {.Letter = 'd', .On = EndsAttack, .Next = 0},
};
constexpr TRule Attack3[] = {
    {.Letter = 'a', .On = EveryEvent, .Guard = X(1, false), .Actions = {z(1), z(2)}},
    {.Letter = 'd', .On = EndsAttack, .Next = 0},
};
constexpr TState AttackStates[] = {
    {.Caption = "waits to be started", .Rules = Attack0},
    {.Caption = "needs x2", .Rules = Attack1, .Entry = {z(1)}},
    {.Caption = "attacks unhurt", .Rules = Attack2, .Entry = {z(1), z(2)}},
    {.Caption = "attacks wounded", .Rules = Attack3, .Entry = {z(1), z(2)}},
};

constexpr TAutomatonRules Automata[] = {
    {.Title = "Monster",
     .Name = "Монстр",
     .States = MonsterStates,
     .Actions = {TActionDef{}, {LookAround}, {ClearUnhurt}, {SetUnhurt}}},
    {.Title = "Attack",
     .Name = "Атака",
     .States = AttackStates,
     .Inputs = {TSource::Unbound, TSource::Unhurt, TSource::False},
     .Actions = {TActionDef{}, {Steer, Step}, {Fire}}},
};

}  // namespace

constinit const TAutomatonRules MonsterRules = Automata[0];
constinit const TAutomatonRules AttackRules = Automata[1];
constinit const TBotRules BuiltinBot{Automata, BuiltinBotText, ""};

std::shared_ptr<const TBotRules> BuiltinBotShared() {
  // No owner: the tables live as long as the program.
  return std::shared_ptr<const TBotRules>(std::shared_ptr<const TBotRules>(), &BuiltinBot);
}

const TBotDispatch &BuiltinDispatch() {
  static const std::shared_ptr<const TBotDispatch> compiled = CompileDispatch(BuiltinBot);
  return *compiled;
}
