// Tournaments: the plan (every matchup, each seed twice with the sides
// swapped, pair by pair across the matchups, made game by game), the counts
// of each game against the same game played on its own and counted from its
// log and trace, the same games, table and rows for any number of threads,
// CSV rows that add up to the same table, rows that no game can have, games
// given twice, stopping (a prefix of the plan, every matchup within a pair of
// the others, within a tick of the games under way), a decision that ends
// the tournament, and a thread that cannot be started.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/csv.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "game_fixture.h"
#include "game/frame.h"
#include "game/start.h"
#include "replay/trace.h"
#include "session/session.h"
#include "test_files.h"
#include "tournament/table.h"
#include "tournament/tournament.h"

namespace {

const std::filesystem::path Bots = std::filesystem::path(SKIRMO_DATA_DIR) / "bots";

TTournament Small(unsigned jobs) {
  TTournament t;
  t.Entrants = {{"builtin", BuiltinBotShared()},
                {"hunter.bot", LoadBot((Bots / "hunter.bot").string())},
                {"turret.bot", LoadBot((Bots / "turret.bot").string())}};
  t.Games = 4;
  t.Ticks = 3000;
  t.Seed = 7;
  t.Jobs = jobs;
  return t;
}

std::vector<TGameRecord> PlayAll(const TTournament &t) {
  std::vector<TGameRecord> games;
  TRunHooks hooks;
  hooks.Finished = [&games](const TGameRecord &g) {
    games.push_back(g);
    return true;
  };
  EXPECT_EQ(RunTournament(t, hooks).Kind, TTournamentEnd::Complete);
  return games;
}

// The messages of a game, in memory, each with its tick.
class TLines : public TLogSink {
 public:
  void WriteLog(const std::string &message) override { Lines.push_back({Tick, message}); }
  uint64_t Tick = 0;
  std::vector<std::pair<uint64_t, std::string>> Lines;
};

// The counts of a game played on its own, without a tournament, found from
// its log lines and its trace rows alone: a shot where a player's reload
// count did not grow by one in a tick (it grows every tick, and a shot sets
// it back); who fired a missile from the player that fired in the tick the
// missile appeared (when both did, the one nearer the point the missile was
// launched from, 11.6 pixels behind it, or 3.7 more when it has flown a step);
// hits, wounds and kills from the log's lines.
TGameRecord CountedAlone(const TGameRecord &game, const TTournament &t) {
  auto bot = [&](const std::string &name) {
    for (const TEntrant &e : t.Entrants)
      if (e.Name == name) return e.Bot;
    return std::shared_ptr<const TBotRules>();
  };
  TLines log;
  {
    TTraceWriter trace("trace.csv");
    TGame alone;
    const TGameSinks sinks{&log, nullptr};
    StartGame(alone, game.Seed, TLineup{bot(game.Bots[0]), bot(game.Bots[1])}, sinks);
    trace.WriteTick(alone);
    while (alone.Ticks < game.Ticks) {
      log.Tick = alone.Ticks + 1;
      PlayTick(alone, 0, sinks);
      trace.WriteTick(alone);
    }
    EXPECT_EQ(trace.Close(), "");
  }
  TGameRecord counted = game;
  counted.Sides[0] = counted.Sides[1] = TSideCounts{};
  counted.FirstKill = counted.FirstWound = 0;
  // Trace: tick,slot,class,name,x,y,direction,lives,reload,...
  std::map<std::string, int> shooter;          // missile name -> slot
  std::map<std::string, uint64_t> firstSeen;  // missile name -> tick
  std::map<uint64_t, std::map<int, std::pair<int, int>>> players;  // tick -> slot -> (direction, reload)
  std::map<uint64_t, std::map<int, std::pair<double, double>>> where;  // tick -> slot -> (x, y)
  std::map<uint64_t, std::vector<int>> firedIn;                      // tick -> who fired
  std::istringstream rows(ReadFile("trace.csv"));
  std::string row;
  std::getline(rows, row);  // the header
  while (std::getline(rows, row)) {
    std::vector<std::string> f;
    std::istringstream fields(row);
    for (std::string field; std::getline(fields, field, ',');) f.push_back(field);
    const uint64_t tick = std::stoull(f[0]);
    if (f[2] != "missile") {
      const int slot = std::stoi(f[1]);
      const int reload = std::stoi(f[8]);
      const bool fired = tick > 0 && reload != players[tick - 1][slot].second + 1;
      players[tick][slot] = {std::stoi(f[6]), fired ? -1 : reload};
      where[tick][slot] = {std::stod(f[4]), std::stod(f[5])};
      if (fired) {
        ++counted.Sides[slot].Shots;
        players[tick][slot].second = reload;
        firedIn[tick].push_back(slot);
      }
      continue;
    }
    if (shooter.count(f[3])) continue;
    const std::vector<int> &candidates = firedIn[tick];
    int who = candidates.size() == 1 ? candidates[0] : -1;
    if (candidates.size() > 1) {
      const long double angle = -std::stold(f[6]) * std::acos(-1.0L) / 32;
      auto distance = [&](int slot) {
        long double best = 1e9L;
        for (long double back : {11.6L, 15.3L}) {
          const long double x = std::stold(f[4]) - back * std::cos(angle), y = std::stold(f[5]) - back * std::sin(angle);
          best = std::min(best, std::hypot(x - where[tick][slot].first, y - where[tick][slot].second));
        }
        return best;
      };
      const long double d0 = distance(candidates[0]), d1 = distance(candidates[1]);
      EXPECT_GT(std::abs(d0 - d1), 4.0L) << "two players could have fired " << f[3] << " in tick " << tick;
      who = d0 < d1 ? candidates[0] : candidates[1];
    }
    EXPECT_NE(who, -1) << f[3] << " in tick " << tick;
    shooter[f[3]] = who;
    firstSeen[f[3]] = tick;
  }
  // A missile that hit in the tick it was fired never shows in the trace: it
  // is of the player that fired then and whose missile of that tick showed.
  auto shooterOf = [&](const std::string &missile, uint64_t tick) {
    if (const auto it = shooter.find(missile); it != shooter.end()) return it->second;
    std::vector<int> candidates = firedIn[tick];
    std::erase_if(candidates, [&](int slot) {
      for (const auto &[name, who] : shooter)
        if (who == slot && firstSeen[name] == tick) return true;
      return false;
    });
    EXPECT_EQ(candidates.size(), 1u) << missile << " in tick " << tick;
    return candidates.empty() ? -1 : candidates[0];
  };
  // Log: a missile's contact with a player comes before that player's line.
  const std::string names[2] = {"Бот0", "Бот1"};
  std::map<int, std::pair<std::string, uint64_t>> pending;  // slot hit -> missile, tick
  for (const auto &[tick, line] : log.Lines)
    for (int slot = 0; slot < 2; ++slot) {
      if (line.find("столкновение с объектом (\"" + names[slot] + "\")") != std::string::npos)
        pending[slot] = {line.substr(line.find("\"") + 1, line.find("\" уничтожен") - line.find("\"") - 1), tick};
      const bool wounded = line == "Игрок \"" + names[slot] + "\" был ранен";
      const bool killed = line == "Игрок \"" + names[slot] + "\" был убит и восстановлен на новом месте";
      if (!wounded && !killed) continue;
      TSideCounts &self = counted.Sides[slot];
      int by = 1 - slot;  // the other body, unless a missile did it
      bool missile = false;
      if (const auto it = pending.find(slot); it != pending.end()) {
        by = shooterOf(it->second.first, it->second.second);
        missile = true;
        pending.erase(it);
      }
      (wounded ? self.WoundsTaken : self.Deaths)++;
      uint64_t &first = wounded ? counted.FirstWound : counted.FirstKill;
      if (first == 0) first = tick;
      if (by == slot) continue;  // its own missile: nobody's credit
      TSideCounts &other = counted.Sides[by];
      (wounded ? other.WoundsDealt : other.Kills)++;
      if (missile) ++other.Hits;
    }
  // The bots met when a shot was fired, or when a bot's automaton was told
  // that the other came in sight (e3) or near unseen (e1).
  counted.Contact = counted.Sides[0].Shots > 0 || counted.Sides[1].Shots > 0;
  for (const auto &[tick, line] : log.Lines)
    if (line.find("с событием e3") != std::string::npos || line.find("с событием e1") != std::string::npos)
      counted.Contact = true;
  return counted;
}

TEST(Tournament, PairByPairAcrossTheMatchupsEachSeedTwiceWithTheSidesSwapped) {
  TTournament t = Small(1);
  t.Games = 6;
  ASSERT_EQ(MatchupCount(t), 3u);
  ASSERT_EQ(GameCount(t), 3u * 6u);
  // Round after round (seeds 7, 8, 9), every matchup's pair in turn:
  // (0, 1), (0, 2), (1, 2), the second game of a pair with the sides swapped.
  const size_t slots[6][2] = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}};
  for (uint64_t i = 0; i < GameCount(t); ++i) {
    const TPlannedGame g = PlannedGame(t, i);
    EXPECT_EQ(g.Index, i);
    EXPECT_EQ(g.Seed, 7u + i / 6) << i;
    EXPECT_EQ(g.Slot0, slots[i % 6][0]) << i;
    EXPECT_EQ(g.Slot1, slots[i % 6][1]) << i;
  }
  // Made game by game: the last of 28 matchups of a billion games each.
  TTournament big;
  big.Entrants.resize(8);
  big.Games = 1000000000;
  big.Seed = 1;
  ASSERT_EQ(GameCount(big), 28000000000u);
  const TPlannedGame last = PlannedGame(big, GameCount(big) - 1);
  EXPECT_EQ(last.Seed, 500000000u);
  EXPECT_EQ(last.Slot0, 7u);
  EXPECT_EQ(last.Slot1, 6u);
  big.Entrants.resize(1u << 20);
  EXPECT_THROW(GameCount(big), std::overflow_error);
}

