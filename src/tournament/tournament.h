#pragma once
// Bot against bot, many times: a tournament plays every pair of its bots on
// a range of seeds, each seed twice with the sides swapped (the slot that
// ticks first has an edge), on as many threads as asked, and counts what
// happened in every game. The counts of each game are all a table needs, so a
// table of games played on several machines adds up exactly as if they had
// been played at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/safe_write.h"
#include "base/textfile.h"
#include "bot/automaton.h"
#include "objects/game.h"

// A bot of the tournament: its name as the command line gave it (a file's
// path, or "builtin") and its tables.
struct TEntrant {
  std::string Name;
  std::shared_ptr<const TBotRules> Bot;
};

// What one side did in a game.
struct TSideCounts {
  uint32_t Kills = 0;        // the other player killed by its missile or its body
  uint32_t Deaths = 0;       // killed, whatever by
  uint32_t WoundsDealt = 0;  // the other player wounded by its missile or its body
  uint32_t WoundsTaken = 0;  // wounded, whatever by
  uint32_t Shots = 0;        // missiles fired
  uint32_t Hits = 0;         // its missiles that wounded or killed the other player
  bool operator==(const TSideCounts &) const = default;
};

// One game: the seed, who played which side, and the counts of each side.
struct TGameRecord {
  uint64_t Index = 0;  // in the tournament's order
  uint32_t Seed = 0;
  uint64_t Ticks = 0;
  std::string Bots[2];  // slot 0 (yellow), slot 1
  TSideCounts Sides[2];
  // 0 or 1: the side with more kills; -1: a draw.
  int Winner() const;
  bool operator==(const TGameRecord &) const = default;
};

// Counts a game as it is played (the game's watcher).
class TScoreKeeper : public TGameWatcher {
 public:
  void Played(const TPlayEvent &e) override;
  TSideCounts Sides[2];
};

// Plays one game of two bots without a log: T ticks with no key held (no
// human plays), counted.
TGameRecord PlayMatch(const TEntrant &slot0, const TEntrant &slot1, uint32_t seed, uint64_t ticks);

struct TTournament {
  std::vector<TEntrant> Entrants;
  uint64_t Games = 100;  // per pair of bots, an even number
  uint64_t Ticks = 3000;
  uint32_t Seed = 1;     // the first seed
  unsigned Jobs = 1;     // threads
};

// The games of a tournament in order: for every pair (i < j) of entrants,
// Games games on seeds Seed, Seed, Seed + 1, Seed + 1, ..., the first of each
// seed with bot i in slot 0, the second with the sides swapped.
struct TPlannedGame {
  uint64_t Index;
  uint32_t Seed;
  size_t Slot0, Slot1;  // entrants
};
std::vector<TPlannedGame> PlanGames(const TTournament &t);

// Plays the games on t.Jobs threads and returns the records of those
// finished, in the order of the plan. done(finished, total) is called after
// every game, from the thread that played it (under a lock: one call at a
// time). Playing stops soon once stop is set: the games under way end, no
// new one starts.
std::vector<TGameRecord> RunTournament(const TTournament &t, const std::atomic<bool> &stop,
                                       const std::function<void(uint64_t, uint64_t)> &done = {});

// ---- the table and the CSV ------------------------------------------------------

// The CSV header and one row per game (with the command that plays the game
// in the window).
std::string CsvHeader();
std::string CsvRow(const TGameRecord &r);

// A tournament's CSV as text: at most 256 MiB (a million games of 250-byte
// rows), a line at most 64 KiB (a row of the longest paths the system opens,
// quoted, takes about 41 KiB). A CR is data inside a quoted field (a path may
// hold one).
constexpr size_t MaxCsvBytes = 256 * 1024 * 1024;
constexpr size_t MaxCsvLine = 64 * 1024;
inline constexpr TTextKind CsvText{"CSV", MaxCsvBytes, MaxCsvLine, TTextKind::CrData};
// The CSV as messages name it when it is written, and its file of its own
// when it cannot be (base/safe_write.h).
inline constexpr TOutputKind CsvOutput{"CSV", "skirmo-tournament-XXXXXX.csv"};

// Rows read back from a CSV file's text; a row that cannot be read is an
// ETextError "FILE:LINE: reason".
std::vector<TGameRecord> ReadCsv(const std::string &text, const std::string &fileName);
// Reads a CSV file (base/textfile.h) and its rows; what cannot be read is an
// ETextError. id, when given, is set to the file read.
std::vector<TGameRecord> ReadCsvFile(const std::string &path, TFileId *id = nullptr);

// The table of the games: per bot, and per pair head to head. partial: the
// tournament was stopped before all its games were played.
std::string ResultTable(const std::vector<TGameRecord> &games, bool partial);

// The command that plays a game in the window, safe for a POSIX shell: each
// path is one word that names exactly that file, whatever bytes it holds.
std::string WatchCommand(const TGameRecord &r);
// A word for a POSIX shell that stands for the bot's name as the program
// reads it: as it is when the shell reads nothing else into it, else in
// single quotes; a path starting with '-' gets "./" in front, so that it is
// not read as an option.
std::string ShellWord(const std::string &name);
// The Wilson score interval of a share p of n games, 95%: [low, high].
void WilsonInterval(double p, double n, double &low, double &high);
