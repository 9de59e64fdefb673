// A tournament's CSV held a few bytes a game while it is played: the rows
// it writes are those of its games, byte for byte, also for a game that its
// plan does not give back (kept as its row), and it holds far less than the
// rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "tournament/held_rows.h"
#include "tournament/tournament.h"

namespace {

const std::filesystem::path Bots = std::filesystem::path(SKIRMO_DATA_DIR) / "bots";

std::string Text(const TCsvRows &rows) {
  std::string text;
  rows.Write([&text](std::string_view piece) { text += piece; });
  return text;
}

TEST(HeldRows, TheRowsOfEveryGameComeBackByteForByteInAFewBytesEach) {
  TTournament t;
  // A name that a CSV must quote, and one with a comma.
  t.Entrants = {{"builtin", BuiltinBotShared()},
                {"hunter \"fast\".bot", LoadBot((Bots / "hunter.bot").string())},
                {"turret,1.bot", LoadBot((Bots / "turret.bot").string())}};
  t.Games = 6;
  t.Ticks = 3000;
  t.Seed = 4294967293u;  // the last seeds there are
  t.Jobs = 2;
  TCsvRows held(t);
  std::string rows = CsvHeader();
  TRunHooks hooks;
  hooks.Finished = [&](const TGameRecord &g) {
    held.Add(g);
    rows += CsvRow(g);
    return true;
  };
  ASSERT_EQ(RunTournament(t, hooks).Kind, TTournamentEnd::Complete);
  ASSERT_EQ(held.Games(), 18u);
  EXPECT_EQ(Text(held), rows);
  // Some 20 bytes a game against the rows' 150 and more.
  EXPECT_LE(held.Bytes(), 40 * held.Games()) << held.Bytes() << " bytes for " << held.Games() << " games";
  EXPECT_GT(rows.size(), 150 * held.Games());
}

TEST(HeldRows, AGameItsPlanDoesNotGiveBackKeepsItsRow) {
  TTournament t;
  t.Entrants = {{"builtin", BuiltinBotShared()}, {"b.bot", BuiltinBotShared()}};
  t.Games = 4;
  t.Ticks = 100;
  t.Seed = 1;
  TCsvRows held(t);
  TGameRecord planned;  // game 0 as planned: seed 1, builtin against b.bot
  planned.Index = 0;
  planned.Seed = 1;
  planned.Ticks = 100;
  planned.Bots[0] = "builtin";
  planned.Bots[1] = "b.bot";
  planned.Sides[0] = {1, 2, 3, 4, 5000000000u % 4294967296u, 6};
  planned.Sides[1] = {4294967295u, 0, 0, 0, 0, 0};
  planned.Contact = true;
  planned.FirstKill = 99;
  planned.FirstWound = 1;
  // Off its plan each way a record can be: another seed, other bots or
  // ticks, out of order; and an older row without contact.
  TGameRecord seed = planned, bots = planned, ticks = planned, order = planned, older = planned;
  seed.Index = 1, seed.Seed = 5;
  bots.Index = 2, bots.Bots[0] = "b.bot", bots.Bots[1] = "builtin", bots.Seed = 1;
  ticks.Index = 3, ticks.Seed = 2, ticks.Bots[0] = "b.bot", ticks.Bots[1] = "builtin", ticks.Ticks = 7;
  order.Index = 9;
  older.Index = 5, older.Seed = 3, older.Bots[0] = "b.bot", older.Bots[1] = "builtin", older.Contact.reset();
  std::string rows = CsvHeader();
  for (const TGameRecord *g : {&planned, &seed, &bots, &ticks, &order, &older}) {
    held.Add(*g);
    rows += CsvRow(*g);
  }
  EXPECT_EQ(Text(held), rows);
  // Nothing: the header alone.
  EXPECT_EQ(Text(TCsvRows(t)), CsvHeader());
}

TEST(HeldRows, MemoryThatRunsOutEndsATournamentWithTheGamesReported) {
  // Memory runs out in reporting game 5 (or in playing it): games 0 to 4
  // stand, as at a stop, on any number of threads, and nothing is thrown.
  for (unsigned jobs : {1u, 4u}) {
    TTournament t;
    t.Entrants = {{"builtin", BuiltinBotShared()}, {"b.bot", BuiltinBotShared()}};
    t.Games = 40;
    t.Ticks = 10;
    t.Jobs = jobs;
    std::vector<uint64_t> reported;
    TRunHooks hooks;
    hooks.Finished = [&](const TGameRecord &g) {
      if (g.Index == 5) throw std::bad_alloc();
      reported.push_back(g.Index);
      return true;
    };
    const TTournamentEnd end = RunTournament(t, hooks);
    EXPECT_EQ(end.Kind, TTournamentEnd::ThreadFailed) << jobs;
    EXPECT_EQ(end.Reported, 5u) << jobs;
    EXPECT_EQ(end.Failure, "memory ran out (std::bad_alloc) after 5 of 40 games") << jobs;
    EXPECT_EQ(reported, (std::vector<uint64_t>{0, 1, 2, 3, 4})) << jobs;
  }
  // Any other failure still goes on to the caller.
  TTournament t;
  t.Entrants = {{"builtin", BuiltinBotShared()}, {"b.bot", BuiltinBotShared()}};
  t.Games = 4;
  t.Ticks = 10;
  TRunHooks hooks;
  hooks.Finished = [](const TGameRecord &) -> bool { throw std::logic_error("a fault"); };
  EXPECT_THROW(RunTournament(t, hooks), std::logic_error);
}

TEST(HeldRows, ARowThatCouldNotBeAddedLeavesTheOthersAsTheyWere) {
  TTournament t;
  t.Entrants = {{"builtin", BuiltinBotShared()}, {"b.bot", BuiltinBotShared()}};
  t.Games = 4;
  t.Ticks = 10;
  TCsvRows held(t);
  std::string rows = CsvHeader();
  TRunHooks hooks;
  uint64_t n = 0;
  hooks.Finished = [&](const TGameRecord &g) {
    held.Add(g);
    // A game taken back, as when the table could not count it, and the
    // games after it added as they come.
    if (++n == 2) {
      held.DropLast();
      held.DropLast();  // once
    } else {
      rows += CsvRow(g);
    }
    return true;
  };
  ASSERT_EQ(RunTournament(t, hooks).Kind, TTournamentEnd::Complete);
  EXPECT_EQ(held.Games(), 3u);
  // Made again from what is held: the rows of games 0, 2 and 3 as they were
  // (the CSV numbers what it holds as the games said).
  EXPECT_EQ(Text(held), rows);
}

}  // namespace
