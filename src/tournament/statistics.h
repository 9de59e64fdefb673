#pragma once
// What the games of bot against bot say, as engine testers say it: the two
// games of a seed, the sides swapped, are a pair, and a pair is the unit of
// chance (the arena and the slot that ticks first are the same for both sides
// of it, so its two games are no independent draws). From the pairs of two
// bots: the score, the logistic Elo difference with its 95% interval from the
// variance of the pair scores, the likelihood of superiority, and the
// log-likelihood ratio of a sequential test (GSPRT on the pentanomial model).
// From all the games of many bots at once: one rating per bot by maximum
// likelihood (Bradley-Terry in Elo units, a draw half a win) with intervals
// from the spread of the seeds' scores (every game of a seed one cluster).
// After a sequential test: estimates that account for its stopping rule.
// docs/statistics.md has the formulas and their sources.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The logistic Elo difference of an expected score s (0..1):
// 400 log10(s / (1 - s)); -infinity at 0, +infinity at 1.
double EloOfScore(double s);
// The expected score of an Elo difference: 1 / (1 + 10^(-elo / 400)).
double ScoreOfElo(double elo);
// The standard normal distribution function.
double NormalCdf(double z);
// The two-sided 95% quantile of the standard normal distribution.
inline constexpr double Z95 = 1.959963984540054;

// The pairs of two bots, counted by what the first bot scored in the pair:
// 0, 1/2, 1, 3/2 or 2 points (LL, LD, DD or WL, WD, WW).
struct TPentanomial {
  std::array<uint64_t, 5> Count{};
  uint64_t Pairs() const;
  // The same pairs from the second bot's side.
  TPentanomial Reversed() const;
  bool operator==(const TPentanomial &) const = default;
};

// What the pairs say of the first bot. Every figure is a number or an
// infinity, never NaN.
struct TPairEstimate {
  uint64_t Pairs = 0;
  double Score = 0.5;     // its points per game, 0..1 (0.5 without pairs)
  double StdError = 0;    // of Score: the standard deviation of a pair's score over sqrt(pairs)
  double ScoreLow = 0, ScoreHigh = 1;  // Score -+ Z95 StdError, within 0..1
  double Elo = 0, EloLow = 0, EloHigh = 0;  // the same as Elo differences
  double Los = 0.5;       // likelihood of superiority: P(it is the stronger one)
};
TPairEstimate EstimatePairs(const TPentanomial &pairs);

// The generalized log-likelihood ratio of "the first bot is ELO1 stronger"
// against "it is ELO0 stronger" (logistic Elo) for these pairs, on the
// pentanomial model (each hypothesis: the most likely distribution of pair
// scores with the hypothesis' expected score). 0 without pairs.
double PentanomialLlr(const TPentanomial &pairs, double elo0, double elo1);

// A sequential probability ratio test of ELO0 against ELO1 with error rates
// alpha (accepting ELO1 when ELO0 holds) and beta (the other way).
struct TSprt {
  double Elo0 = 0, Elo1 = 5, Alpha = 0.05, Beta = 0.05;
  // Wald's bounds: log(beta / (1 - alpha)) and log((1 - beta) / alpha).
  double Lower() const;
  double Upper() const;
  enum TVerdict { Undecided, Weaker, Stronger };  // Weaker: ELO0 accepted; Stronger: ELO1
  TVerdict Judge(double llr) const;
};

// What the pairs say of the first bot once a sequential test has stopped on
// them: the Elo estimate, its 95% interval and the likelihood of superiority
// with the stopping rule accounted for. For each expected score s, pairs
// drawn from the most likely distribution with that score (the family the
// test weighs) make the LLR path about a Brownian motion with the drift and
// variance of a pair's LLR, stopped at Wald's bounds (moved out for looking
// once a pair) or when the pairs ran out. The outcomes are ordered stage by
// stage (an earlier exit above is the larger outcome, an earlier exit below
// the smaller, a test that ran out by its LLR); the estimate is the s at
// which an outcome above the one seen, and one at least it, have chances
// adding up to 1 (median-unbiased, mid-p), the interval's bounds where an
// outcome at least it has 2.5% and one above it 97.5%, LOS one less the
// mid-p chance at 0 Elo. verdict: how the test ended (Undecided: the pairs
// ran out, or the run was stopped). When every pair scored the same there is
// no spread: the fixed-sample figures of EstimatePairs are returned.
struct TSequentialEstimate {
  double Elo = 0, EloLow = 0, EloHigh = 0;
  double Los = 0.5;
};
TSequentialEstimate SequentialEstimate(const TPentanomial &pairs, const TSprt &sprt, TSprt::TVerdict verdict);

// The chance that a Brownian motion W(t) = drift t + B(t) from 0, stopped
// when it leaves (low, high) (low < 0 < high), has left it above by time t
// (Above), below (Below), or is still inside at t at least at w (Inside).
struct TStoppedBrownian {
  double Drift = 0, Low = -1, High = 1;
  double Above(double t) const;
  double Below(double t) const;
  double Inside(double t, double w) const;
};

// ---- ratings of many bots -------------------------------------------------------

// What two bots did against each other, from the first's side: its complete
// pairs, and the games that are in no complete pair.
struct TMatchupCounts {
  size_t First = 0, Second = 0;  // bots by index
  TPentanomial Pairs;
  std::array<uint64_t, 3> Singles{};  // the first bot's losses, draws and wins
};

struct TRating {
  enum TKind {
    Rated,   // Elo with its 95% interval [Low, High]
    Anchor,  // the bot held at 0
    Above,   // +infinity: it and the bots it took points from never lost a point to the rated bots
    Below,   // -infinity: the rated bots took every point from it, directly or through others
    Apart,   // no chain of games ties it to the rated bots
    NoGames,
  };
  TKind Kind = NoGames;
  double Elo = 0, Low = 0, High = 0;
};

// The games of each seed across the matchups, as the sums that the
// covariance clustered by seed needs: for matchups i and j (indices into
// the matchups rated), the sums over the seeds of S_i S_j, S_i n_j, n_i S_j
// and n_i n_j, where S_i is the first bot's points in the seed's games of
// matchup i and n_i their number.
struct TSeedSums {
  size_t Matchups = 0;
  std::vector<std::array<double, 4>> Cross;  // Matchups x Matchups, row by row
  std::array<double, 4> &At(size_t i, size_t j) { return Cross[i * Matchups + j]; }
  const std::array<double, 4> &At(size_t i, size_t j) const { return Cross[i * Matchups + j]; }
};

// One rating per bot from all the games at once, by maximum likelihood. The
// bot `anchor` is held at 0, or, when anchor is -1, the mean of the rated
// bots is. Bots whose ratings would be infinite (they never lost a point, or
// never took one, to the others) are marked so: the finite ratings are those
// of the bots strongly tied by games to the anchor (or, without one, to the
// largest such group). The intervals come from a sandwich covariance whose
// clusters are the seeds, every game of a seed in any matchup one cluster
// (seeds given: its sums cover every game of the matchups), or else a
// complete pair or a lone game within one matchup.
std::vector<TRating> RateBots(size_t bots, const std::vector<TMatchupCounts> &matchups, int anchor,
                              const TSeedSums *seeds = nullptr);
