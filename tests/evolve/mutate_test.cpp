// Mutations: thousands of random children of several bots are each a bot
// that the loader accepts and that reads back from its own text as the same
// bot; every kind of mutation changes a bot; a child is drawn again rather
// than be its parent or a text already taken, and a state added says so.
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/random.h"
#include "bot/botfile.h"
#include "bot/words.h"
#include "bot/builtin.h"
#include "bot/draft.h"
#include "evolve/mutate.h"

namespace {

namespace fs = std::filesystem;

// The bots mutations start from: the built-in one, every shipped bot, and a
// bot of one automaton with one state and one rule.
std::vector<std::shared_ptr<const TBotRules>> Parents() {
  std::vector<std::shared_ptr<const TBotRules>> bots{BuiltinBotShared()};
  std::vector<fs::path> files;
  for (const auto &e : fs::directory_iterator(SKIRMO_DATA_DIR "/bots")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path &f : files) bots.push_back(LoadBot(f.string()));
  bots.push_back(ParseBot("automaton A \"a\"\n  state 0 \"s\"\n    on e1 -> 0\n", "small.bot"));
  return bots;
}

// Children of children, many generations deep: each one is read back from
// its own text as the same bot, within every limit of the loader.
TEST(Mutation, EveryChildIsABotTheLoaderAcceptsAndReadsBackAsItself) {
  TRandom random(5);
  std::map<TMutation, size_t> made;
  size_t children = 0, unchanged = 0;
  for (const auto &start : Parents()) {
    std::shared_ptr<const TBotRules> parent = start;
    for (int k = 0; k < 500; ++k) {
      const TChild child = ChildOf(*parent, random);
      ASSERT_TRUE(child.Bot);
      const auto again = ParseBot(child.Text, "again.bot");
      ASSERT_TRUE(SameBot(*again, *child.Bot)) << child.Text;
      EXPECT_EQ(BotTextOf(DraftOf(*child.Bot)), child.Text);
      EXPECT_EQ(child.Text, PlainText(*child.Bot));
      const TBotCheck check = CheckBot(child.Text, "child.bot");
      EXPECT_TRUE(check.Errors.empty()) << check.Errors[0].Text();
      ++children;
      if (child.Made.empty()) {
        ++unchanged;
      } else {
        EXPECT_FALSE(SameBot(*child.Bot, *parent)) << child.Text;
        EXPECT_LE(child.Made.size(), 3u);
      }
      for (TMutation m : child.Made) ++made[m];
      // Now and then back to the start, so that both small and grown bots
      // are changed.
      parent = k % 100 == 99 ? start : child.Bot;
    }
  }
  EXPECT_EQ(children, 5000u);  // 500 from each of the 10 parents
  EXPECT_LT(unchanged, 10u) << "a child is its parent only when no change of it reads";
  for (TMutation m : Mutations) EXPECT_GT(made[m], 100u) << MutationName(m);
}

// Each kind alone, many times, from every parent: when it says it made a
// change, the draft differs, and where the text reads, the bot differs.
TEST(Mutation, EveryKindChangesTheBot) {
  TRandom random(11);
  for (TMutation kind : Mutations) {
    SCOPED_TRACE(std::string(MutationName(kind)));
    size_t read = 0;
    for (const auto &parent : Parents()) {
      const TBotDraft draft = DraftOf(*parent);
      for (int k = 0; k < 60; ++k) {
        TBotDraft changed = draft;
        if (!Mutate(changed, kind, random)) {
          EXPECT_EQ(changed, draft) << "a mutation that finds nothing to change leaves the draft as it was";
          continue;
        }
        EXPECT_NE(changed, draft);
        try {
          const auto bot = ParseBot(BotTextOf(changed), "m.bot");
          EXPECT_FALSE(SameBot(*bot, *parent));
          ++read;
        } catch (const EBotError &) {
        }
      }
    }
    EXPECT_GT(read, 100u) << "most changes of this kind make a bot";
  }
}

// A change of a guard's inputs is each of the edits a person makes: a `not`
// flipped, an input tested instead of another, an input added to a term or
// dropped from it, a term added with `or`.
TEST(Mutation, AGuardInputChangeIsEachEditOfAGuard) {
  TRandom random(4);
  const auto bot = ParseBot(
      "automaton A \"a\"\n"
      "  input x1 = Unhurt\n  input x2 = EnemyInSight\n  input x3 = EnemyNear\n"
      "  state 0 \"s\"\n    on e1 [x1 and not x2] -> 0\n",
      "guard.bot");
  const TBotDraft draft = DraftOf(*bot);
  const TTerm was = draft.Automata[0].States[0].Rules[0].Guard.Terms[0];
  std::map<std::string, int> edits;
  for (int k = 0; k < 300; ++k) {
    TBotDraft changed = draft;
    if (!Mutate(changed, TMutation::GuardInput, random)) continue;
    const TGuard &g = changed.Automata[0].States[0].Rules[0].Guard;
    const int inputs = std::popcount(unsigned{g.Count > 0 ? g.Terms[0].Mask : 0u});
    if (g.Count == 2)
      ++edits["or"];
    else if (g.Count == 1 && g.Terms[0].Mask == was.Mask)
      ++edits[g.Terms[0].Want != was.Want ? "not flipped" : "same"];
    else if (inputs == 2)
      ++edits["another input"];
    else
      ++edits[inputs == 3 ? "input added" : "input dropped"];
  }
  EXPECT_EQ(edits.count("same"), 0u);
  for (const char *edit : {"not flipped", "another input", "input added", "input dropped", "or"})
    EXPECT_GT(edits[edit], 10) << edit;
}

// A state added is captioned so, and some rule of another state leads to it.
TEST(Mutation, AStateAddedSaysSoAndIsLedTo) {
  TRandom random(3);
  const TBotDraft draft = DraftOf(BuiltinBot);
  for (int k = 0; k < 50; ++k) {
    TBotDraft changed = draft;
    ASSERT_TRUE(Mutate(changed, TMutation::StateAdded, random));
    size_t grown = 0;
    for (size_t a = 0; a < draft.Automata.size(); ++a) {
      const auto &states = changed.Automata[a].States;
      if (states.size() == draft.Automata[a].States.size()) continue;
      ++grown;
      ASSERT_EQ(states.size(), draft.Automata[a].States.size() + 1);
      EXPECT_EQ(states.back().Caption, AddedCaption);
      const auto added = static_cast<int32_t>(states.size() - 1);
      bool led = false;
      for (size_t s = 0; s + 1 < states.size(); ++s)
        for (const TDraftRule &r : states[s].Rules) led = led || r.Next == added;
      EXPECT_TRUE(led);
    }
    EXPECT_EQ(grown, 1u);
  }
}

// A child whose text is taken is drawn again; when every child is taken, the
// parent itself comes back, as it was.
TEST(Mutation, AChildIsNeitherItsParentNorATextTaken) {
  TRandom random(8);
  std::set<std::string> texts{PlainText(BuiltinBot)};
  for (int k = 0; k < 200; ++k) {
    const TChild child = ChildOf(BuiltinBot, random, [&](const std::string &t) { return texts.count(t) != 0; });
    ASSERT_FALSE(child.Made.empty());
    EXPECT_TRUE(texts.insert(child.Text).second);
  }
  const TChild none = ChildOf(BuiltinBot, random, [](const std::string &) { return true; });
  EXPECT_TRUE(none.Made.empty());
  EXPECT_EQ(none.Text, PlainText(BuiltinBot));
  EXPECT_TRUE(SameBot(*none.Bot, BuiltinBot));
}

// A guard that tests an input binds it: an input a mutation brings into a
// guard of an automaton without inputs is bound to a sensor.
TEST(Mutation, AnInputAGuardNamesIsBound) {
  TRandom random(21);
  const auto bot = ParseBot("automaton A \"a\"\n  state 0 \"s\"\n    on e1 -> 0\n", "small.bot");
  for (int k = 0; k < 30; ++k) {
    TBotDraft d = DraftOf(*bot);
    ASSERT_TRUE(Mutate(d, TMutation::Guard, random));
    const TDraftRule &rule = d.Automata[0].States[0].Rules[0];
    ASSERT_EQ(rule.Guard.Count, 1);
    for (int n = 1; n <= MaxInputs; ++n)
      if (rule.Guard.Tests(n)) {
        EXPECT_NE(d.Automata[0].Inputs[static_cast<size_t>(n)], TSource::Unbound);
        EXPECT_NE(d.Automata[0].Inputs[static_cast<size_t>(n)], TSource::True);
        EXPECT_NE(d.Automata[0].Inputs[static_cast<size_t>(n)], TSource::False);
      }
    EXPECT_NO_THROW(ParseBot(BotTextOf(d), "g.bot"));
  }
}

// The mutations speak every word a bot file may: each sensing source, After
// with an N of the ladder 1, 2, 4 ... 64, and the events e8 and e9.
TEST(Mutation, TheMutationsChooseTheNewInputsWithAfterFromItsLadderAndTheNewEvents) {
  TRandom random(34);
  const auto bot = ParseBot("automaton A \"a\"\n  state 0 \"s\"\n    on e1 -> 0\n", "small.bot");
  std::map<TSource, int> sources;
  std::set<int32_t> afters, events;
  for (int k = 0; k < 400; ++k) {
    TBotDraft d = DraftOf(*bot);
    ASSERT_TRUE(Mutate(d, TMutation::Guard, random));
    for (int n = 1; n <= MaxInputs; ++n) {
      const TSource s = d.Automata[0].Inputs[static_cast<size_t>(n)];
      if (s == TSource::Unbound) continue;
      ++sources[s];
      if (s == TSource::After) afters.insert(d.Automata[0].After[static_cast<size_t>(n)]);
      else EXPECT_EQ(d.Automata[0].After[static_cast<size_t>(n)], 0);
    }
    const auto again = ParseBot(BotTextOf(d), "g.bot");
    EXPECT_TRUE(SameBot(*again, *ParseBot(BotTextOf(DraftOf(*again)), "h.bot")));
    TBotDraft e = DraftOf(*bot);
    if (Mutate(e, TMutation::Events, random))
      for (int32_t x = 0; x < 32; ++x)
        if (e.Automata[0].States[0].Rules[0].On.Has(x) && !e.Automata[0].States[0].Rules[0].On.Every) events.insert(x);
  }
  for (const TSource s : {TSource::EnemyLeft, TSource::EnemyRight, TSource::ClearShot, TSource::After})
    EXPECT_GT(sources[s], 10) << WordOf(s).Word;
  EXPECT_EQ(afters, (std::set<int32_t>{1, 2, 4, 8, 16, 32, 64}));
  EXPECT_TRUE(events.count(MissileStruckEvent));
  EXPECT_TRUE(events.count(MissileMissedEvent));
}

}  // namespace
