#pragma once
// The table of a tournament's games: one rating per bot from all the games
// at once, and every matchup with its pairs (the two games of a seed, the
// sides swapped), its Elo difference, interval and likelihood of
// superiority; what happened in the games. It is counted game by game, in
// any order, so the games of a tournament played at once and those of its
// shards read back from their CSVs give the same table.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tournament/statistics.h"
#include "tournament/tournament.h"

class TTally {
 public:
  // Counts a game. A game whose seed and bots pair it with one counted
  // before, the sides swapped, completes that pair.
  void Add(const TGameRecord &game);
  uint64_t Games() const { return games_; }
  // The complete pairs of a against b, from a's side.
  TPentanomial PairsOf(const std::string &a, const std::string &b) const;
  // The table. partial: "" for all the games planned, else why there are
  // fewer (the first line says so).
  std::string Table(const std::string &partial = "") const;

 private:
  struct TBot {
    uint64_t Games = 0, Wins = 0, Draws = 0, Losses = 0;
    uint64_t Kills = 0, Deaths = 0, WoundsDealt = 0, WoundsTaken = 0, Shots = 0, Hits = 0;
    // Where it first plays: the order of the bots is that of the tournament's
    // command line, as its first seed shows it.
    std::tuple<uint32_t, uint64_t, int> First{UINT32_MAX, UINT64_MAX, 2};
  };
  // From the side of the name that sorts first.
  struct TMatchup {
    uint64_t Games = 0, Wins = 0, Draws = 0, Losses = 0, Kills = 0, Deaths = 0;
    uint64_t NoContact = 0, ContactUnknown = 0;
    TPentanomial Pairs;
    // Games beyond a pair's two (the same game given twice): counted alone.
    std::array<uint64_t, 3> Extra{};
  };
  // A pair waiting for its other game: the first-sorting bot's points, twice
  // (0, 1, 2), in the game where it had slot 0 or 1 (-1: not played).
  struct TPending {
    int Points[2] = {-1, -1};
  };
  using TNames = std::pair<std::string, std::string>;

  std::map<std::string, TBot> bots_;
  std::map<TNames, TMatchup> matchups_;
  std::map<std::tuple<std::string, std::string, uint32_t, uint64_t>, TPending> pending_;
  uint64_t games_ = 0;
  uint64_t minTicks_ = UINT64_MAX, maxTicks_ = 0;
  uint32_t minSeed_ = UINT32_MAX, maxSeed_ = 0;
};

// The table of these games (a tally of them).
std::string ResultTable(const std::vector<TGameRecord> &games, const std::string &partial = "");

// A game as --table read it: the file and line of its row.
struct TReadGame {
  TGameRecord Game;
  std::string File;
  size_t Line = 0;
};
// Games from CSV files that cannot be added up: a game given twice (the same
// bots in the same slots, seed and ticks) or games of different lengths. An
// std::runtime_error names both rows.
void CheckMerge(const std::vector<TReadGame> &games);

// An Elo figure to a tenth: "+38.4", "-12.0", "0.0", "+inf", "-inf".
std::string EloText(double v);
// A share as a percentage to a tenth: "55.5%".
std::string PercentText(double share);

// "1 game", "2 games".
std::string Counted(uint64_t n, const std::string &singular, const std::string &plural = "");
