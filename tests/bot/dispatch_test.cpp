// A bot's tables compiled for the runner: for every automaton, state and
// event, the rules that listen to it are exactly those whose events include
// it, in their order; each rule keeps its guard, next state and index; the
// flattened actions are the primitives of the actions named, in order, with
// pass and start where the references stand.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "bot/dispatch.h"

namespace fs = std::filesystem;

namespace {

// The flattened form of a list of references, spelled out.
std::vector<std::pair<int, int>> Expanded(const TAutomatonRules &a, const TRefs &refs) {
  std::vector<std::pair<int, int>> ops;
  for (const TRef &r : refs) {
    // Pass and start carry no primitive, so their second number is a fixed 0; Ops writes the same
    // 0, which keeps What out of the comparison for them.
    if (r.Kind == TRef::Pass) ops.push_back({TOp::Pass, 0});
    if (r.Kind == TRef::Start) ops.push_back({TOp::Start, 0});
    if (r.Kind == TRef::Action)
      for (TPrimitive p : a.Actions[r.Number]) ops.push_back({TOp::Primitive, static_cast<int>(p)});
  }
  return ops;
}

// The compiled run in the same pairs as Expanded gives, so that one EXPECT_EQ checks kinds,
// primitives, order and length together.
std::vector<std::pair<int, int>> Ops(const TCompiledAutomaton &c, const TOpRun &run) {
  std::vector<std::pair<int, int>> ops;
  for (const TOp &op : c.OpsOf(run))
    ops.push_back({op.Kind, op.Kind == TOp::Primitive ? static_cast<int>(op.What) : 0});
  return ops;
}

void ExpectCompiledAsTheTablesSay(const TBotRules &bot, const TBotDispatch &d) {
  ASSERT_EQ(d.Automata.size(), bot.Automata.size());
  std::vector<int32_t> events;
  // Covers the places 0 to 31 that events have to themselves and numbers just outside on both
  // sides; the next line adds the tick, 1024, with its neighbours and the extremes of the type.
  for (int32_t e = -3; e <= 40; ++e) events.push_back(e);
  for (int32_t e : {1023, 1024, 1025, 2048, INT32_MAX, INT32_MIN}) events.push_back(e);
  for (size_t a = 0; a < bot.Automata.size(); ++a) {
    const TAutomatonRules &rules = bot.Automata[a];
    const TCompiledAutomaton &c = d.Automata[a];
    // Asserted, not expected: the loop below indexes c.States by the table's state numbers.
    ASSERT_EQ(c.States.size(), rules.States.size());
    for (size_t s = 0; s < rules.States.size(); ++s) {
      SCOPED_TRACE(std::string(rules.Title) + " state " + std::to_string(s));
      const TState &state = rules.States[s];
      EXPECT_EQ(c.States[s].Nests, state.Nests);
      EXPECT_EQ(Ops(c, c.States[s].Entry), Expanded(rules, state.Entry));
      for (int32_t e : events) {
        std::vector<int> want, got;
        for (size_t i = 0; i < state.Rules.size(); ++i)
          if (state.Rules[i].On.Has(e)) want.push_back(static_cast<int>(i));
        for (uint32_t index : c.RulesFor(static_cast<int32_t>(s), e)) {
          // Two numberings meet here: index points into the rules of the whole compiled automaton,
          // while rule.Rule is the position within this state's own list.
          const TCompiledRule &rule = c.Rules[index];
          got.push_back(rule.Rule);
          const TRule &table = state.Rules[static_cast<size_t>(rule.Rule)];
          EXPECT_EQ(rule.Guard, table.Guard);
          EXPECT_EQ(rule.Next, table.Next);
          // Reads is the union of the masks of the guard's terms: masks 3 and 4 give 7, and a
          // guard without terms gives 0.
          uint8_t reads = 0;
          for (const TTerm &t : table.Guard) reads |= t.Mask;
          EXPECT_EQ(rule.Reads, reads);
          EXPECT_EQ(Ops(c, rule.Actions), Expanded(rules, table.Actions));
        }
        // Comparing the lists whole also catches a rule that is missing, listed twice or out of
        // order.
        EXPECT_EQ(got, want) << "event " << e;
      }
    }
  }
}

TEST(Dispatch, EveryBotIsCompiledAsItsTablesSay) {
  {
    // The inner block ends this trace before the files are checked, so their failures don't carry
    // it.
    SCOPED_TRACE("the built-in bot");
    ExpectCompiledAsTheTablesSay(BuiltinBot, *BuiltinBot.Dispatch);
  }
  std::vector<fs::path> files;
  for (const auto &e : fs::directory_iterator(SKIRMO_DATA_DIR "/bots")) files.push_back(e.path());
  files.push_back(SKIRMO_DATA_DIR "/../tests/data/largest.bot");
  for (const fs::path &file : files) {
    SCOPED_TRACE(file.string());
    const auto bot = LoadBot(file.string());
    ASSERT_NE(bot->Dispatch, nullptr) << "a bot read from a file comes compiled";
    ExpectCompiledAsTheTablesSay(*bot, *bot->Dispatch);
    // Compiling the loaded tables afresh must agree with them too, not only the dispatch that came
    // with the bot.
    ExpectCompiledAsTheTablesSay(*bot, *CompileDispatch(*bot));
  }
}

TEST(Dispatch, EventPlacesTellApartEveryEventARuleSetCanName) {
  for (int32_t e = 0; e < 32; ++e) EXPECT_EQ(EventPlace(e), e);
  EXPECT_EQ(EventPlace(TickEvent), 32);
  // Every other number shares place 33. Event 32 is the telling case: its own number is the tick's
  // place, and it must not land there.
  for (int32_t e : {-1, 32, 1023, 1025, INT32_MIN, INT32_MAX}) EXPECT_EQ(EventPlace(e), 33) << e;
}

}  // namespace