// Stopped after any number of games (a prefix of the plan), every matchup
// has played as many pairs as any other, or one fewer, and at most one pair
// is incomplete.
TEST(Tournament, APrefixOfThePlanHasEveryMatchupWithinOnePairOfTheOthers) {
  TTournament t;
  t.Entrants.resize(5);
  t.Games = 8;
  std::vector<TGameRecord> games;
  for (uint64_t n = 0; n <= GameCount(t); ++n) {
    if (n > 0) {
      const TPlannedGame p = PlannedGame(t, n - 1);
      TGameRecord r;
      r.Index = p.Index;
      r.Seed = p.Seed;
      r.Ticks = 10;
      r.Bots[0] = "bot" + std::to_string(p.Slot0);
      r.Bots[1] = "bot" + std::to_string(p.Slot1);
      games.push_back(r);
    }
    TTally tally;
    for (const TGameRecord &g : games) tally.Add(g);
    uint64_t least = UINT64_MAX, most = 0;
    for (size_t i = 0; i < 5; ++i)
      for (size_t j = i + 1; j < 5; ++j) {
        const uint64_t pairs = tally.PairsOf("bot" + std::to_string(i), "bot" + std::to_string(j)).Pairs();
        least = std::min(least, pairs);
        most = std::max(most, pairs);
      }
    EXPECT_LE(most - least, 1u) << n << " games";
    const std::string table = tally.Table("stopped");
    EXPECT_EQ(table.find("incomplete pair") != std::string::npos, n % 2 == 1) << table;
  }
}

TEST(Tournament, TheCountsOfEveryGameAreThoseOfTheGamePlayedAloneCountedFromItsLogAndTrace) {
  TTestFolder folder;
  TTournament t = Small(2);
  // The coward and the sniper often never meet.
  t.Entrants.push_back({"coward.bot", LoadBot((Bots / "coward.bot").string())});
  t.Entrants.push_back({"sniper.bot", LoadBot((Bots / "sniper.bot").string())});
  const std::vector<TGameRecord> games = PlayAll(t);
  ASSERT_EQ(games.size(), 40u);
  uint64_t kills = 0, wounds = 0, shots = 0, hits = 0, apart = 0;
  std::vector<TGameRecord> counted;
  for (const TGameRecord &g : games) {
    SCOPED_TRACE(CsvRow(g));
    counted.push_back(CountedAlone(g, t));
    EXPECT_EQ(counted.back(), g) << "the counts, the first kill and wound, the contact";
    for (const TSideCounts &s : g.Sides) {
      kills += s.Kills;
      wounds += s.WoundsDealt;
      shots += s.Shots;
      hits += s.Hits;
    }
    apart += !*g.Contact;
  }
  EXPECT_GT(kills, 0u) << "games where something happens";
  EXPECT_GT(wounds, kills);
  EXPECT_GT(shots, hits);
  EXPECT_GT(hits, 0u);
  EXPECT_GT(apart, 0u) << "games where the bots never meet";
  EXPECT_EQ(ResultTable(counted), ResultTable(games));
}

