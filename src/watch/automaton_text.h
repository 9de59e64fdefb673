#pragma once
// The automata's rules in words, as the pictures show them: "e5, e6, e7",
// "x1 and not x2", "z1, z2", "Attack(e)".
#include <string>
#include <vector>

#include "bot/automaton.h"

std::string EventsText(const TEventSet &events);
std::string GuardText(const TRule &rule);
std::string ActionText(TAction action);
std::string ActionsText(const TActions &actions);
// A rule as an arrow's label: "b: e0 [x1 and not x2] / z1, z2"; "every event"
// stands for a rule without events of its own and without guards.
std::string RuleLabel(const TRule &rule);
// The automaton's events, inputs and actions with their meanings, one line
// each: "e2: wounded", "x1: Unhurt", "z2: Fire".
std::vector<std::string> LegendLines(const TAutomatonRules &automaton);
// What a rule reacts to and does, in words, one line each: its events ("e5:
// enemy out of sight"), its inputs and its actions.
std::vector<std::string> RuleMeaning(const TAutomatonRules &automaton, const TRule &rule);
