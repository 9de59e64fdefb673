#pragma once
// Which rule made two games part: one tick played in both games with a record
// of every rule that applied in it (and of every state entered), in the order
// they ran; the first entry of one record that the other lacks is named by
// its line in its bot file and that line's text, as the writer of the bot
// wrote it. Rules are the same when they are at the same place (bot,
// automaton, state, rule), for the same event, and do the same: the same
// events, guard, actions (each action the same primitives) and next state.
#include <string>
#include <vector>

#include "objects/game.h"

// Every rule that applied while a game played, in order.
class TRulesRun : public TRuleWatcher {
 public:
  void Applied(const TRuleRun &r) override { Runs.push_back(r); }
  std::vector<TRuleRun> Runs;
};

// What ran otherwise in the new game than in the old one, each record with
// the game it was made in (after its tick: its bots name the rules):
//   "Бот0 ran line 16: on e2 instead of line 16: on e2 / z2"
//   "Бот0 ran line 10: on e3 -> 1 instead of line 13: on e3 -> 2"
//   "Бот0 ran line 21: on e5 -> 1 only in the new game" (the old game ran
//    all it ran then in the new one too)
//   "Бот0 ran line 38: state 2 "attacks unhurt" entry z1, z2 instead of line
//    38: state 2 "attacks unhurt" entry z1, z2 (z1 = steer instead of steer,
//    step)"
// A rule of a bot compiled in, which has no file, is named by its automaton,
// state and text ("Monster state 1: on e2 / z2"). "" when the same rules ran.
std::string RuleDifference(const TGame &oldGame, const std::vector<TRuleRun> &old, const TGame &newGame,
                           const std::vector<TRuleRun> &now);
