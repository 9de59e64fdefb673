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
  // compiled tables), and why in words; else 0 and "".
  int Line = 0;
  std::string TooMuch;
};

// The most work the tables allow, and what exceeds the bound, if anything.
TBotWork BotWork(const TBotRules &bot);
