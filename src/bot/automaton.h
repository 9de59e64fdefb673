#pragma once
// The bot's automata as data, and the one runner that both of them use.
//
// An automaton is a table: per state an ordered list of rules and a list of
// entry actions. Handling an event e applies the rules of the current state
// one after another: a rule applies when e is one of its events and its
// guards on the inputs x1 and x2 hold (each input read afresh for each test);
// its actions run at once, and the next state it names replaces whatever an
// earlier rule chose. When the chosen state differs from the current one, the
// automaton changes state and then runs the new state's entry actions.
//
// The tables also say what every event, state, input and action means, so
// every picture of the automata (skirmo --dot, the Automata window) is drawn
// from the same data that the bot runs: a picture cannot differ from what the
// bot does.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "base/watchers.h"
#include "bot/automaton_log.h"
#include "log/writelog.h"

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

// What an event, an input or an action means, in words.
struct TEventMeaning {
  int32_t Event;
  const char *Meaning;
};
struct TInputMeaning {
  const char *Input;  // "x1", "x2"
  const char *Meaning;
};
struct TActionMeaning {
  TAction Action;
  const char *Meaning;
};

struct TAutomatonRules {
  const char *Title;                           // "Monster", "Attack"
  const char *Name;                            // as in its log lines
  std::span<const TStateRules> States;         // indexed by state number
  std::span<const TEventMeaning> EventMeanings;
  std::span<const TInputMeaning> InputMeanings;
  std::span<const TActionMeaning> ActionMeanings;
  const char *Note;  // how the rules are applied
};

// The rules of a state, or nullptr for a number that is no state.
inline const TStateRules *RulesOf(const TAutomatonRules &automaton, int32_t state) {
  if (state < 0 || static_cast<size_t>(state) >= automaton.States.size()) return nullptr;
  return &automaton.States[static_cast<size_t>(state)];
}
// What event e means to the automaton, or nullptr when its table does not say.
const char *EventMeaning(const TAutomatonRules &automaton, int32_t e);

// Runs a list of actions in order.
template <typename Run>
void RunActions(const TActions &actions, Run &&run) {
  for (TAction a : actions) {
    if (a == TAction::None) break;
    run(a);
  }
}

// A transition an automaton has just taken: its state has changed, its entry
// actions have not run yet.
struct TTransition {
  const TAutomatonRules *Automaton;
  const void *Player;  // the player the automaton drives
  int32_t From, To, Event;
  int Rule;  // index, in the rules of From, of the rule that chose To
};

// Watching the automata: while a TTransitionWatch lives, it is told of every
// transition of every automaton, the silent ones of the Attack automaton's
// tick event included.
using TTransitionWatch = TWatch<TTransition>;

// Handles event e on an automaton by its table. The automaton provides State,
// Name and Player, Input(1) and Input(2) for x1 and x2, and Act(action, e) for
// its actions. With logged, the start line, the transition line and the finish
// line are written (the Attack automaton's tick event writes none).
template <typename Automaton>
void RunAutomaton(Automaton &a, const TAutomatonRules &rules, int32_t e, bool logged) {
  if (logged) WriteLog(StartLine(a.Name, a.State, e));
  auto act = [&a, e](TAction action) { a.Act(action, e); };
  auto holds = [&a](TGuard guard, int input) {
    return guard == TGuard::Any || a.Input(input) == (guard == TGuard::IsTrue);
  };
  int32_t next = NoState;
  int chosen = -1;
  if (const TStateRules *state = RulesOf(rules, a.State))
    for (size_t i = 0; i < state->Rules.size(); ++i) {
      const TRule &rule = state->Rules[i];
      if (!rule.On.Has(e) || !holds(rule.X1, 1) || !holds(rule.X2, 2)) continue;
      RunActions(rule.Actions, act);
      if (rule.Next != NoState) {
        next = rule.Next;
        chosen = static_cast<int>(i);
      }
    }
  if (next != NoState && next != a.State) {
    if (logged) WriteLog(TransitionLine(a.Name, a.State, next));
    const int32_t from = a.State;
    a.State = next;
    TTransitionWatch::Tell({&rules, a.Player, from, next, e, chosen});
    RunActions(RulesOf(rules, next)->Entry, act);
  }
  if (logged) WriteLog(FinishLine(a.Name, e, a.State));
}
