#pragma once
// A bot's tables compiled for the runner (TCPUPlayer::HandleEvent): for each
// automaton, state and event, the rules that listen to it, in their order;
// each rule's guard as its terms' masks; each list of actions flattened into
// the primitives it runs, with the nested automaton's pass and start among
// them. Derived from the tables alone (bot/automaton.h), it decides nothing
// of its own: the runner applies the same rules in the same order as the
// tables say, and a change to how the tables are made needs none here.
//
// Events: every event a rule set can name has a place (0..31, the tick), and
// every other event one place for the rules that take any event. Inputs are
// read through the tables' own bindings and primitives carried as the tables
// name them (TPrimitive): a new source or primitive is one more case in the
// runner's reading or doing, and nothing here.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "bot/automaton.h"

// One step of a flattened list of actions: a primitive, or the automaton
// nested in the state handling the event (pass) or event 0 (start).
struct TOp {
  enum TKind : uint8_t { Primitive, Pass, Start };
  TKind Kind = Primitive;
  TPrimitive What = TPrimitive::LookAround;  // of a primitive
};

// A run of ops: [Begin, Begin + Count) in the automaton's Ops.
struct TOpRun {
  uint32_t Begin = 0;
  uint32_t Count = 0;
};

struct TCompiledRule {
  TGuard Guard{};
  uint8_t Reads = 0;  // the inputs some term of the guard tests (bit n - 1: xn)
  TOpRun Actions{};
  int32_t Next = NoState;
  int Rule = 0;  // its index in the rules of its state
};

struct TCompiledState {
  // The place of each event (EventPlace): the rules listening to it are
  // Listening[Begin[k] .. Begin[k + 1]) of the automaton, indices of Rules.
  static constexpr int Places = 34;
  std::array<uint32_t, Places + 1> Begin{};
  TOpRun Entry{};
  int32_t Nests = -1;
};

struct TCompiledAutomaton {
  std::vector<TCompiledState> States;  // by state number
  std::vector<TCompiledRule> Rules;    // of every state
  std::vector<uint32_t> Listening;     // indices of Rules, state by state, event place by place
  std::vector<TOp> Ops;

  // The rules of state s that listen to event e, in their order.
  std::span<const uint32_t> RulesFor(int32_t s, int32_t e) const;
  std::span<const TOp> OpsOf(const TOpRun &run) const { return {Ops.data() + run.Begin, run.Count}; }
};

struct TBotDispatch {
  std::vector<TCompiledAutomaton> Automata;  // as in the bot
};

// Where event e's rules are kept: e itself for 0..31, 32 for the tick, 33
// for any other event (which only rules of every event take).
constexpr int EventPlace(int32_t e) { return e >= 0 && e < 32 ? e : e == TickEvent ? 32 : 33; }

inline std::span<const uint32_t> TCompiledAutomaton::RulesFor(int32_t s, int32_t e) const {
  const TCompiledState &state = States[static_cast<size_t>(s)];
  const int k = EventPlace(e);
  return {Listening.data() + state.Begin[static_cast<size_t>(k)],
          Listening.data() + state.Begin[static_cast<size_t>(k) + 1]};
}

std::shared_ptr<const TBotDispatch> CompileDispatch(const TBotRules &bot);
