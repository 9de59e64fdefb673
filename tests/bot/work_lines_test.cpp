// The bounds on what one event makes a bot write and do: the lines of the
// log (three for each event handled, one for each step) and the primitives
// its actions run, counted from the tables as if every rule applied. A bot
// at a bound loads; one line or primitive more and it is refused where it is
// loaded, with the line of the rule that takes it past and why; the shipped
// bots and the largest bot of the tests stay within.
#include <gtest/gtest.h>

#include <string>

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "bot/builtin.h"

namespace {

// "z1, z1, ..." n times.
std::string Refs(const std::string &ref, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + ref;
  return out;
}

// A top automaton whose only state nests B: `passes` references `pass` in
// rules of eight (e1 only), then `own` rules of eight refs of z1 (each ref
// `perRef` primitives `what`) and one rule with a ref of `last` of them.
// B: `rules` rules of eight refs of z1 (eight `what`), and one rule of
// `tail` refs of z1. Every rule listens to e1 alone.
std::string Bot(const std::string &what, int passes, int own, int last, int rules, int tail) {
  const std::string eight = Refs(what, 8);
  std::string text = "automaton A \"А\"\n  action z1 = " + eight + "\n";
  if (last > 0) text += "  action z2 = " + Refs(what, last) + "\n";
  text += "  state 0 \"s\" nests B\n";
  for (int left = passes; left > 0; left -= 8) text += "    on e1 / " + Refs("pass", std::min(left, 8)) + "\n";
  for (int r = 0; r < own; ++r) text += "    on e1 / " + Refs("z1", 8) + "\n";
  if (last > 0) text += "    on e1 / z2\n";
  text += "automaton B \"Б\"\n  action z1 = " + eight + "\n  state 0 \"s\"\n";
  for (int r = 0; r < rules; ++r) text += "    on e1 / " + Refs("z1", 8) + "\n";
  if (tail > 0) text += "    on e1 / " + Refs("z1", tail) + "\n";
  return text;
}

// The line of the last rule of A.
int LastRuleOfA(int passes, int own, int last) { return 3 + (passes + 7) / 8 + own + (last > 0 ? 2 : 0); }

TEST(BotWorkBounds, ABotAtTheLineBoundLoadsAndOneStepMoreIsRefused) {
  // B for e1: 3 lines and 31 rules of 64 steps: 1987. A: 3, 25 passes to B
  // (49,675), 5 rules of 64 steps (320) and one of `last` steps.
  const auto at = ParseBot(Bot("step", 25, 5, 2, 31, 0), "lines.bot");
  const TBotWork work = BotWork(*at);
  EXPECT_EQ(work.Lines, MaxLinesPerEvent);
  EXPECT_EQ(work.Lines, 3u + 25 * 1987 + 5 * 64 + 2);
  EXPECT_EQ(work.PerEvent, 26u);
  EXPECT_EQ(work.TooMuch, "");
  const std::string over = Bot("step", 25, 5, 3, 31, 0);
  try {
    ParseBot(over, "lines.bot");
    FAIL() << "a bot one line over the bound loaded";
  } catch (const EBotError &e) {
    EXPECT_EQ(std::string(e.what()),
              "lines.bot:" + std::to_string(LastRuleOfA(25, 5, 3)) +
                  ": too much work: for one e1, automaton A in state 0 may write up to 50001 lines of the log in all "
                  "(three for each event handled, one for each step a wall blocks), more than the 50000 a bot may "
                  "write for one event (this rule takes it past)");
  }
}

TEST(BotWorkBounds, ABotAtThePrimitiveBoundLoadsAndOneMoreIsRefused) {
  // B for e1: 31 rules of 64 look-arounds and one of 2 refs (16): 2000. A:
  // 200 passes to B: 400,000, writing 3 + 200 * 3 lines.
  const auto at = ParseBot(Bot("look-around", 200, 0, 0, 31, 2), "prims.bot");
  const TBotWork work = BotWork(*at);
  EXPECT_EQ(work.Primitives, MaxPrimitivesPerEvent);
  EXPECT_EQ(work.Lines, 603u);
  EXPECT_EQ(work.TooMuch, "");
  try {
    ParseBot(Bot("look-around", 200, 0, 1, 31, 2), "prims.bot");
    FAIL() << "a bot one primitive over the bound loaded";
  } catch (const EBotError &e) {
    EXPECT_EQ(std::string(e.what()),
              "prims.bot:" + std::to_string(LastRuleOfA(200, 0, 1)) +
                  ": too much work: for one e1, automaton A in state 0 may run up to 400001 primitives in all, more "
                  "than the 400000 a bot may run for one event (this rule takes it past)");
  }
  // Far past it: the rule at which the count first goes past is named (the
  // 25th rule of passes: 25 * 8 * 2008 = 401,600).
  try {
    ParseBot(Bot("look-around", 256, 0, 0, 31, 3), "prims.bot");
    FAIL();
  } catch (const EBotError &e) {
    EXPECT_EQ(std::string(e.what()),
              "prims.bot:28: too much work: for one e1, automaton A in state 0 may run up to 514048 primitives in "
              "all, more than the 400000 a bot may run for one event (this rule takes it past)");
  }
}

TEST(BotWorkBounds, TheFloodOfTheReportIsRefusedAndEveryKnownBotLoads) {
  // 257 events handled, each with 32 rules of 8 refs of 8 steps: some half
  // a million lines for one event, under the event bound.
  std::string flood = "automaton A \"А\"\n  state 0 \"s\" nests B\n";
  for (int r = 0; r < 31; ++r) flood += "    on e1 / " + Refs("pass", 8) + "\n";
  flood += "    on e1 / " + Refs("pass", 8) + "\n";
  flood += "automaton B \"Б\"\n  action z1 = " + Refs("step", 8) + "\n  state 0 \"s\"\n";
  for (int r = 0; r < 32; ++r) flood += "    on e1 / " + Refs("z1", 8) + "\n";
  EXPECT_THROW(ParseBot(flood, "flood.bot"), EBotError);
  const TBotWork builtin = BotWork(*BuiltinBotShared());
  EXPECT_LT(builtin.Lines, 100u);
  EXPECT_LT(builtin.Primitives, 100u);
  const TBotWork largest = BotWork(*LoadBot(SKIRMO_DATA_DIR "/../tests/data/largest.bot"));
  EXPECT_EQ(largest.TooMuch, "");
  EXPECT_GT(largest.Lines, MaxLinesPerEvent * 8 / 10) << "the bound stands just above the largest bot";
  EXPECT_GT(largest.Primitives, MaxPrimitivesPerEvent * 8 / 10);
}

}  // namespace
