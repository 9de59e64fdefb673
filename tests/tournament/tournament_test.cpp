// Tournaments: the plan (every pair, each seed twice with the sides swapped),
// the counts of each game against the same game played on its own and
// counted from its log and trace, the same table for any number of threads,
// CSV rows that add up to the same table, and stopping early.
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
#include "test_files.h"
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
  const std::atomic<bool> never{false};
  return RunTournament(t, never);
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
      if (by == slot) continue;  // its own missile: nobody's credit
      TSideCounts &other = counted.Sides[by];
      (wounded ? other.WoundsDealt : other.Kills)++;
      if (missile) ++other.Hits;
    }
  return counted;
}

TEST(Tournament, EveryPairPlaysEachSeedTwiceWithTheSidesSwapped) {
  TTournament t = Small(1);
  t.Games = 6;
  const std::vector<TPlannedGame> plan = PlanGames(t);
  ASSERT_EQ(plan.size(), 3u * 6u);
  for (size_t i = 0; i < plan.size(); ++i) EXPECT_EQ(plan[i].Index, i);
  // The first pair: seeds 7, 7, 8, 8, 9, 9; the sides swapped in the second of each.
  for (size_t g = 0; g < 6; ++g) {
    EXPECT_EQ(plan[g].Seed, 7u + g / 2);
    EXPECT_EQ(plan[g].Slot0, g % 2 == 0 ? 0u : 1u);
    EXPECT_EQ(plan[g].Slot1, g % 2 == 0 ? 1u : 0u);
  }
  EXPECT_EQ(plan[6].Slot0, 0u);
  EXPECT_EQ(plan[6].Slot1, 2u);
  EXPECT_EQ(plan[17].Slot0, 2u);
  EXPECT_EQ(plan[17].Slot1, 1u);
}

TEST(Tournament, TheCountsOfEveryGameAreThoseOfTheGamePlayedAloneCountedFromItsLogAndTrace) {
  TTestFolder folder;
  const TTournament t = Small(2);
  const std::vector<TGameRecord> games = PlayAll(t);
  ASSERT_EQ(games.size(), 12u);
  uint64_t kills = 0, wounds = 0, shots = 0, hits = 0;
  std::vector<TGameRecord> counted;
  for (const TGameRecord &g : games) {
    SCOPED_TRACE(CsvRow(g));
    counted.push_back(CountedAlone(g, t));
    for (int side = 0; side < 2; ++side) EXPECT_EQ(counted.back().Sides[side], g.Sides[side]) << "side " << side;
    for (const TSideCounts &s : g.Sides) {
      kills += s.Kills;
      wounds += s.WoundsDealt;
      shots += s.Shots;
      hits += s.Hits;
    }
  }
  EXPECT_GT(kills, 0u) << "games where something happens";
  EXPECT_GT(wounds, kills);
  EXPECT_GT(shots, hits);
  EXPECT_GT(hits, 0u);
  EXPECT_EQ(ResultTable(counted, false), ResultTable(games, false));
}

TEST(Tournament, TheSameGamesTableAndRowsForAnyNumberOfThreads) {
  const std::vector<TGameRecord> one = PlayAll(Small(1));
  const std::vector<TGameRecord> four = PlayAll(Small(4));
  EXPECT_EQ(one, four);
  std::string csv1, csv4;
  for (const TGameRecord &r : one) csv1 += CsvRow(r);
  for (const TGameRecord &r : four) csv4 += CsvRow(r);
  EXPECT_EQ(csv1, csv4);
  EXPECT_EQ(ResultTable(one, false), ResultTable(four, false));
}

TEST(Tournament, RowsSplitOverFilesAddUpToTheTableOfAll) {
  const std::vector<TGameRecord> games = PlayAll(Small(2));
  std::string first = CsvHeader(), second = CsvHeader();
  for (const TGameRecord &r : games) (r.Index % 3 == 0 ? first : second) += CsvRow(r);
  std::vector<TGameRecord> read = ReadCsv(second, "b.csv");
  const std::vector<TGameRecord> more = ReadCsv(first, "a.csv");
  read.insert(read.end(), more.begin(), more.end());
  EXPECT_EQ(read.size(), games.size());
  EXPECT_EQ(ResultTable(read, false), ResultTable(games, false)) << "in any order";
  // Each row reads back as the game it was written from, command included.
  const std::vector<TGameRecord> again = ReadCsv(CsvHeader() + CsvRow(games[5]), "c.csv");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], games[5]);
  // The sixth game: the second pair's first seed, the sides swapped.
  EXPECT_NE(CsvRow(games[5]).find(",skirmo --versus turret.bot builtin --seed 7\n"), std::string::npos)
      << CsvRow(games[5]);
}