// A player's own missile is nobody's credit: in seed 4 the coward in slot 0
// is killed by its own missile in tick 137, and the counts are those of the
// game counted alone, where that kill is credited to nobody.
TEST(Tournament, APlayersOwnMissileIsNobodysCredit) {
  TTestFolder folder;
  TTournament t;
  t.Entrants = {{"coward.bot", LoadBot((Bots / "coward.bot").string())},
                {"prowler.bot", LoadBot((Bots / "prowler.bot").string())}};
  t.Games = 2;
  t.Ticks = 200;
  t.Seed = 4;
  t.Jobs = 1;
  const std::vector<TGameRecord> games = PlayAll(t);
  ASSERT_EQ(games.size(), 2u);
  for (const TGameRecord &g : games) {
    SCOPED_TRACE(CsvRow(g));
    EXPECT_EQ(CountedAlone(g, t), g);
  }
  const TGameRecord &own = games[0];
  ASSERT_EQ(own.Bots[0], "coward.bot");
  EXPECT_EQ(own.Sides[0].Deaths, 2u);
  EXPECT_EQ(own.Sides[1].Kills, 1u) << "the other kill is the coward's own missile's";
  EXPECT_EQ(own.Sides[0].Kills, 0u);
  EXPECT_EQ(own.Sides[0].Hits, 0u);
}

TEST(Tournament, TheSameGamesTableAndRowsForAnyNumberOfThreads) {
  const std::vector<TGameRecord> one = PlayAll(Small(1));
  const std::vector<TGameRecord> four = PlayAll(Small(4));
  EXPECT_EQ(one, four);
  std::string csv1, csv4;
  for (const TGameRecord &r : one) csv1 += CsvRow(r);
  for (const TGameRecord &r : four) csv4 += CsvRow(r);
  EXPECT_EQ(csv1, csv4);
  EXPECT_EQ(ResultTable(one), ResultTable(four));
}

// Any plan: the games it names, each reported at its index in the plan, in
// order, as the game played alone, whatever the number of threads.
TEST(Tournament, APlanOfAnyGamesIsPlayedAsItSaysInItsOrder) {
  const TPlannedGame games[] = {{0, 11, 2, 0}, {0, 3, 1, 1}, {0, 4000000000u, 0, 2}, {0, 11, 2, 0}, {0, 9, 1, 0}};
  const TPlan plan{std::size(games), [&games](uint64_t i) { return games[i]; }};
  for (unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    TTournament t = Small(jobs);
    t.Ticks = 500;
    std::vector<TGameRecord> played;
    TRunHooks hooks;
    hooks.Finished = [&played](const TGameRecord &g) {
      played.push_back(g);
      return true;
    };
    EXPECT_EQ(RunPlan(t, plan, hooks).Kind, TTournamentEnd::Complete);
    ASSERT_EQ(played.size(), std::size(games));
    for (size_t i = 0; i < played.size(); ++i) {
      const TPlannedGame &p = games[i];
      TGameRecord alone = *PlayMatch(t.Entrants[p.Slot0], t.Entrants[p.Slot1], p.Seed, t.Ticks);
      alone.Index = i;
      EXPECT_EQ(alone.Entrants[0], TGameRecord::NoEntrant) << "a game played alone has no tournament";
      alone.Entrants[0] = p.Slot0;
      alone.Entrants[1] = p.Slot1;
      EXPECT_EQ(played[i], alone) << i;
    }
  }
}

// Pairs are made of the two games of a key, one of each side, in either
// order, and counted by the first bot's points in both; a side given again
// is no part of a pair, and a key with one side stays waiting.
TEST(Tournament, APairIsTheTwoSidesOfAKeyInAnyOrder) {
  using TP = TPairing<int>;
  struct TCase {
    int Key, Side, Points;
    TP::TAdded Added;
  };
  const TCase cases[] = {{1, 0, 2, TP::Waits},     {2, 1, 0, TP::Waits},  {2, 1, 1, TP::Repeats},
                         {2, 0, 1, TP::Completes}, {1, 1, 1, TP::Completes}, {1, 1, 2, TP::Waits},
                         {3, 0, 0, TP::Waits},     {3, 0, 2, TP::Repeats}};
  TP pairing;
  TPentanomial pairs;
  for (const TCase &c : cases)
    EXPECT_EQ(pairing.Add(c.Key, c.Side, c.Points, pairs), c.Added) << c.Key << " " << c.Side << " " << c.Points;
  TPentanomial expected;
  expected.Count = {0, 1, 0, 1, 0};  // key 2: 1 + 0, key 1: 2 + 1
  EXPECT_EQ(pairs, expected);
  ASSERT_EQ(pairing.Pending().size(), 2u);
  EXPECT_EQ(pairing.Pending().at(1).Points[0], -1) << "key 1 again, its side 1 alone";
  EXPECT_EQ(pairing.Pending().at(1).Points[1], 2);
  EXPECT_EQ(pairing.Pending().at(3).Points[0], 0);
}

TEST(Tournament, RowsSplitOverFilesAddUpToTheTableOfAll) {
  const std::vector<TGameRecord> games = PlayAll(Small(2));
  std::string first = CsvHeader(), second = CsvHeader();
  for (const TGameRecord &r : games) (r.Index % 3 == 0 ? first : second) += CsvRow(r);
  std::vector<size_t> lines;
  std::vector<TGameRecord> read = ReadCsv(second, "b.csv", &lines);
  EXPECT_EQ(lines.size(), read.size());
  EXPECT_EQ(lines[0], 2u);
  // Blank lines (files joined, an empty line at the end) are no rows.
  first.insert(CsvHeader().size(), "\n");
  first += "\n\n";
  std::vector<size_t> firstLines;
  const std::vector<TGameRecord> more = ReadCsv(first, "a.csv", &firstLines);
  ASSERT_FALSE(firstLines.empty());
  EXPECT_EQ(firstLines[0], 3u);
  read.insert(read.end(), more.begin(), more.end());
  EXPECT_EQ(read.size(), games.size());
  EXPECT_EQ(ResultTable(read), ResultTable(games)) << "in any order";
  // Each row reads back as the game it was written from, command included;
  // which of a tournament's entrants played it is no part of a row.
  for (const TGameRecord &g : games) {
    const std::vector<TGameRecord> again = ReadCsv(CsvHeader() + CsvRow(g), "c.csv");
    ASSERT_EQ(again.size(), 1u);
    TGameRecord written = g;
    written.Entrants[0] = written.Entrants[1] = TGameRecord::NoEntrant;
    EXPECT_EQ(again[0], written);
  }
  // The sixth game: the first round's third matchup, the sides swapped; the
  // command plays it with its length.
  EXPECT_NE(CsvRow(games[5]).find(",skirmo --versus turret.bot hunter.bot --seed 7 --ticks 3000\n"), std::string::npos)
      << CsvRow(games[5]);
}

