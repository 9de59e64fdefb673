#pragma once
// Bot against bot, many times: a tournament plays every matchup (pair of its
// bots) on a range of seeds, each seed twice with the sides swapped (the slot
// that ticks first has an edge): the two games of a seed are a pair. It plays
// pair by pair across the matchups, on as many threads as asked, and reports
// every game in the plan's order, so that a tournament stopped at any moment
// has played a prefix of its plan: every matchup within one pair of the
// others. The counts of each game are all a table needs, so a table of games
// played on several machines adds up exactly as if they had been played at
// once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/safe_write.h"
#include "base/textfile.h"
#include "bot/automaton.h"
#include "objects/game.h"

// A bot of the tournament: its name as the command line gave it (a file's
// path, or "builtin"), its tables, and the hash of its text (BotHash; 0:
// none, for a bot that no CSV names).
struct TEntrant {
  std::string Name;
  std::shared_ptr<const TBotRules> Bot;
  uint64_t Hash = 0;
};

// What identifies a bot whatever it is named: a hash (FNV-1a, 64 bits) of
// its text, the bot file as written (the built-in bot's own text); never 0.
uint64_t BotHash(const TBotRules &bot);
// A hash as the CSV writes it: 16 lowercase hexadecimal digits.
std::string HashText(uint64_t hash);

// What one side did in a game.
struct TSideCounts {
  uint32_t Kills = 0;        // the other player killed by its missile or its body
  uint32_t Deaths = 0;       // killed, whatever by
  uint32_t WoundsDealt = 0;  // the other player wounded (a hit that did not kill) by its missile or its body
  uint32_t WoundsTaken = 0;  // wounded (not killed), whatever by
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
  uint64_t Hashes[2] = {0, 0};  // the bots' BotHash; 0: unknown (a row of an earlier CSV)
  TSideCounts Sides[2];
  // Whether the bots met at all: a shot was fired, or a bot had the other in
  // sight or near at the end of a tick. Unknown in a row of an older CSV.
  std::optional<bool> Contact;
  // The tick of the game's first kill and of its first wound (0: none), each
  // whoever it struck; unknown where Contact is.
  uint64_t FirstKill = 0, FirstWound = 0;
  // Who played slot 0 and slot 1 by their places in the entrants of the
  // tournament that played the game (RunPlan); NoEntrant in a game played
  // alone and in a row read from a CSV.
  static constexpr size_t NoEntrant = SIZE_MAX;
  size_t Entrants[2] = {NoEntrant, NoEntrant};
  // 0 or 1: the side with more kills; -1: a draw.
  int Winner() const;
  bool operator==(const TGameRecord &) const = default;
};

// Counts a game as it is played (the game's watcher).
class TScoreKeeper : public TGameWatcher {
 public:
  void BeginTick(uint64_t tick) override { tick_ = tick; }
  void Played(const TPlayEvent &e) override;
  TSideCounts Sides[2];
  uint64_t FirstKill = 0, FirstWound = 0;

 private:
  uint64_t tick_ = 0;
};

// Plays one game of two bots without a log: T ticks with no key held (no
// human plays), counted. stopped, when given, is asked after every 32nd tick:
// true abandons the game (nothing is returned).
std::optional<TGameRecord> PlayMatch(const TEntrant &slot0, const TEntrant &slot1, uint32_t seed, uint64_t ticks,
                                     const std::function<bool()> &stopped = {});

struct TTournament {
  std::vector<TEntrant> Entrants;
  uint64_t Games = 100;  // per matchup, an even number
  uint64_t Ticks = 3000;
  uint32_t Seed = 1;     // the first seed
  unsigned Jobs = 1;     // threads
  // The word the commands of the CSV and of --list start with.
  std::string Program = "skirmo";
  // Starts a thread that runs f; empty: std::thread. A test stands in for a
  // system that has no thread left to give (std::system_error).
  std::function<std::thread(std::function<void()>)> StartThread;
};

// The plan, made game by game as it is asked for, never held whole. The
// matchups in order: (0, 1), (0, 2) ... (0, n-1), (1, 2) ...; round r plays
// seed Seed + r, every matchup's pair in turn, the first game of a pair with
// the matchup's first bot in slot 0, the second with the sides swapped:
// game (r * matchups + m) * 2 + side.
struct TPlannedGame {
  uint64_t Index;
  uint32_t Seed;
  size_t Slot0, Slot1;  // entrants
};
uint64_t MatchupCount(const TTournament &t);
// Every game of the plan: matchups * Games; std::overflow_error when that
// does not fit in 64 bits.
uint64_t GameCount(const TTournament &t);
TPlannedGame PlannedGame(const TTournament &t, uint64_t index);