TEST(Tournament, ATableSaysWhatItCountsAndAStoppedOneSaysItIsPartial) {
  TGameRecord a;
  a.Seed = 3;
  a.Ticks = 3000;
  a.Bots[0] = "x.bot";
  a.Bots[1] = "builtin";
  a.Sides[0] = {2, 1, 5, 4, 300, 7};
  a.Sides[1] = {1, 2, 4, 5, 310, 5};
  TGameRecord b = a;
  b.Index = 1;
  std::swap(b.Bots[0], b.Bots[1]);
  std::swap(b.Sides[0], b.Sides[1]);  // builtin in slot 0, and it loses again
  TGameRecord c = a;
  c.Index = 2;
  c.Sides[1].Kills = 2;  // a draw
  const std::string table = ResultTable({a, b, c}, false);
  EXPECT_NE(table.find("2 bots, 3 games of 3000 ticks, seeds 3 to 3"), std::string::npos) << table;
  EXPECT_NE(table.find("x.bot           3     2     1      0     2.5   83.3%"), std::string::npos) << table;
  EXPECT_NE(table.find("builtin         3     0     1      2     0.5   16.7%"), std::string::npos) << table;
  EXPECT_NE(table.find("builtin vs x.bot"), std::string::npos) << "a pair once, by the names' order";
  EXPECT_EQ(table.find("PARTIAL"), std::string::npos);
  EXPECT_EQ(ResultTable({a}, true).rfind("PARTIAL (stopped early): ", 0), 0u);

  double low, high;
  WilsonInterval(0.5, 100, low, high);
  EXPECT_NEAR(low, 0.4038, 1e-4);
  EXPECT_NEAR(high, 0.5962, 1e-4);
  WilsonInterval(1.0, 10, low, high);
  EXPECT_NEAR(low, 0.7225, 1e-4);
  EXPECT_NEAR(high, 1.0, 1e-12);
}

TEST(Tournament, StoppedItEndsSoonWithTheGamesFinished) {
  TTournament t = Small(2);
  t.Games = 40;
  std::atomic<bool> stop{false};
  const std::vector<TGameRecord> games = RunTournament(t, stop, [&stop](uint64_t done, uint64_t) {
    if (done == 5) stop = true;
  });
  EXPECT_GE(games.size(), 5u);
  EXPECT_LE(games.size(), 7u) << "only the games under way end";
  for (size_t i = 1; i < games.size(); ++i) EXPECT_LT(games[i - 1].Index, games[i].Index) << "in the plan's order";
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
    r.Sides[0] = {static_cast<uint32_t>(i % 3), 1, 2, 3, 40, 5};
    r.Sides[1] = {1, 0, 3, 2, 50, 4};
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

  // A quote inside a field that does not start with one.
  const std::string row = "0,1,3000,a\"b,c\"\",1,0,0,0,10,1,0,1,0,0,9,0,a\"b,skirmo\n";
  const std::vector<TGameRecord> read = ReadCsv(CsvHeader() + row, "t.csv");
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
    EXPECT_EQ(std::string(e.what()), "t.csv:7: 2 fields where a game has 19");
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
    EXPECT_EQ(printed, std::string("--versus\0", 9) + word + '\0' + std::string("builtin\0--seed\0" "17\0", 18));
  }
}

TEST(Tournament, RowsThatCannotBeReadSayWhere) {
  const std::string header = CsvHeader();
  const std::string row = "0,1,3000,a,b,1,0,0,0,10,1,0,1,0,0,9,0,a,skirmo --versus a b --seed 1\n";
  ASSERT_EQ(ReadCsv(header + row, "t.csv").size(), 1u);
  const std::pair<std::string, std::string> cases[] = {
      {"game,seed\n", "t.csv:1: not the header of a tournament's games"},
      {header + "0,1,3000,a,b\n", "t.csv:2: 5 fields where a game has 19"},
      {header + "0,x,3000,a,b,1,0,0,0,10,1,0,1,0,0,9,0,a,c\n", "t.csv:2: seed: 'x' is not a number"},
      {header + "0,1,3000,a,b,1,0,0,0,10,1,0,1,0,0,9,0,b,c\n", "t.csv:2: the winner 'b' does not follow from the kills"},
      {header + "0,1,3000,\"a,b,1\n", "t.csv:2: a quoted field that does not end"},
      {header + "0,1,3000,\"a\nb\n\n", "t.csv:2: a quoted field that does not end (it runs to the end of the file)"},
      {header + row + "0,1,3000,a\rb,c\r\n",
       "t.csv:3: a CR without LF: lines ended by CR alone are not read (end them with LF or CR LF)"},
      {header + "0,1,3000,a,b,1,0,0,0,10,1,0,1,0,0,9,0,\"x\ny\",c\n",
       "t.csv:2: the winner 'x?y' does not follow from the kills"},
      {header + std::string("0,1\0,3000\n", 10), "t.csv:2: binary data (a NUL byte)"},
  };
  for (const auto &[text, error] : cases) {
    try {
      ReadCsv(text, "t.csv");
      ADD_FAILURE() << text;
    } catch (const std::runtime_error &e) {
      EXPECT_EQ(std::string(e.what()).substr(0, error.size()), error);
    }
  }
}

}  // namespace