// A game of the tournament's CSV as a record.
TGameRecord Game(uint64_t index, uint32_t seed, const std::string &bot0, const std::string &bot1, TSideCounts side0,
                 TSideCounts side1, bool contact = true, uint64_t firstKill = 0, uint64_t firstWound = 0) {
  TGameRecord r;
  r.Index = index;
  r.Seed = seed;
  r.Ticks = 3000;
  r.Bots[0] = bot0;
  r.Bots[1] = bot1;
  r.Sides[0] = side0;
  r.Sides[1] = side1;
  r.Contact = contact;
  r.FirstKill = firstKill;
  r.FirstWound = firstWound;
  return r;
}

// The table's ratings are clustered by seed across matchups: three bots on
// six seeds (zed, amy and max, so that the names sort otherwise than they
// play and every matchup is kept from the other side), each seed's six
// games one cluster: the figures computed apart from the program (the games
// one by one at 40 digits; docs/statistics.md), the mean held at 0. The
// same games in any order give the same table, and so does a tally that
// folds each seed in as it completes.
TEST(Tournament, TheTablesRatingsAreClusteredBySeed) {
  const char *names[] = {"zed", "amy", "max"};
  struct TPair {
    uint32_t Seed;
    int First, Second;
    int Half[2];  // the first bot's half points in the pair's games
  };
  const TPair pairs[] = {{1, 0, 1, {2, 1}}, {1, 1, 2, {2, 2}}, {1, 2, 0, {0, 1}}, {2, 0, 1, {2, 2}}, {2, 1, 2, {1, 1}},
                         {2, 2, 0, {0, 0}}, {3, 0, 1, {0, 1}}, {3, 1, 2, {2, 0}}, {3, 2, 0, {1, 2}}, {4, 0, 1, {2, 2}},
                         {4, 1, 2, {1, 2}}, {4, 2, 0, {0, 1}}, {5, 0, 1, {1, 1}}, {5, 1, 2, {2, 1}}, {5, 2, 0, {2, 0}},
                         {6, 0, 1, {2, 0}}, {6, 1, 2, {0, 1}}, {6, 2, 0, {1, 1}}};
  std::vector<TGameRecord> games;
  const TSideCounts win{1, 0, 3, 0, 10, 1}, lose{0, 1, 0, 3, 10, 0}, draw{};
  uint64_t index = 0;
  for (const TPair &p : pairs)
    for (int side = 0; side < 2; ++side) {
      const int half = p.Half[side];
      const TSideCounts first = half == 2 ? win : half == 1 ? draw : lose, second = half == 2 ? lose : half == 1 ? draw : win;
      games.push_back(side == 0 ? Game(index++, p.Seed, names[p.First], names[p.Second], first, second)
                                : Game(index++, p.Seed, names[p.Second], names[p.First], second, first));
    }
  const std::string table = ResultTable(games);
  for (const std::string &row : {std::string("zed  +69.9  [ -33.9, +173.8]"), std::string("amy  -10.0  [ -68.7,  +48.7]"),
                                 std::string("max  -59.9  [-138.1,  +18.3]")})
    EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;
  EXPECT_NE(table.find("95% intervals from the spread of the seeds' scores, every game of a seed one cluster"),
            std::string::npos);
  std::vector<TGameRecord> reversed(games.rbegin(), games.rend());
  EXPECT_EQ(ResultTable(reversed), table);
  TTally folding;
  folding.ExpectPerSeed(6);
  for (const TGameRecord &g : games) folding.Add(g);
  EXPECT_EQ(folding.Table(), table);
}

// Of more matchups than MaxSeedMatchups a tally keeps no seeds together
// (the sums grow as the square of the matchups): the intervals are those of
// pairs, and the table says so.
TEST(Tournament, ManyMatchupsAreClusteredByPair) {
  const TSideCounts win{1, 0, 3, 0, 10, 1}, lose{0, 1, 0, 3, 10, 0};
  std::vector<TGameRecord> games;
  uint64_t index = 0;
  constexpr int Bots = 34;  // 561 matchups
  for (int a = 0; a < Bots; ++a)
    for (int b = a + 1; b < Bots; ++b) {
      const std::string x = "b" + std::to_string(a) + ".bot", y = "b" + std::to_string(b) + ".bot";
      games.push_back(Game(index++, 1, x, y, win, lose));
      games.push_back(Game(index++, 1, y, x, (a + b) % 3 ? win : lose, (a + b) % 3 ? lose : win));
    }
  const std::string table = ResultTable(games);
  EXPECT_NE(table.find("; 95% intervals from the spread of the pairs' scores (of more than 512 matchups, a seed's games "
                       "are not kept together; docs/statistics.md)\n"),
            std::string::npos);
}

// x.bot wins both games of seed 3 and draws the one game of seed 4, in which
// the bots never met. Its rating against builtin (held at 0): 2.5 points of
// 3 games, E = 5/6, 400 log10(5) = +279.6; the clusters' spread (2 - 2 E)^2
// + (1/2 - E)^2 = 2/9 over the information (3 E (1 - E))^2 = (5/12)^2 gives
// the variance 1.28 in natural units, sqrt(1.28) / (ln(10) / 400) = 196.54,
// times 1.959964: -+385.21, [-105.6, +664.8]. Its one pair: WW, +inf.
TEST(Tournament, ATableSaysWhatItCountsAndAStoppedOneSaysItIsPartial) {
  const TSideCounts winner{2, 1, 7, 6, 300, 7}, loser{1, 2, 6, 7, 310, 5}, none{};
  const std::vector<TGameRecord> games = {
      Game(0, 3, "x.bot", "builtin", winner, loser, true, 1200, 40),
      Game(1, 3, "builtin", "x.bot", loser, winner, true, 900, 35),
      Game(2, 4, "x.bot", "builtin", none, none, false),
  };
  const std::string table = ResultTable(games);
  const std::string expected[] = {
      "2 bots, 3 games of 3000 ticks, seeds 3 to 4, 1 pair (a seed's two games, the sides swapped) and 1 incomplete "
      "pair; a game is won by more kills, else drawn; a win scores 1, a draw 1/2\n",
      "bot         Elo      95% interval  games  wins  draws  losses  score  kills  deaths  wounds dealt  taken  shots  "
      "hits/shot\n",
      "x.bot    +279.6  [-105.6, +664.8]      3     2      1       0  83.3%      4       2            14     12    600  "
      "    0.023\n",
      "builtin     0.0          (anchor)      3     0      1       2  16.7%      2       4            12     14    620  "
      "    0.016\n",
      "matchup (the first bot's side)  games  wins  draws  losses  pairs  LL  LD  DD+WL  WD  WW   score   Elo  95% "
      "interval     LOS  no contact (of draws)\n",
      "x.bot vs builtin                    3     2      1       0      1   0   0      0   0   1  100.0%  +inf  [+inf, "
      "+inf]  100.0%               1 (100%)\n",
      "No contact (no shot fired, neither bot ever had the other in sight or near): 1 game of 3, 100% of the 1 draw\n",
      "Incomplete pairs (one game of a seed without the other), left out of the pair figures: x.bot vs builtin: 1 (seed "
      "4)\n",
  };
  for (const std::string &line : expected) EXPECT_NE(table.find(line), std::string::npos) << line << "\n" << table;
  EXPECT_EQ(table.find("PARTIAL"), std::string::npos);
  EXPECT_EQ(table.find("nan"), std::string::npos);
  EXPECT_TRUE(ResultTable(games, "stopped by SIGTERM").starts_with("PARTIAL (stopped by SIGTERM)\n2 bots, 3 games"));
  EXPECT_EQ(ResultTable({}, "stopped by SIGHUP"), "PARTIAL (stopped by SIGHUP): no game finished.\n");
  EXPECT_EQ(ResultTable({}), "No games.\n");
}