// How a run of a tournament ended.
struct TTournamentEnd {
  enum TKind {
    Complete,      // every game of the plan was played
    Stopped,       // the stop flag was set
    Decided,       // the caller ended it (Finished returned false)
    ThreadFailed,  // a thread could not be started, or memory ran out; Failure says why
  };
  TKind Kind = Complete;
  uint64_t Reported = 0;  // the games reported: the plan's first ones
  std::string Failure;
};

struct TRunHooks {
  // Set from outside (a signal, a clock): the games under way are abandoned
  // after their tick, no new one starts.
  const std::atomic<bool> *Stop = nullptr;
  // Told of each finished game in the plan's order, as soon as it and every
  // game before it have finished, under a lock (one call at a time). False
  // ends the tournament with this game: no later one is reported.
  std::function<bool(const TGameRecord &)> Finished;
};

// Any plan of games among the entrants of a tournament: how many, and game
// by game, who plays in which slot on which seed. Game is asked from every
// thread that plays, at any time, so it must only compute.
struct TPlan {
  uint64_t Count = 0;
  std::function<TPlannedGame(uint64_t index)> Game;
};

// Plays the games of the plan among t.Entrants (t.Ticks each) on t.Jobs
// threads (this one and t.Jobs - 1 more). Only a prefix of the plan is ever
// reported: a game abandoned at a stop ends the games reported, whatever
// finished after it. Each record's Index is its index in the plan, its
// Entrants the plan's Slot0 and Slot1.
TTournamentEnd RunPlan(const TTournament &t, const TPlan &plan, const TRunHooks &hooks);

// The plan of every matchup (PlannedGame), played by RunPlan.
TTournamentEnd RunTournament(const TTournament &t, const TRunHooks &hooks);

// ---- the CSV --------------------------------------------------------------------

// The CSV header and one row per game (with the command that plays the game
// in the window).
std::string CsvHeader();
std::string CsvRow(const TGameRecord &r, const std::string &program = "skirmo");

// A tournament's CSV as text: at most 256 MiB (about a million games of rows
// of some 270 bytes), a line at most 64 KiB (a row of the longest paths the
// system opens, quoted, takes about 41 KiB). A CR is data inside a quoted
// field (a path may hold one).
constexpr size_t MaxCsvBytes = 256 * 1024 * 1024;
constexpr size_t MaxCsvLine = 64 * 1024;
inline constexpr TTextKind CsvText{"CSV", MaxCsvBytes, MaxCsvLine, TTextKind::CrData};
// The CSV as messages name it when it is written, and its file of its own
// when it cannot be (base/safe_write.h).
inline constexpr TOutputKind CsvOutput{"CSV", "skirmo-tournament-XXXXXX.csv"};

// Rows read back from a CSV file's text (also one of the earlier header,
// without the bots' hashes, and of the older one, without contact and first
// ticks either); a row that cannot be read, or that no
// game can have played, is an ETextError "FILE:LINE: reason". rowLines, when
// given, gets the line each row starts on.
std::vector<TGameRecord> ReadCsv(const std::string &text, const std::string &fileName,
                                 std::vector<size_t> *rowLines = nullptr);
// Reads a CSV file (base/textfile.h) and its rows; what cannot be read is an
// ETextError. id, when given, is set to the file read.
std::vector<TGameRecord> ReadCsvFile(const std::string &path, TFileId *id = nullptr,
                                     std::vector<size_t> *rowLines = nullptr);

// The command that plays a game in the window as the tournament played it
// (its bots, seed and ticks), safe for a POSIX shell: each path is one word
// that names exactly that file, whatever bytes it holds.
// program: the word the command starts with (the program as the shell finds it).
std::string WatchCommand(const TGameRecord &r, const std::string &program = "skirmo");
// A word for a POSIX shell that stands for the bot's name as the program
// reads it: as it is when the shell reads nothing else into it, else in
// single quotes; a path starting with '-' gets "./" in front, so that it is
// not read as an option.
std::string ShellWord(const std::string &name);
// The line of --list for a game.
std::string ListLine(const TGameRecord &r, const std::string &program = "skirmo");
