#pragma once
// The rules of the bot's automata as data. HandleEvent runs them, and every
// picture of the automata (skirmo --dot, the Automata window) is drawn from
// the same tables, so a picture cannot differ from what the bot does.
//
// A state has an ordered list of rules and a list of entry actions. HandleEvent
// applies the rules of the current state one after another: a rule applies
// when the event is one of its events and its guards on the inputs x1 and x2
// hold (each input read afresh for each test); its actions run at once, and
// the next state it names replaces whatever an earlier rule chose.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

// The value of "no next state chosen".
constexpr int32_t NoState = -1;

// The events a rule reacts to: some of the events 0..31, or every event.
struct TEventSet {
  uint32_t Bits = 0;  // bit n: event n
  bool Every = false;
  constexpr bool Has(int32_t e) const { return Every || (e >= 0 && e < 32 && ((Bits >> e) & 1u) != 0); }
};
constexpr TEventSet EveryEvent{0, true};
constexpr TEventSet Events(std::initializer_list<int32_t> events) {
  TEventSet set;
  for (int32_t e : events) set.Bits |= 1u << e;
  return set;
}

// What a rule asks of one Boolean input.
enum class TGuard : uint8_t { Any, IsTrue, IsFalse };

// Output actions. z1, z2 and z3 are each automaton's own actions; the Monster
// automaton also hands its Attack automaton the event it is handling
// (PassEvent) or event 0 (StartAttack).
enum class TAction : uint8_t { None, z1, z2, z3, PassEvent, StartAttack };
// Run in order; the first None ends the list.
using TActions = std::array<TAction, 2>;

struct TRule {
  char Letter = 0;  // a..d as the Attack automaton's rules are lettered; 0: none
  TEventSet On;
  TGuard X1 = TGuard::Any;
  TGuard X2 = TGuard::Any;
  TActions Actions{};
  int32_t Next = NoState;
};

struct TStateRules {
  const char *Caption;           // what the bot does in this state
  std::span<const TRule> Rules;  // applied in this order
  TActions Entry;                // run after a transition into this state
};

struct TAutomatonRules {
  const char *Title;                    // "Monster", "Attack"
  const char *Name;                     // as in its log lines
  std::span<const TStateRules> States;  // indexed by state number
  const char *Legend;                   // what the inputs and actions are
  const char *Note;                     // how the rules are applied
};

// The rules of a state, or nullptr for a number that is no state.
inline const TStateRules *RulesOf(const TAutomatonRules &automaton, int32_t state) {
  if (state < 0 || static_cast<size_t>(state) >= automaton.States.size()) return nullptr;
  return &automaton.States[static_cast<size_t>(state)];
}

// Runs a list of actions in order.
template <typename Run>
void RunActions(const TActions &actions, Run &&run) {
  for (TAction a : actions) {
    if (a == TAction::None) break;
    run(a);
  }
}

// Applies the rules of one state to event e, in order. input(1) and input(2)
// read x1 and x2; run(action) carries out an action. Returns the next state
// chosen (NoState when none) and sets chosenRule to the index of the rule
// that chose it.
template <typename Input, typename Run>
int32_t ApplyRules(const TStateRules &state, int32_t e, Input &&input, Run &&run, int &chosenRule) {
  auto holds = [&](TGuard guard, int which) {
    return guard == TGuard::Any || input(which) == (guard == TGuard::IsTrue);
  };
  int32_t next = NoState;
  chosenRule = -1;
  for (size_t i = 0; i < state.Rules.size(); ++i) {
    const TRule &rule = state.Rules[i];
    if (!rule.On.Has(e) || !holds(rule.X1, 1) || !holds(rule.X2, 2)) continue;
    RunActions(rule.Actions, run);
    if (rule.Next != NoState) {
      next = rule.Next;
      chosenRule = static_cast<int>(i);
    }
  }
  return next;
}

// A transition an automaton has just taken: its state has changed, its entry
// actions have not run yet.
struct TTransition {
  const TAutomatonRules *Automaton;
  int32_t From, To, Event;
  int Rule;  // index, in the rules of From, of the rule that chose To
};

// Who is told of every transition; nobody by default, which costs one test.
struct TTransitionObserver {
  void (*Hook)(void *context, const TTransition &t) = nullptr;
  void *Context = nullptr;
  void Tell(const TTransition &t) const {
    if (Hook) Hook(Context, t);
  }
};

// The texts of the pictures, e.g. "e5, e6, e7", "x1 and not x2", "z1, z2",
// "Attack(e)".
std::string EventsText(const TEventSet &events);
std::string GuardText(const TRule &rule);
std::string ActionsText(const TActions &actions);
// A rule as an arrow's label: "b: e0 [x1 and not x2] / z1, z2"; "every event"
// stands for a rule without events of its own and without guards.
std::string RuleLabel(const TRule &rule);