// A bot that never lost a point is +inf with no interval, and the table
// says why; without builtin the mean of the rated bots is 0.
TEST(Tournament, ATableOfABotThatNeverLostSaysItIsInfinitelyStronger) {
  const TSideCounts winner{1, 0, 3, 0, 30, 4}, loser{0, 1, 0, 3, 0, 0}, even{0, 0, 1, 1, 10, 1};
  const std::vector<TGameRecord> games = {
      Game(0, 1, "a.bot", "b.bot", winner, loser, true, 500, 100),
      Game(1, 1, "b.bot", "a.bot", loser, winner, true, 500, 100),
      Game(2, 1, "b.bot", "c.bot", even, even, true, 0, 50),
      Game(3, 1, "c.bot", "b.bot", even, even, true, 0, 50),
  };
  const std::string table = ResultTable(games);
  EXPECT_NE(table.find("\na.bot  +inf                    2     2      0       0  100.0%"), std::string::npos) << table;
  EXPECT_NE(table.find("\nb.bot   0.0    [0.0, 0.0]      4     0      2       2   25.0%"), std::string::npos) << table;
  EXPECT_NE(table.find("their mean at 0"), std::string::npos) << table;
  EXPECT_NE(table.find("+inf: a.bot never lost a point to the rated bots"), std::string::npos) << table;
  EXPECT_EQ(table.find("nan"), std::string::npos) << table;
}

// Stopped from outside: the games under way are abandoned after their tick,
// no game after one abandoned is reported, so what was played is the plan's
// first games; a game that would last a billion ticks ends at once.
TEST(Tournament, AStopAbandonsTheGamesUnderWayAndKeepsAPrefixOfThePlan) {
  TTournament t = Small(2);
  t.Games = 40;
  std::atomic<bool> stop{false};
  std::vector<TGameRecord> games;
  TRunHooks hooks;
  hooks.Stop = &stop;
  hooks.Finished = [&](const TGameRecord &g) {
    games.push_back(g);
    if (games.size() == 5) stop = true;
    return true;
  };
  const TTournamentEnd end = RunTournament(t, hooks);
  EXPECT_EQ(end.Kind, TTournamentEnd::Stopped);
  EXPECT_EQ(end.Reported, games.size());
  EXPECT_GE(games.size(), 5u);
  // Games that finished ahead of a slower one wait for it and are reported
  // with it, after the stop too; how many there are depends on how long each
  // game takes (a game of many missiles takes several of the others' time).
  // A thread takes no game more than 16 ahead of the last one reported (the
  // runner's window), and each may end one more in the ticks before it looks
  // at the stop: no more than that is reported, far short of the plan.
  EXPECT_LE(games.size(), 5u + 16 * t.Jobs + t.Jobs);
  EXPECT_LT(games.size(), GameCount(t));
  for (size_t i = 0; i < games.size(); ++i) EXPECT_EQ(games[i].Index, i) << "the plan's first games, in order";

  t.Ticks = 1000000000;  // some ten minutes a game
  stop = false;
  games.clear();
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunTournament(t, hooks).Kind, TTournamentEnd::Stopped);
  stopper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "the games under way were abandoned";
  EXPECT_TRUE(games.empty());
}

// The caller's decision ends the tournament with the game it was told of:
// the same games on any number of threads.
TEST(Tournament, ADecisionEndsItWithTheSameGamesOnAnyNumberOfThreads) {
  for (unsigned jobs : {1u, 3u}) {
    TTournament t = Small(jobs);
    t.Games = 20;
    t.Ticks = 500;
    std::vector<TGameRecord> games;
    TRunHooks hooks;
    hooks.Finished = [&](const TGameRecord &g) {
      games.push_back(g);
      return games.size() < 7;
    };
    const TTournamentEnd end = RunTournament(t, hooks);
    EXPECT_EQ(end.Kind, TTournamentEnd::Decided);
    EXPECT_EQ(end.Reported, 7u);
    ASSERT_EQ(games.size(), 7u) << jobs;
    EXPECT_EQ(games.back().Index, 6u);
  }
}

// A system with no thread left to give (ulimit -u): the run ends with the
// reason and the games played so far.
TEST(Tournament, AThreadThatCannotBeStartedEndsItWithTheGamesDone) {
  TTournament t = Small(4);
  t.Games = 200;
  t.Ticks = 500;
  int started = 0;
  t.StartThread = [&started](std::function<void()> f) {
    if (++started == 2) throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
    return std::thread(std::move(f));
  };
  std::vector<TGameRecord> games;
  TRunHooks hooks;
  hooks.Finished = [&](const TGameRecord &g) {
    games.push_back(g);
    return true;
  };
  const TTournamentEnd end = RunTournament(t, hooks);
  EXPECT_EQ(end.Kind, TTournamentEnd::ThreadFailed);
  EXPECT_EQ(end.Failure, "cannot start thread 3 of 4: Resource temporarily unavailable");
  EXPECT_EQ(end.Reported, games.size());
  EXPECT_LT(games.size(), GameCount(t));
  for (size_t i = 0; i < games.size(); ++i) EXPECT_EQ(games[i].Index, i);
}

// A row as the CSV has it, with fields changed.
std::string Row(std::map<size_t, std::string> changed = {}) {
  std::vector<std::string> f = {"0",  "1",  "3000", "a", "b",  "1", "0", "3", "3", "10", "1",
                                "0",  "1",  "3",    "3", "9",  "0", "a", "1", "77", "20", "", "",
                                "skirmo --versus a b --seed 1 --ticks 3000"};
  for (const auto &[i, v] : changed) f[i] = v;
  std::string row;
  for (size_t i = 0; i < f.size(); ++i) row += (i ? "," : "") + f[i];
  return row + "\n";
}

