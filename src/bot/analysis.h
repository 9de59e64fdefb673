#pragma once
// What can never happen in a bot, found from its tables alone: which events
// can reach each automaton, which states can never be entered, which rules can
// never apply (or never choose their next state), and which automata are
// nested nowhere. Inputs bound to true or false are constants; every other
// input may take either value. `skirmo --check` prints it; the Automata window
// and --dot grey what it finds.
#include <cstdint>
#include <string>
#include <vector>

#include "bot/automaton.h"

// The events the CPU player raises for its top automaton (never e4).
inline constexpr int32_t RaisedEvents[] = {1, 2, 3, 5, 6, 7};

struct TRuleAnalysis {
  bool CanApply = true;
  std::string WhyNot;  // when it cannot apply: why, in words
  // It can apply, but the next state it names is always replaced by a later
  // rule: why, in words ("" when it is not so).
  std::string ChoiceReplaced;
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
