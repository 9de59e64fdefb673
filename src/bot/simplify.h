#pragma once
// A bot with what can never happen taken out (`skirmo --simplify`), found by
// the analysis (bot/analysis.h) and nothing else, so that the bot plays every
// game as the one it was made from, byte for byte (its log lines and its
// trace):
//  - rules that can never apply go, and so do rules that do nothing (no
//    action, no next state); a next state that a later rule always replaces
//    is dropped;
//  - guards are reduced: a term that never holds (a constant input of the
//    other value), a test of a constant input of the value wanted, a term
//    twice or one that another term implies, and two terms that differ only
//    in one input's `not` (`x or not x`) joined into one without it; a guard
//    that always holds is no guard;
//  - a state that can never be entered loses its rules, its entry and its
//    nesting, and goes when no later state is entered (the log names states
//    by their numbers, so the numbers of the states left stay as they were);
//  - an automaton nested nowhere keeps only its first state, empty (the
//    trace shows the state of every automaton in the order of the bot);
//  - inputs no guard tests and actions nothing runs go, and the rest are
//    numbered anew, in their order.
// Done again until nothing changes: simplifying the result changes nothing.
#include "bot/automaton.h"
#include "bot/draft.h"

TBotDraft SimplifiedDraft(const TBotRules &bot);