// A bot's name is a path, which may hold any byte but NUL: a CSV row holds
// it (quoted when it holds a comma, a quote, a CR or an LF, the quote
// doubled; a quoted field spans lines) and reads back as the same name,
// with the byte-order mark and CR LF ends of a spreadsheet too. A quote
// inside a field that does not start with one is read as itself.
TEST(Tournament, NamesOfAnyBytesSurviveTheCsv) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  const std::vector<std::string> names = {every, "new\nline.bot", "cr\r\nlf\r.bot", "a \"quoted\", name",
                                          "\"", "\"\"", ",", "x\n", "builtin"};
  EXPECT_EQ(CsvField("a\"b"), "\"a\"\"b\"") << "a field holding a quote is quoted";
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("a b'c"), "a b'c");
  EXPECT_EQ(CsvField("\xEF\xBB\xBFx"), "\"\xEF\xBB\xBFx\"") << "a mark at the start of a text is no part of it";
  std::vector<TGameRecord> games;
  std::string csv = CsvHeader();
  for (size_t i = 0; i < names.size(); ++i) {
    TGameRecord r;
    r.Index = i;
    r.Seed = static_cast<uint32_t>(i + 1);
    r.Ticks = 3000;
    r.Bots[0] = names[i];
    r.Bots[1] = names[(i + 1) % names.size()];
    r.Sides[0] = {static_cast<uint32_t>(i % 3), 1, 2, 3, 40, 2};
    r.Sides[1] = {1, 2, 3, 6, 50, 4};
    games.push_back(r);
    csv += CsvRow(r);
  }
  EXPECT_EQ(ReadCsv(csv, "t.csv"), games);
  // As a spreadsheet may save it: a byte-order mark and CR LF line ends
  // (those inside quoted fields are the names' own).
  std::string crlf = "\xEF\xBB\xBF" + CsvHeader().substr(0, CsvHeader().size() - 1) + "\r\n";
  for (const TGameRecord &r : games) {
    const std::string row = CsvRow(r);
    crlf += row.substr(0, row.size() - 1) + "\r\n";
  }
  EXPECT_EQ(ReadCsv(crlf, "t.csv"), games);

  // A quote inside a field that does not start with one (in a CSV of the
  // older columns).
  const std::string row = "0,1,3000,a\"b,c\"\",1,0,3,0,10,1,0,1,0,3,9,0,a\"b,skirmo\n";
  const std::vector<TGameRecord> read = ReadCsv(
      "game,seed,ticks,bot0,bot1,kills0,deaths0,wounds_dealt0,wounds_taken0,shots0,hits0,kills1,deaths1,"
      "wounds_dealt1,wounds_taken1,shots1,hits1,winner,command\n" + row,
      "t.csv");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Bots[0], "a\"b");
  EXPECT_EQ(read[0].Bots[1], "c\"\"");
  // A record that spans lines does not change the numbers of the lines after
  // it: game 1's row takes lines 2 to 6 (its names hold an LF each, and its
  // command both).
  const std::string spanning = CsvHeader() + CsvRow(games[1]) + "0,x\n";
  try {
    ReadCsv(spanning, "t.csv");
    ADD_FAILURE() << "accepted";
  } catch (const ETextError &e) {
    EXPECT_EQ(std::string(e.what()), "t.csv:7: 2 fields where a game has 24");
  }
}

// The command of a game, said to a POSIX shell, gives the program exactly
// the names of the bots, whatever bytes they hold; a name that starts with
// '-' gets "./" in front, so it is not read as an option. A stand-in for
// skirmo prints the words it is given.
TEST(Tournament, TheCommandOfAGameIsSafeForAShell) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  const std::pair<std::string, std::string> cases[] = {
      {"data/bots/hunter.bot", "data/bots/hunter.bot"},
      {"a b.bot", "a b.bot"},
      {"it's.bot", "it's.bot"},
      {"$HOME`id`$(id);|&<>*?[a]~{x,y}.bot", "$HOME`id`$(id);|&<>*?[a]~{x,y}.bot"},
      {"new\nline.bot", "new\nline.bot"},
      {"--help", "./--help"},
      {"-x.bot", "./-x.bot"},
      {every, every},
  };
  for (const auto &[name, word] : cases) {
    SCOPED_TRACE(testing::PrintToString(name));
    TGameRecord r;
    r.Seed = 17;
    r.Ticks = 3000;
    r.Bots[0] = name;
    r.Bots[1] = "builtin";
    const std::string script = "skirmo() { printf '%s\\0' \"$@\"; }; " + WatchCommand(r);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string printed;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) printed.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(printed, std::string("--versus\0", 9) + word + '\0' + std::string("builtin\0--seed\0" "17\0--ticks\0" "3000\0", 31));
  }
}

