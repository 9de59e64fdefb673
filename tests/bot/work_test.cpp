// The bound on the work of one event: the most events a bot's automata may
// handle for one event, counted from the tables, is what the runner does at
// worst; a bot whose count goes past the bound (the fan-out of `pass, pass,
// ...` over nested automata, within every other limit) is refused where it is
// loaded, naming the rule that makes it so; every shipped bot stays far
// under it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "bot/cpuplayer.h"
#include "duel_fixture.h"

namespace {

// Automata L0 (the top one) to L{levels - 1}, each nesting the next in its
// only state, each state with `rules` rules "on any / pass, pass, ..." of
// `passes` references; the last automaton has one rule without references.
std::string FanOut(int levels, int rules, int passes) {
  std::string text;
  for (int level = 0; level < levels; ++level) {
    text += "automaton L" + std::to_string(level) + " \"Уровень\"\n";
    const bool last = level == levels - 1;
    text += "  state 0 \"s\"" + (last ? std::string() : " nests L" + std::to_string(level + 1)) + "\n";
    if (last) {
      text += "    on any\n";
      continue;
    }
    std::string refs;
    for (int p = 0; p < passes; ++p) refs += (p ? ", " : "") + std::string("pass");
    for (int r = 0; r < rules; ++r) text += "    on any / " + refs + "\n";
  }
  return text;
}

// The line of the first rule of automaton L{level} in FanOut(levels, rules, ...).
int FirstRuleLine(int level, int rules) { return level * (rules + 2) + 3; }

TEST(BotWork, TheCountIsWhatTheRunnerDoesAtWorst) {
  // L2 handles 1, L1 1 + 2 * 3 * 1 = 7, L0 1 + 2 * 3 * 7 = 43.
  const auto bot = ParseBot(FanOut(3, 2, 3), "fan.bot");
  const TBotWork work = BotWork(*bot);
  EXPECT_EQ(work.PerEvent, 43u);
  // The tick to L1 (7) and the sensors' e3 or e5 and e1 (43 each).
  EXPECT_EQ(work.PerTick, 7u + 43u + 43u);
  EXPECT_EQ(work.TooMuch, "");

}

class BotWorkPlayed : public TDuelTest {};

// Every event handled writes its start line: one event makes 43.
TEST_F(BotWorkPlayed, OneEventMakesAsManyHandledAsCounted) {
  delete bot;
  bot = new TCPUPlayer(game, ParseBot(FanOut(3, 2, 3), "fan.bot"));
  Apart();
  size_t starts = 0;
  for (const std::string &line : During([&] { bot->OnEnemyFired(); }))
    starts += line.find(" запущен в состоянии ") != std::string::npos;
  EXPECT_EQ(starts, 43u);
}

TEST(BotWork, EntriesAndTheEventsOfEachRuleCount) {
  // e1 takes Top from 0 to 1, whose entry passes e1 twice and starts Inner
  // once: 1 + (1 + 1 + 1) for the rule and the entry; Inner handles e1 with
  // one rule passing nothing. e2 applies only to the second rule: 1.
  const auto bot = ParseBot(
      "automaton Top \"Верх\"\n"
      "  state 0 \"s\" nests Inner\n"
      "    on e1 / pass -> 1\n"
      "    on e2\n"
      "  state 1 \"t\" nests Inner2 entry pass, pass, start\n"
      "automaton Inner \"Внутри\"\n"
      "  state 0 \"u\"\n"
      "automaton Inner2 \"Внутри2\"\n"
      "  state 0 \"v\"\n",
      "entry.bot");
  const TBotWork work = BotWork(*bot);
  EXPECT_EQ(work.PerEvent, 5u) << "e1: Top, Inner by the rule, Inner2 three times by the entry";
}

// A rule that loops into its own state takes no transition: the state's
// entry does not run, and its passes count for nothing.
TEST(BotWork, ASelfLoopRunsNoEntry) {
  const auto bot = ParseBot(
      "automaton Top \"Верх\"\n"
      "  state 0 \"s\" nests Inner entry pass, pass, pass, pass, pass, pass, pass, pass\n"
      "    on e1 -> 0\n"
      "automaton Inner \"Внутри\"\n"
      "  state 0 \"u\"\n",
      "loop.bot");
  EXPECT_EQ(BotWork(*bot).PerEvent, 1u) << "e1: Top alone";
}

TEST(BotWork, AFanOutPastTheBoundIsRefusedAtTheRuleThatMakesIt) {
  // 32 rules of 8 passes over seven automata: within every other limit, and
  // 256 times more work at each level (about 256^6 handled for one event).
  const std::string text = FanOut(7, 32, 8);
  // L6 handles 1, L5 1 + 256 = 257, L4 1 + 256 * 257 = 65793: the first rule
  // of L4 alone takes it past the bound.
  const std::string error =
      "fan.bot:" + std::to_string(FirstRuleLine(4, 32)) +
      ": too much work: for one e1, automaton L4 in state 0 may handle up to 65793 events in all, more than the "
      "1000 a bot may handle for one event (this rule hands the event on 8 times to L5, which may handle up to 257 "
      "for one)";
  try {
    ParseBot(text, "fan.bot");
    ADD_FAILURE() << "accepted";
  } catch (const EBotError &e) {
    EXPECT_EQ(std::string(e.what()), error);
  }
  const TBotCheck check = CheckBot(text, "fan.bot");
  EXPECT_EQ(check.Texts(), (std::vector<std::string>{error})) << "--check says the same";
  EXPECT_EQ(check.Bot, nullptr);

  // Four levels are refused as well; two are within the bound.
  EXPECT_THROW(ParseBot(FanOut(4, 32, 8), "fan.bot"), EBotError);
  EXPECT_EQ(BotWork(*ParseBot(FanOut(2, 32, 8), "fan.bot")).PerEvent, 257u);
  // The fuzzers' corpus holds a smaller fan-out, refused the same way.
  EXPECT_THROW(LoadBot(SKIRMO_DATA_DIR "/../tests/fuzz/bot_corpus/fanout.bot"), EBotError);
}

TEST(BotWork, AnEntryThatTakesTheCountPastTheBoundIsNamedByItsState) {
  // Mid and Mid2 pass each event 8 times to their leaf from each of 8 rules:
  // 65 for one event. Top's rule passes 8 times to Mid (1 + 520 so far) and
  // the entry of state 1, which the rule chooses, 8 times to Mid2: 1041.
  std::string mid;
  for (int r = 0; r < 8; ++r) mid += "    on any / pass, pass, pass, pass, pass, pass, pass, pass\n";
  const std::string text =
      "automaton Top \"Верх\"\n"
      "  state 0 \"s\" nests Mid\n"
      "    on e1 / pass, pass, pass, pass, pass, pass, pass, pass -> 1\n"
      "  state 1 \"t\" nests Mid2 entry pass, pass, pass, pass, pass, pass, pass, pass\n"
      "automaton Mid \"Середина\"\n"
      "  state 0 \"u\" nests Leaf\n" +
      mid +
      "automaton Mid2 \"Середина2\"\n"
      "  state 0 \"u\" nests Leaf2\n" +
      mid +
      "automaton Leaf \"Лист\"\n"
      "  state 0 \"v\"\n"
      "automaton Leaf2 \"Лист2\"\n"
      "  state 0 \"v\"\n";
  try {
    ParseBot(text, "entry.bot");
    ADD_FAILURE() << "accepted";
  } catch (const EBotError &e) {
    EXPECT_EQ(std::string(e.what()),
              "entry.bot:4: too much work: for one e1, automaton Top in state 0 may handle up to 1041 events in all, "
              "more than the 1000 a bot may handle for one event (the entry of state 1, chosen at line 3, hands the "
              "event on 8 times to Mid2, which may handle up to 65 for one)");
  }
}

TEST(BotWork, EveryShippedBotAndTheBuiltInOneStayFarUnderTheBound) {
  const TBotWork builtin = BotWork(BuiltinBot);
  EXPECT_EQ(builtin.PerEvent, 2u) << "Monster, and Attack by 'pass' or 'start'";
  EXPECT_EQ(builtin.PerTick, 5u) << "Attack's tick, e3 or e5 (2), e1 (2)";
  int bots = 0;
  for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::path(SKIRMO_DATA_DIR) / "bots")) {
    if (entry.path().extension() != ".bot") continue;
    SCOPED_TRACE(entry.path().string());
    const TBotWork work = BotWork(*LoadBot(entry.path().string()));
    EXPECT_LE(work.PerEvent, 10u);
    EXPECT_LE(work.PerTick, 40u);
    ++bots;
  }
  EXPECT_GE(bots, 6);
}

}  // namespace
