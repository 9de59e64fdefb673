// Simplifying a bot: many random bots (children of children of the shipped
// bots) and the shipped bots themselves play every game of a corpus byte for
// byte as their simplified bots do (the log and the trace); nothing that can
// apply is taken out; the simplified bot reads back as itself and simplifying
// it again changes nothing; the guards reduce as the cases say.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "bot/analysis.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "bot/draft.h"
#include "bot/simplify.h"
#include "evolve/mutate.h"
#include "replay/headless.h"
#include "replay/trace.h"
#include "world/keys.h"

namespace {

namespace fs = std::filesystem;

class TMessages : public TLogSink {
 public:
  void WriteLog(const std::string &message) override { Text += message + "\n"; }
  std::string Text;
};

std::vector<std::shared_ptr<const TBotRules>> Shipped() {
  // data/bots/builtin.bot is the built-in bot, read with its lines.
  std::vector<std::shared_ptr<const TBotRules>> bots;
  std::vector<fs::path> files;
  for (const auto &e : fs::directory_iterator(SKIRMO_DATA_DIR "/bots")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path &f : files) bots.push_back(LoadBot(f.string()));
  // The evolved bot that the workbench manual shows.
  bots.push_back(LoadBot(SKIRMO_DATA_DIR "/../bench/evolved.bot"));
  return bots;
}

class Simplify : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skirmo-simplify-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The log and the trace of a game of the script with the lineup.
  std::string Game(const TScript &script, const TLineup &lineup) {
    TMessages log;
    const std::string path = dir_ + "/t.csv";
    TTraceWriter trace(path);
    std::ostringstream errors;
    RunHeadless(script, &log, &trace, lineup, &errors);
    EXPECT_EQ(trace.Close(), "");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return log.Text + "--- errors\n" + errors.str() + "--- trace\n" + bytes.str();
  }

  // The corpus: the bot against the built-in bot in both slots, and against
  // a human whose keys fire and walk, on seeds of their own.
  std::vector<std::string> Corpus(const std::shared_ptr<const TBotRules> &bot, uint32_t seed) {
    std::vector<std::string> games;
    TScript keys;
    keys.Seed = seed;
    const unsigned pattern[] = {KeyUp | KeyFire, KeyLeft | KeyFire, 0, KeyRight | KeyUp, KeyFire, 0};
    for (int i = 0; i < 24; ++i) keys.Runs.push_back({static_cast<uint64_t>(5 + i % 17), pattern[i % 6]});
    games.push_back(Game(keys, {nullptr, bot}));
    TScript quiet;
    quiet.Seed = seed + 1;
    quiet.Runs.push_back({400, 0});
    games.push_back(Game(quiet, {bot, BuiltinBotShared()}));
    quiet.Seed = seed + 2;
    games.push_back(Game(quiet, {BuiltinBotShared(), bot}));
    return games;
  }

  std::string dir_;
};

// Every rule of the bot that can apply and does something (runs an action,
// or chooses a next state that no later rule always replaces) is in the
// simplified draft: the rule of the same line, with the same primitives in
// the same order and the same next state.
void ExpectKept(const TBotRules &bot, const TBotDraft &simple, const std::string &what) {
  const TBotAnalysis analysis = AnalyzeBot(bot);
  for (size_t a = 0; a < bot.Automata.size(); ++a)
    for (size_t s = 0; s < bot.Automata[a].States.size(); ++s)
      for (size_t i = 0; i < bot.Automata[a].States[s].Rules.size(); ++i) {
        const TRule &rule = bot.Automata[a].States[s].Rules[i];
        const TRuleAnalysis &r = analysis.Automata[a].States[s].Rules[i];
        const bool chooses = rule.Next != NoState && r.ChoiceReplaced.empty();
        if (!r.CanApply || (rule.Actions.empty() && !chooses)) continue;
        ASSERT_LT(s, simple.Automata[a].States.size()) << what;
        const auto &rules = simple.Automata[a].States[s].Rules;
        const auto kept = std::find_if(rules.begin(), rules.end(), [&](const TDraftRule &d) { return d.Line == rule.Line; });
        ASSERT_NE(kept, rules.end()) << what << ": the rule of line " << rule.Line << " was taken out";
        EXPECT_EQ(kept->Next, chooses ? rule.Next : NoState) << what << " line " << rule.Line;
        ASSERT_EQ(kept->Actions.Count, rule.Actions.Count) << what << " line " << rule.Line;
        for (int k = 0; k < rule.Actions.Count; ++k) {
          const TRef was = rule.Actions.Items[static_cast<size_t>(k)], is = kept->Actions.Items[static_cast<size_t>(k)];
          EXPECT_EQ(was.Kind, is.Kind) << what << " line " << rule.Line;
          if (was.Kind == TRef::Action) {
            EXPECT_EQ(bot.Automata[a].Actions[was.Number], simple.Automata[a].Actions[is.Number])
                << what << " line " << rule.Line;
          }
        }
      }
}

void ExpectSameGames(Simplify &, const std::vector<std::string> &a, const std::vector<std::string> &b,
                     const std::string &what) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t g = 0; g < a.size(); ++g) EXPECT_TRUE(a[g] == b[g]) << what << ": game " << g << " differs";
}

