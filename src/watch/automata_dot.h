#pragma once
// Both automata as one Graphviz digraph (skirmo --dot), drawn from their rule
// tables: a cluster per automaton, a node per state (its number, what the bot
// does in it, its entry actions) and an arrow per rule, from the state the
// rule belongs to, to the next state it chooses (back to its own state when
// it chooses none), labelled with the rule's events, guard and actions.
#include <string>

#include "bot/automaton.h"

// The node of a state, e.g. "monster_2".
std::string DotNodeId(const TAutomatonRules &automaton, int32_t state);
std::string AutomataDot();
