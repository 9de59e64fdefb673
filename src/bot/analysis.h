#pragma once
// What can never happen in a bot, found from its tables alone: which events
// can reach each automaton, which states can never be entered, which rules can
// never apply (or never choose their next state), and which automata are
// nested nowhere. Inputs bound to true or false are constants; every other
// input may take either value. `skirmo --check` prints it; the Automata window
// and --dot grey what it finds.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bot/automaton.h"

// The events the top automaton of the bot gets, in order: those the CPU
// player raises (bot/words.h), and e0 (at the start), e8 and e9 (what became
// of its missiles) and e1024 (every tick) when its rules name them.
std::set<int32_t> TopEvents(const TBotRules &bot);

struct TRuleAnalysis {
  bool CanApply = true;
  std::string WhyNot;  // when it cannot apply: why, in words
  // It can apply, but the next state it names is always replaced by a later
  // rule: why, in words ("" when it is not so).
  std::string ChoiceReplaced;
  // It can apply, but these terms of its guard never hold, each in words
  // ("'x1 and x2' never holds: x2 is always false").
  std::vector<std::string> DeadTerms;
};

struct TStateAnalysis {
  bool Reachable = true;
  std::vector<TRuleAnalysis> Rules;
};

struct TAutomatonAnalysis {
  std::vector<int32_t> Events;  // the events that can reach it, in order
  bool Nested = true;           // the top one, or nested in some state
  int Parent = -1, ParentState = -1;  // where it is nested
  std::vector<TStateAnalysis> States;
};

struct TBotAnalysis {
  std::vector<TAutomatonAnalysis> Automata;
};

TBotAnalysis AnalyzeBot(const TBotRules &bot);

// An input that always has the same value: true or false, or -1 when it may
// take either.
int ConstantInput(const TAutomatonRules &automaton, int input);

// How much work one event can make: every event an automaton handles is one
// pass over the rules of its state (at most MaxRules), and `pass` and `start`
// make the nested automaton handle one more, so an event handed to an
// automaton may make many handled in all. The nesting has no cycle, so the
// most is finite; a bot loads only when, for every event the bot hands an
// automaton of its own accord (each event of the top automaton, and the tick
// the automaton nested in the top one's state gets), it is at most this.
constexpr uint64_t MaxHandledPerEvent = 1000;

// What one event makes a bot write and do: the lines of the log (three for
// each event handled: its start, its transition, its finish; and one for each
// `step`, which a wall may block, writing its line) and the primitives its
// rules' actions and its states' entries run. A bot loads only when, for
// every event it hands an automaton of its own accord, each is at most its
// bound. The event bound alone let a bot write two million lines for one
// event (993 events handled, each with 32 rules of 8 actions of 8 steps) and
// a tick of it take seconds. The bounds stand just above the largest bot the
// tests keep at every other limit (tests/data/largest.bot: 43,351 lines and
// 340,688 primitives for its worst event, counted as if every rule applied),
// so that no bot the reader's other limits let be written as large is
// refused: a tick (at most some five events of the bot's own) then writes at
// most some 250,000 lines and runs 2 million primitives, which takes well
// under a second.
constexpr uint64_t MaxLinesPerEvent = 50000;
constexpr uint64_t MaxPrimitivesPerEvent = 400000;

struct TBotWork {
  // The most events handled in all (the first included) for one event the
  // bot hands its top automaton.
  uint64_t PerEvent = 0;
  // For a tick of the bot's own: the tick event to its top automaton (when
  // that names it) and to the one nested in its state, and the two events
  // its sensors may raise (each shot at it, wound and kill adds an event).
  uint64_t PerTick = 0;
  // When some event may make more than MaxHandledPerEvent handled: the line
  // of the rule, or of the state whose entry, that makes it so (0 in the
  // built-in bot), and why in words; else 0 and "".
  int Line = 0;
  std::string TooMuch;
  // The most lines and primitives (MaxLinesPerEvent, MaxPrimitivesPerEvent)
  // for one event the bot hands an automaton of its own accord.
  uint64_t Lines = 0, Primitives = 0;
};

// The most work the tables allow, and what exceeds the bound, if anything.
TBotWork BotWork(const TBotRules &bot);
