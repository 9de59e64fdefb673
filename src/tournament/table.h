#pragma once
// The table of a tournament's games: one rating per bot from all the games
// at once, and every matchup with its pairs (the two games of a seed, the
// sides swapped), its Elo difference, interval and likelihood of
// superiority; what happened in the games. It is counted game by game, in
// any order, so the games of a tournament played at once and those of its
// shards read back from their CSVs give the same table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tournament/statistics.h"
#include "tournament/tournament.h"

// The most matchups whose games a tally keeps together by seed for the
// ratings' intervals: the sums it keeps grow as the square of the matchups
// (512: 8 MiB). Beyond, the intervals are clustered by pair.
inline constexpr size_t MaxSeedMatchups = 512;

// A table as numbers, as a tally counts and rates its games; TableText
// words it.
struct TTableBot {
  std::string Name;
  TRating Rating;
  uint64_t Games = 0, Wins = 0, Draws = 0, Losses = 0;
  uint64_t Kills = 0, Deaths = 0, WoundsDealt = 0, WoundsTaken = 0, Shots = 0, Hits = 0;
};
// A matchup from the side of its bot that plays first (First).
struct TTableMatchup {
  std::string First, Second;
  uint64_t Games = 0, Wins = 0, Draws = 0, Losses = 0;
  uint64_t NoContact = 0, ContactUnknown = 0;  // games without contact; games whose contact no row says
  TPentanomial Pairs;
  TPairEstimate Estimate;  // of Pairs
  // The seeds of its incomplete pairs (one game of a seed without the other),
  // in order; left out of Pairs.
  std::vector<uint32_t> IncompleteSeeds;
};
struct TTableRows {
  uint64_t Games = 0;
  uint64_t MinTicks = 0, MaxTicks = 0;
  uint32_t MinSeed = 0, MaxSeed = 0;
  uint64_t Pairs = 0, IncompletePairs = 0;
  // Best first: the rated bots (+inf, then by Elo, the anchor among them,
  // then -inf), then those no chain of games ties to them; in the order they
  // first play where the rating does not tell them apart.
  std::vector<TTableBot> Bots;
  // In the order of their bots' first games.
  std::vector<TTableMatchup> Matchups;
  bool Anchored = false;  // the built-in bot held at 0; else the bots' mean
  bool BySeed = true;     // intervals clustered by seed; else by pair (more than MaxSeedMatchups matchups)
};

// The table of a tally in words. partial: "" for all the games planned, else
// why there are fewer (the first line says so).
std::string TableText(const TTableRows &table, const std::string &partial = "");

// Pairs completed as their games come in, in any order: the game of a key
// (a matchup's seed) waits for the other game of its seed, the sides
// swapped, and the two make a pair, counted by the first bot's points in
// both. side: 0 for the game with the first bot in slot 0, 1 for the other;
// points: the first bot's, in halves (a loss 0, a draw 1, a win 2).
template <class TKey>
class TPairing {
 public:
  enum TAdded {
    Waits,      // for the other game of its pair
    Completes,  // its pair, counted in pairs
    Repeats,    // a game of this side of the key came before: no part of a pair
  };
  TAdded Add(const TKey &key, int side, int points, TPentanomial &pairs) {
    TPending &p = pending_[key];
    if (p.Points[side] >= 0) return Repeats;
    p.Points[side] = points;
    if (p.Points[1 - side] < 0) return Waits;
    ++pairs.Count[static_cast<size_t>(p.Points[0] + p.Points[1])];
    pending_.erase(key);
    return Completes;
  }
  // A pair waiting for its other game: the first bot's points in the game
  // of each side (-1: not played).
  struct TPending {
    int Points[2] = {-1, -1};
  };
  const std::map<TKey, TPending> &Pending() const { return pending_; }

 private:
  std::map<TKey, TPending> pending_;
};

class TTally {
 public:
  // Counts a game. A game whose seed and bots pair it with one counted
  // before, the sides swapped, completes that pair.
  void Add(const TGameRecord &game);
  uint64_t Games() const { return games_; }
  // How many games a seed has in all (a tournament: two a matchup): a seed
  // that has them all is folded into the sums of its clusters at once, so
  // that a tournament keeps no more than the seeds under way. 0 (unknown):
  // every seed is kept until the table.
  void ExpectPerSeed(uint64_t games) { perSeed_ = games; }
  // The complete pairs of a against b, from a's side.
  TPentanomial PairsOf(const std::string &a, const std::string &b) const;
  // The table as numbers: every bot rated, every matchup's pairs estimated.
  TTableRows Rows() const;
  // The table in words (TableText).
  std::string Table(const std::string &partial = "") const { return TableText(Rows(), partial); }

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
    size_t Id = 0;  // in the order matchups first play
    uint64_t Games = 0, Wins = 0, Draws = 0, Losses = 0, Kills = 0, Deaths = 0;
    uint64_t NoContact = 0, ContactUnknown = 0;
    TPentanomial Pairs;
    // Games beyond a pair's two (the same game given twice): counted alone.
    std::array<uint64_t, 3> Extra{};
  };
  using TNames = std::pair<std::string, std::string>;

  std::map<std::string, TBot> bots_;
  std::map<TNames, TMatchup> matchups_;
  // The pairs of each matchup's seed (and length), from the side of the name
  // that sorts first.
  using TPairKey = std::tuple<std::string, std::string, uint32_t, uint64_t>;
  TPairing<TPairKey> pairing_;
  // The games of a seed (and length) in each matchup, from the side of the
  // name that sorts first: one cluster of the ratings' covariance.
  struct TSeedPart {
    size_t Matchup;  // Id
    uint64_t HalfPoints = 0, Games = 0;
  };
  using TCluster = std::vector<TSeedPart>;
  std::map<std::pair<uint32_t, uint64_t>, TCluster> seeds_;
  // The clusters folded in: for matchups i and j (Ids), the sums of S_i S_j,
  // S_i n_j, n_i S_j, n_i n_j; stride_ x stride_, row by row.
  std::vector<std::array<double, 4>> cross_;
  size_t stride_ = 0;
  uint64_t perSeed_ = 0;
  static void Fold(const TCluster &cluster, std::vector<std::array<double, 4>> &cross, size_t stride);
  uint64_t games_ = 0;
  uint64_t minTicks_ = UINT64_MAX, maxTicks_ = 0;
  uint32_t minSeed_ = UINT32_MAX, maxSeed_ = 0;
};

// A game as --table read it: the file and line of its row.
struct TReadGame {
  TGameRecord Game;
  std::string File;
  size_t Line = 0;
};

// The table of these games (a tally of them).
std::string ResultTable(const std::vector<TGameRecord> &games, const std::string &partial = "");

// The bots of games read from CSV files named by what they are, not by how
// they were named: every row's bots renamed so that one name stands for one
// bot. A bot is its hash (a row of an earlier CSV has none: there it is its
// path, made plain: "./" and "//" dropped), and a row without hashes whose
// plain path is that of exactly one hashed bot is that bot. Bots of one hash
// that played each other (a bot against its copy) are told apart by their
// plain paths. Each bot is named as its first row names it; two bots that
// would so print the same name get their hash's first 8 digits after it,
// "x.bot [1f3a9c07]". An std::runtime_error names the row whose two slots
// hold one bot.
void IdentifyBots(std::vector<TReadGame> &games);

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
