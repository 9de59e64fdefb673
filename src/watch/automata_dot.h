#pragma once
// A bot's automata as one Graphviz digraph (skirmo --dot), drawn from their
// tables: a cluster per automaton (its legend beside it), a node per state
// (its number, what the bot does in it, its entry actions, the automaton it
// nests) and an arrow per rule, from the state the rule belongs to, to the
// next state it chooses (back to its own state when it chooses none),
// labelled with the rule's events, guard and actions. What can never happen
// is grey and dashed: states never entered, rules that never apply.
#include <string>

#include "bot/automaton.h"

// The node of a state, e.g. "Monster_2".
std::string DotNodeId(const TAutomatonRules &automaton, int32_t state);
std::string AutomataDot(const TBotRules &bot);
