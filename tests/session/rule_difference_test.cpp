// Which rule made two games part, from the records of the rules that ran in
// one tick of each: every way two records part is said in its own words,
// with the rule's line in the bot file as written, and a rule is the same
// only when it does the same (its next state, each action's primitives, the
// automaton its pass hands on to).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/botfile.h"
#include "game/start.h"
#include "session/rule_difference.h"

namespace {

// The bot of both games, and what the new game's bot changes in it.
const std::string Bot =
    "automaton A \"a\"\n"                   // 1
    "  action z1 = steer, step\n"           // 2
    "  state 0 \"s\" nests B\n"             // 3
    "    on e1 / z1, z1, pass -> 1\n"       // 4
    "    on e2 -> 0\n"                      // 5
    "  state 1 \"t\"\n"                     // 6
    "    on e3 -> 0\n"                      // 7
    "automaton B \"b\"\n"                   // 8
    "  state 0 \"u\"\n"                     // 9
    "    on e1\n"                           // 10
    "automaton C \"c\"\n"                   // 11
    "  state 0 \"w\"\n"                     // 12
    "    on e1\n";                          // 13

std::string Changed(const std::string &from, const std::string &to) {
  std::string text = Bot;
  if (!from.empty()) text.replace(text.find(from), from.size(), to);
  return text;
}

// A rule that ran in the bot (slot 1, Бот0, against the human player).
TRuleRun Ran(int automaton, int32_t state, int rule, int32_t event) { return {1, automaton, state, rule, event}; }

TEST(RuleDifference, EachWayTheRulesRunPartIsSaidWithTheRulesLines) {
  const TRuleRun r4 = Ran(0, 0, 0, 1), r5 = Ran(0, 0, 1, 2), r7 = Ran(0, 1, 0, 3), r10 = Ran(1, 0, 0, 1);
  const TRuleRun entry1 = Ran(0, 1, TRuleRun::Entry, 1);
  const std::string line4 = "line 4: on e1 / z1, z1, pass -> 1", line5 = "line 5: on e2 -> 0";
  struct TCase {
    const char *Name;
    std::string From, To;  // the new bot: Bot with From replaced by To
    std::vector<TRuleRun> Old, New;
    std::string Said;
  } cases[] = {
      {"the same", "", "", {r4, r5}, {r4, r5}, ""},
      {"another next state", "pass -> 1", "pass -> 0", {r4}, {r4},
       "Бот0 ran line 4: on e1 / z1, z1, pass -> 0 instead of " + line4},
      {"an action that does otherwise, said once", "z1 = steer, step", "z1 = steer", {r4}, {r4},
       "Бот0 ran " + line4 + " instead of " + line4 + " (z1 = steer instead of steer, step)"},
      {"pass to another automaton", "nests B", "nests C", {r4}, {r4}, "Бот0 ran " + line4 + " instead of " + line4},
      {"another rule after two the same", "", "", {r4, r5, r7}, {r4, r5, r10},
       "Бот0 ran line 10: on e1 instead of line 7: on e3 -> 0"},
      {"a rule once more in the new game", "", "", {r4}, {r4, r4}, "Бот0 ran " + line4 + " once more in the new game"},
      {"a rule only in the new game", "", "", {r4}, {r4, r5}, "Бот0 ran " + line5 + " only in the new game"},
      {"a rule only in the old game", "", "", {r4, r5}, {r4}, "Бот0 ran " + line5 + " only in the old game"},
      {"a rule once more in the old game", "", "", {r4, r4}, {r4}, "Бот0 ran " + line4 + " once more in the old game"},
      {"the same rules in another order", "", "", {r5, r4}, {r4, r5},
       "Бот0 ran " + line4 + " where in the old game Бот0 ran " + line5},
      {"a rule instead of a state's entry", "", "", {entry1}, {r7},
       "Бот0 ran line 7: on e3 -> 0 instead of line 6: state 1 \"t\""},
      {"the first rule only in the old game", "", "", {r4, r5}, {r5}, "Бот0 ran " + line4 + " only in the old game"},
  };
  const auto bot = ParseBot(Bot, "my.bot");
  TGame oldGame;
  StartGame(oldGame, 3, {nullptr, bot});
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TGame newGame;
    StartGame(newGame, 3, {nullptr, ParseBot(Changed(c.From, c.To), "my.bot")});
    EXPECT_EQ(RuleDifference(oldGame, c.Old, newGame, c.New), c.Said);
  }
}

}  // namespace