TEST_F(Simplify, ShippedAndRandomBotsPlayTheirGamesByteForByteAsTheirSimplifiedBots) {
  std::vector<std::shared_ptr<const TBotRules>> bots = Shipped();
  TRandom random(36);
  const size_t shipped = bots.size();
  for (size_t p = 0; p < shipped; ++p) {
    std::shared_ptr<const TBotRules> bot = bots[p];
    for (int depth = 0; depth < 12; ++depth) {
      bot = ChildOf(*bot, random).Bot;
      bots.push_back(bot);
    }
  }
  int shorter = 0;
  for (size_t i = 0; i < bots.size(); ++i) {
    const TBotRules &bot = *bots[i];
    const std::string what = "bot " + std::to_string(i) + ":\n" + PlainText(bot);
    const TBotDraft draft = SimplifiedDraft(bot);
    ExpectKept(bot, draft, what);
    const std::string text = BotTextOf(draft);
    std::shared_ptr<const TBotRules> simple;
    ASSERT_NO_THROW(simple = ParseBot(text, "simplified.bot")) << what << "\nsimplified:\n" << text;
    // It reads back as itself, and simplifying it again changes nothing.
    EXPECT_TRUE(SameBot(*simple, *CompileBot(draft, text, TBotOrigin::File, "simplified.bot"))) << what;
    EXPECT_EQ(BotTextOf(SimplifiedDraft(*simple)), text) << what;
    if (text.size() < PlainText(bot).size()) ++shorter;
    ExpectSameGames(*this, Corpus(bots[i], 100 + static_cast<uint32_t>(i) * 3),
                    Corpus(simple, 100 + static_cast<uint32_t>(i) * 3), what + "\nsimplified:\n" + text);
    if (HasFailure()) return;
  }
  // The random bots give the simplifier work to do.
  EXPECT_GT(shorter, static_cast<int>(bots.size()) / 4);
}

// The guards, and what else can never happen, reduced as each case says.
TEST(SimplifyCases, TakesOutWhatCanNeverHappenAndKeepsTheRest) {
  const std::string head = "automaton A \"a\"\n";
  struct TCase {
    std::string Bot, Simplified;
  } cases[] = {
      // A term twice, `x or not x`, a term that a constant decides.
      {"  input x1 = Unhurt\n  input x2 = Blocked\n  action z1 = step\n  state 0 \"s\"\n"
       "    on e1 [not x2 or not x2] / z1\n    on e2 [x1 or x2 or not x1] / z1\n",
       "  input x1 = Blocked\n  action z1 = step\n  state 0 \"s\"\n    on e1 [not x1] / z1\n    on e2 / z1\n"},
      {"  input x1 = true\n  input x2 = Unhurt\n  input x3 = false\n  action z1 = fire\n  state 0 \"s\"\n"
       "    on e1 [x1 and x2] / z1\n    on e2 [x3 or x2 and not x3] / z1\n    on e3 [x3] / z1\n",
       "  input x1 = Unhurt\n  action z1 = fire\n  state 0 \"s\"\n    on e1 [x1] / z1\n    on e2 [x1] / z1\n"},
      // "p and x or p and not x" is p; a term that another implies goes.
      {"  input x1 = Unhurt\n  input x2 = Blocked\n  input x3 = Reloaded\n  action z1 = fire\n  state 0 \"s\"\n"
       "    on e1 [x1 and x2 or x1 and not x2] / z1\n    on e2 [x3 or x3 and x1] / z1\n",
       "  input x1 = Unhurt\n  input x2 = Reloaded\n  action z1 = fire\n  state 0 \"s\"\n"
       "    on e1 [x1] / z1\n    on e2 [x2] / z1\n"},
      // Unused actions go and the rest are numbered anew; a rule that does
      // nothing goes; a state never entered at the end goes, one in the
      // middle keeps its number, empty.
      {"  action z1 = step\n  action z2 = fire\n  action z3 = look-around\n  state 0 \"s\"\n"
       "    on e1 / z3 -> 2\n    on e2\n  state 1 \"never\" entry z1\n    on e1 -> 0\n"
       "  state 2 \"two\" entry z2\n    on e3 -> 0\n  state 3 \"never either\"\n    on e1 -> 0\n",
       "  action z1 = fire\n  action z2 = look-around\n  state 0 \"s\"\n    on e1 / z2 -> 2\n"
       "  state 1 \"never\"\n  state 2 \"two\" entry z1\n    on e3 -> 0\n"},
      // A next state that a later rule always replaces is dropped.
      {"  action z1 = step\n  state 0 \"s\"\n    on e1 / z1 -> 1\n    on e1 -> 0\n  state 1 \"t\"\n    on e2 -> 0\n",
       "  action z1 = step\n  state 0 \"s\"\n    on e1 / z1\n    on e1 -> 0\n"},
  };
  for (const TCase &c : cases) {
    const auto bot = ParseBot(head + c.Bot, "case.bot");
    EXPECT_EQ(BotTextOf(SimplifiedDraft(*bot)), head + c.Simplified) << c.Bot;
  }
  // An automaton nested nowhere keeps only its first state, empty.
  const auto nested = ParseBot(head + "  state 0 \"s\"\n    on e1 -> 0\n\nautomaton B \"b\"\n  action z1 = step\n"
                               "  state 0 \"first\" entry z1\n    on e1 / z1 -> 1\n  state 1 \"second\"\n    on e2 -> 0\n",
                               "nested.bot");
  EXPECT_EQ(BotTextOf(SimplifiedDraft(*nested)),
            head + "  state 0 \"s\"\n    on e1 -> 0\n\nautomaton B \"b\"\n  state 0 \"first\"\n");
}

}  // namespace