TEST(Tournament, RowsThatCannotBeReadOrCannotHappenSayWhere) {
  const std::string header = CsvHeader();
  ASSERT_EQ(ReadCsv(header + Row(), "t.csv").size(), 1u);
  const std::pair<std::string, std::string> cases[] = {
      {"game,seed\n", "t.csv:1: not the header of a tournament's games"},
      {header + "0,1,3000,a,b\n", "t.csv:2: 5 fields where a game has 24"},
      {header + Row({{21, "12ab"}}), "t.csv:2: hash0: '12ab' is not a bot's hash (16 hexadecimal digits)"},
      {header + Row({{22, "00000000000000000"}}), "t.csv:2: hash1: '00000000000000000' is not a bot's hash"},
      {header + Row({{22, "0000000000000000"}}), "t.csv:2: hash1: '0000000000000000' is not a bot's hash"},
      {header + Row({{21, "ABCDEF0123456789"}}), "t.csv:2: hash0: 'ABCDEF0123456789' is not a bot's hash"},
      {header + Row({{1, "x"}}), "t.csv:2: seed: 'x' is not a number in 0..4294967295"},
      {header + Row({{5, "-1"}}), "t.csv:2: kills0: '-1' is negative"},
      {header + Row({{2, "0"}}), "t.csv:2: ticks: '0' is not a number in 1..1000000000"},
      {header + Row({{17, "b"}}), "t.csv:2: the winner 'b' does not follow from the kills"},
      {header + "0,1,3000,\"a,b,1\n", "t.csv:2: a quoted field that does not end"},
      {header + Row({{4, "a"}}), "t.csv:2: the same bot a in both slots"},
      {header + Row({{10, "11"}}), "t.csv:2: a game cannot have hits0 11 > shots0 10: more hits than shots"},
      {header + Row({{9, "400"}, {10, "1"}}), "t.csv:2: a game cannot have shots0 400: more than 334 shots in 3000 ticks"},
      {header + Row({{5, "2"}, {17, "a"}}), "t.csv:2: a game cannot have kills0 2 > deaths1 1"},
      {header + Row({{12, "2"}}), "t.csv:2: a game cannot have wounds_taken1 3 with deaths1 2"},
      {header + Row({{7, "4"}}), "t.csv:2: a game cannot have wounds_dealt0 4 > wounds_taken1 3"},
      {header + Row({{2, "1"}, {9, "0"}, {10, "0"}, {15, "0"}, {19, "1"}, {20, "1"}}),
       "t.csv:2: a game cannot have deaths0 0 and wounds_taken0 3: more lives lost than 1 tick allows"},
      {header + Row({{18, "0"}}), "t.csv:2: a game cannot have contact 0, but shots, wounds or deaths"},
      {header + Row({{18, "2"}}), "t.csv:2: contact: '2' is neither 0 nor 1"},
      {header + Row({{19, ""}}), "t.csv:2: a game cannot have first_kill is empty, but somebody died"},
      {header + Row({{19, "x"}}), "t.csv:2: first_kill: 'x' is not a number in 1..1000000000"},
      {header + Row({{18, ""}}), "t.csv:2: first_kill and first_wound without contact"},
      {header + Row({{2, "50"}, {9, "5"}, {15, "5"}, {19, "77"}}),
       "t.csv:2: a game cannot have first_kill 77 after the game's last tick 50"},
      {header + Row({{19, "15"}}),
       "t.csv:2: a game cannot have first_kill 15 before first_wound 20: a player of four lives is wounded three "
       "times before it is killed"},
      {header + Row({{19, "1"}, {20, "1"}}),
       "t.csv:2: a game cannot have first_kill 1: four lives are not lost in one tick (no gun has reloaded, the "
       "bodies touching take two a tick at most)"},
      {"", "t.csv:1: an empty file, not a tournament's games (no header: game,seed,ticks,"},
      {"\n\n", "t.csv:1: an empty file, not a tournament's games (no header: game,seed,ticks,"},
      {header + Row({{4, "draw"}, {17, "draw"}, {23, "skirmo --versus a draw --seed 1 --ticks 3000"}}),
       "t.csv:2: the winner 'draw' does not follow from the kills"},
      {header + Row() + "game,seed,ticks,bot0,bot1,kills0,deaths0,wounds_dealt0,wounds_taken0,shots0,hits0,kills1,"
                        "deaths1,wounds_dealt1,wounds_taken1,shots1,hits1,winner,command\n",
       "t.csv:3: a header of other columns than the first one of the file"},
      {header + "0,1,3000,\"a\nb\n\n", "t.csv:2: a quoted field that does not end (it runs to the end of the file)"},
      {header + Row() + "0,1,3000,a\rb,c\r\n",
       "t.csv:3: a CR without LF: lines ended by CR alone are not read (end them with LF or CR LF)"},
      {header + Row({{17, "\"x\ny\""}}), "t.csv:2: the winner 'x?y' does not follow from the kills"},
      {header + std::string("0,1\0,3000\n", 10), "t.csv:2: binary data (a NUL byte)"},
  };
  for (const auto &[text, error] : cases) {
    try {
      ReadCsv(text, "t.csv");
      ADD_FAILURE() << text;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()).substr(0, error.size()), error) << text;
    }
  }
}

// Bots of CSV rows are what they are, not how they were named: the same
// hash under two paths is one bot, two hashes under one name two bots (told
// apart by their hashes' first digits), a bot and its copy that played each
// other two bots, and a row of an earlier CSV (no hash) the hashed bot of
// its plain path when there is one.
TEST(Tournament, BotsOfCsvRowsAreIdentifiedByTheirHashes) {
  const TSideCounts none{};
  auto game = [&](uint32_t seed, const std::string &a, uint64_t ha, const std::string &b, uint64_t hb, size_t line) {
    TGameRecord r = Game(0, seed, a, b, none, none);
    r.Hashes[0] = ha;
    r.Hashes[1] = hb;
    return TReadGame{r, "t.csv", line};
  };
  const uint64_t x = 0x1111222233334444, edited = 0x9999aaaabbbbcccc, builtin = BotHash(BuiltinBot);
  std::vector<TReadGame> games = {
      game(1, "./data/x.bot", x, "builtin", builtin, 2),       // x by one path
      game(2, "data//x.bot", x, "builtin", builtin, 3),        // the same x by another
      game(3, "data/x.bot", 0, "builtin", 0, 4),               // an earlier CSV's row: no hashes
      game(4, "copy.bot", x, "./data/x.bot", x, 5),            // x against its copy
      game(5, "y.bot", edited, "builtin", builtin, 6),         // y.bot as it was
      game(6, "y.bot", 0x5555, "builtin", builtin, 7),         // y.bot edited
  };
  IdentifyBots(games);
  const std::string names[][2] = {{"./data/x.bot", "builtin"}, {"./data/x.bot", "builtin"}, {"./data/x.bot", "builtin"},
                                  {"copy.bot", "./data/x.bot"}, {"y.bot [9999aaaa]", "builtin"},
                                  {"y.bot [00000000]", "builtin"}};
  for (size_t i = 0; i < games.size(); ++i) {
    EXPECT_EQ(games[i].Game.Bots[0], names[i][0]) << i;
    EXPECT_EQ(games[i].Game.Bots[1], names[i][1]) << i;
  }
  // The same games by two paths are given twice.
  std::vector<TReadGame> twice = {game(1, "./data/x.bot", x, "builtin", builtin, 2),
                                  game(1, "data/x.bot", x, "builtin", builtin, 2)};
  twice[1].File = "u.csv";
  IdentifyBots(twice);
  try {
    CheckMerge(twice);
    ADD_FAILURE() << "the same games by two paths were counted twice";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 42), "t.csv:2 and u.csv:2 are the same game (see");
  }
  // One bot in both slots.
  std::vector<TReadGame> both = {game(1, "x.bot", x, "./x.bot", x, 9)};
  try {
    IdentifyBots(both);
    ADD_FAILURE() << "one bot in both slots";
  } catch (const std::runtime_error &e) {
    EXPECT_EQ(std::string(e.what()), "t.csv:9: x.bot and ./x.bot are one bot, in both slots: a tournament never plays that");
  }
  // An earlier CSV (no hash0, hash1) is read; its bots have no hashes.
  const std::string earlier =
      "game,seed,ticks,bot0,bot1,kills0,deaths0,wounds_dealt0,wounds_taken0,shots0,hits0,kills1,deaths1,wounds_dealt1,"
      "wounds_taken1,shots1,hits1,winner,contact,first_kill,first_wound,command\n"
      "0,1,3000,a,b,0,0,0,0,0,0,0,0,0,0,0,0,draw,0,,,skirmo --versus a b --seed 1 --ticks 3000\n";
  const std::vector<TGameRecord> read = ReadCsv(earlier, "e.csv");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Hashes[0], 0u);
  EXPECT_EQ(read[0].Contact, std::optional<bool>(false));
}

