#pragma once
// A bot's automata in words, as the pictures show them: "e5, e6, e7",
// "x1 and not x2", "z1, z2", "Attack(e)", and what each of them means.
#include <cstdint>
#include <string>
#include <vector>

#include "bot/analysis.h"
#include "bot/automaton.h"
#include "bot/words.h"  // GuardText, TermText

std::string EventsText(const TEventSet &events);
// zN, or for the automaton nested in the state: "Attack(e)" (pass) or
// "Attack(e0)" (start).
std::string RefText(const TBotRules &bot, int32_t nested, const TRef &ref);
std::string RefsText(const TBotRules &bot, int32_t nested, const TRefs &refs);
// A rule as an arrow's label: "b: e0 [x1 and not x2] / z1, z2"; "every event"
// stands for a rule without events of its own and without guards.
std::string RuleLabel(const TBotRules &bot, int32_t nested, const TRule &rule);
// A rule as a bot file writes it: "a: on e0 [x1 and not x2] / z1 -> 2".
std::string RuleText(const TRule &rule);
// "steer, step".
std::string PrimitivesText(const TActionDef &action);
// What event e means to automaton a of the bot: "wounded", "start: on
// entering Monster's state 2 (attacks)", "tick: every tick while in
// Monster's state 2 (attacks)".
std::string EventMeaning(const TBotRules &bot, int a, int32_t e);
// "the bot's flag Unhurt: ..." for an input; "steer, step: one turn toward
// the enemy, then one step forward" for an action.
std::string InputMeaning(const TAutomatonRules &automaton, int input);
std::string ActionMeaning(const TAutomatonRules &automaton, int action);
// The automaton's events, inputs and actions with their meanings, one line
// each: "e2: wounded", "x1 = Unhurt: ...", "z2 = fire: ...".
std::vector<std::string> LegendLines(const TBotRules &bot, const TBotAnalysis &analysis, int a);
// What a rule reacts to and does, in words, one line each: its events ("e5:
// enemy out of sight"), its inputs and its actions; and why it never applies,
// when that is so.
std::vector<std::string> RuleMeaning(const TBotRules &bot, const TBotAnalysis &analysis, int a, int32_t state,
                                     size_t rule);
// How the rules are applied, in one note.
extern const char *const RulesNote;

// One thing that can never happen in a bot, as `skirmo --check` says it:
// automaton a is nested nowhere, a state is never entered, a rule never
// applies or never changes the state, a term of a guard never holds; Line is
// the line of the automaton, state or rule (0 for the built-in bot).
struct TNeverFinding {
  size_t Automaton = 0;
  int Line = 0;
  std::string Words;  // "line 7: state 1, on e5 never applies: ..."
};
// Each automaton's findings in turn: nested nowhere, then its states never
// entered, then its rules.
std::vector<TNeverFinding> NeverFindings(const TBotRules &bot, const TBotAnalysis &analysis);

// What `skirmo --check` prints for a bot without errors: each automaton, the
// events that reach it, and what can never happen in it (states never
// entered, rules that never apply or never change the state, automata nested
// nowhere), each with its line.
std::string CheckReport(const TBotRules &bot);