// A bot file named draw that wins is written as the winner ./draw, so that
// the winner draw always means a draw; an older CSV's draw for it is read
// too (the kills decide).
TEST(Tournament, ABotNamedDrawThatWinsIsNoDraw) {
  TGameRecord r;
  r.Seed = 1;
  r.Ticks = 3000;
  r.Bots[0] = "draw";
  r.Bots[1] = "b";
  r.Sides[0] = {1, 0, 3, 0, 10, 1};
  r.Sides[1] = {0, 1, 0, 3, 9, 0};
  r.Contact = true;
  r.FirstKill = 77;
  r.FirstWound = 20;
  const std::string row = CsvRow(r);
  EXPECT_NE(row.find(",./draw,1,77,20,"), std::string::npos) << row;
  const std::vector<TGameRecord> back = ReadCsv(CsvHeader() + row, "t.csv");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], r);
  std::string older = row;
  older.replace(older.find(",./draw,"), 8, ",draw,");
  EXPECT_EQ(ReadCsv(CsvHeader() + older, "t.csv").at(0), r);
  r.Sides[0].Kills = 0;
  r.Sides[1].Deaths = 0;
  r.Sides[0].WoundsDealt = 0;
  r.Sides[1].WoundsTaken = 0;
  r.Sides[0].Hits = 0;
  r.Sides[0].Deaths = 0;
  r.Sides[1].WoundsDealt = 0;
  r.Sides[0].WoundsTaken = 0;
  r.FirstKill = r.FirstWound = 0;
  EXPECT_NE(CsvRow(r).find(",draw,1,,,"), std::string::npos) << "a draw: " << CsvRow(r);
}

// A CSV of the older columns (no contact, no first ticks) is read, and the
// table says what it does not know.
TEST(Tournament, RowsOfTheOlderColumnsAreRead) {
  const std::string older =
      "game,seed,ticks,bot0,bot1,kills0,deaths0,wounds_dealt0,wounds_taken0,shots0,hits0,kills1,deaths1,wounds_dealt1,"
      "wounds_taken1,shots1,hits1,winner,command\n"
      "0,1,3000,a,b,1,0,3,3,10,1,0,1,3,3,9,0,a,skirmo --versus a b --seed 1\n"
      "1,1,3000,b,a,0,0,0,0,0,0,0,0,0,0,0,0,draw,skirmo --versus b a --seed 1\n";
  const std::vector<TGameRecord> games = ReadCsv(older, "old.csv");
  ASSERT_EQ(games.size(), 2u);
  EXPECT_FALSE(games[0].Contact);
  EXPECT_EQ(games[0].Sides[0].Kills, 1u);
  const std::string table = ResultTable(games);
  EXPECT_NE(table.find("No contact (no shot fired, neither bot ever had the other in sight or near): unknown (rows of an "
                       "older CSV)\n"),
            std::string::npos)
      << table;
  // Written again, it gets the empty fields of what is unknown, and reads
  // back as it was.
  EXPECT_NE(CsvRow(games[0]).find(",a,,,,,,skirmo --versus a b --seed 1 --ticks 3000\n"), std::string::npos)
      << CsvRow(games[0]);
  EXPECT_EQ(ReadCsv(CsvHeader() + CsvRow(games[0]) + CsvRow(games[1]), "new.csv"), games);
}

TEST(Tournament, AGameGivenTwiceOrGamesOfOtherLengthsCannotBeAddedUp) {
  const TSideCounts none{};
  const TGameRecord a = Game(0, 5, "x.bot", "builtin", none, none, false);
  TGameRecord b = a;
  b.Index = 1;
  std::swap(b.Bots[0], b.Bots[1]);
  TGameRecord longer = b;
  longer.Ticks = 500;
  EXPECT_NO_THROW(CheckMerge({{a, "a.csv", 2}, {b, "b.csv", 2}}));
  const std::pair<std::vector<TReadGame>, std::string> cases[] = {
      {{{a, "a.csv", 2}, {b, "a.csv", 3}, {a, "b.csv", 7}},
       "a.csv:2 and b.csv:7 are the same game (seed 5, x.bot in slot 0 against builtin, 3000 ticks): a game given twice "
       "would count twice"},
      {{{a, "a.csv", 2}, {longer, "b.csv", 4}},
       "a.csv:2 is a game of 3000 ticks, b.csv:4 one of 500: games of different lengths cannot be added up"},
  };
  for (const auto &[games, error] : cases) {
    try {
      CheckMerge(games);
      ADD_FAILURE() << error;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(e.what(), error);
    }
  }
}

// A tournament's game opened in a session as its command opens it (a script
// of its ticks with no key held, a match): at its end the session's result
// (which the caption says) is who won by the kills the tournament counted.
TEST(Tournament, ATournamentsGameInASessionEndsWithTheResultTheTournamentCounted) {
  TTournament t = Small(2);
  t.Ticks = 1500;
  int decided = 0;
  for (const TGameRecord &g : PlayAll(t)) {
    SCOPED_TRACE(CsvRow(g));
    TScript script;
    script.Seed = g.Seed;
    script.Runs.push_back({g.Ticks, 0});
    TSession::TSetup setup;
    setup.Seed = g.Seed;
    for (const TEntrant &e : t.Entrants) {
      if (e.Name == g.Bots[0]) setup.Lineup.Slot0 = e.Bot;
      if (e.Name == g.Bots[1]) setup.Lineup.Slot1 = e.Bot;
    }
    setup.Replay = &script;
    setup.Match = true;
    TSession session(setup);
    while (session.PlayTick(0).Played) {
    }
    ASSERT_EQ(session.RunState(), TSession::TRunState::ReplayEnded);
    auto name = [&](int slot) {
      return "Бот" + std::to_string(slot) + " (" + (g.Bots[slot] == "builtin" ? "builtin" : (Bots / g.Bots[slot]).string()) + ")";
    };
    const uint32_t k0 = g.Sides[0].Kills, k1 = g.Sides[1].Kills;
    const std::string result = k0 == k1  ? "a draw " + std::to_string(k0) + ":" + std::to_string(k1)
                               : k0 > k1 ? name(0) + " wins " + std::to_string(k0) + ":" + std::to_string(k1) +
                                               " against " + name(1)
                                         : name(1) + " wins " + std::to_string(k1) + ":" + std::to_string(k0) +
                                               " against " + name(0);
    decided += k0 != k1;
    EXPECT_TRUE(session.Match());
    EXPECT_EQ(session.Result(), result);
    // Looking back, the result is that of the tick shown.
    session.Show(0);
    EXPECT_EQ(session.Result(), "a draw 0:0");
  }
  EXPECT_GT(decided, 0);
}

}  // namespace
