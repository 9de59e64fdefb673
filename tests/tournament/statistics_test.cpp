// The statistics of bot against bot against cases computed by hand
// (docs/statistics.md has the formulas): what the pairs of two bots say,
// the log-likelihood ratio of the sequential test and its error rate, the
// ratings of many bots, and the degenerate cases (all draws, all wins,
// pairs that all score the same), which give numbers or infinities, never
// NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tournament/statistics.h"

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

TPentanomial Pairs(uint64_t ll, uint64_t ld, uint64_t dd, uint64_t wd, uint64_t ww) {
  TPentanomial p;
  p.Count = {ll, ld, dd, wd, ww};
  return p;
}

// Equal, an infinity for an infinity.
void ExpectNear(double actual, double expected, double tolerance, const std::string &what) {
  ASSERT_FALSE(std::isnan(actual)) << what;
  if (std::isinf(expected))
    EXPECT_EQ(actual, expected) << what;
  else
    EXPECT_NEAR(actual, expected, tolerance) << what;
}

TEST(Statistics, EloOfAScoreAndBack) {
  EXPECT_EQ(EloOfScore(0.5), 0.0);
  EXPECT_NEAR(EloOfScore(0.75), 400 * std::log10(3.0), 1e-12);  // 190.8485
  EXPECT_NEAR(EloOfScore(0.9), 400 * std::log10(9.0), 1e-12);   // twice that: odds 3 * 3
  EXPECT_EQ(EloOfScore(1), Inf);
  EXPECT_EQ(EloOfScore(0), -Inf);
  EXPECT_NEAR(ScoreOfElo(EloOfScore(0.3)), 0.3, 1e-15);
  EXPECT_NEAR(NormalCdf(Z95), 0.975, 1e-12);
}

// The mean of a pair's score per game (0, 1/4, 1/2, 3/4, 1), its variance
// over the pairs, the standard error sqrt(variance / pairs), the interval
// mean -+ 1.959964 standard errors and each figure as an Elo difference;
// LOS = Phi((mean - 1/2) / standard error).
TEST(Statistics, WhatThePairsSayAgainstFiguresComputedByHand) {
  struct TCase {
    const char *Name;
    TPentanomial P;
    double Score, StdError, Elo, Low, High, Los;
  } cases[] = {
      // 100 pairs, 26 wins, 170 draws, 4 losses: 22 WD, 2 WW, 4 LD, 72 DD.
      // Mean (4 * 1/4 + 72 * 1/2 + 22 * 3/4 + 2) / 100 = 0.555; variance
      // 0.04 * 0.305^2 + 0.72 * 0.055^2 + 0.22 * 0.195^2 + 0.02 * 0.445^2 =
      // 0.018225; standard error 0.135 / 10 = 0.0135; scores 0.555 -+ 0.02646
      // = [0.52854, 0.58146]; 400 log10(0.555 / 0.445) = 38.373, [19.854,
      // 57.113]; LOS Phi(0.055 / 0.0135) = Phi(4.074) = 0.999977.
      {"26 wins, 170 draws, 4 losses", Pairs(0, 4, 72, 22, 2), 0.555, 0.0135, 38.3732, 19.8535, 57.1128, 0.999977},
      // Every game drawn: no spread, no difference.
      {"all draws", Pairs(0, 0, 10, 0, 0), 0.5, 0, 0, 0, 0, 0.5},
      // Every pair won twice: +infinity, every bound too.
      {"all wins", Pairs(0, 0, 0, 0, 7), 1, 0, Inf, Inf, Inf, 1},
      // Every pair lost twice.
      {"all losses", Pairs(3, 0, 0, 0, 0), 0, 0, -Inf, -Inf, -Inf, 0},
      // Every pair a win and a draw: 3/4 each, no spread: 190.85 exactly.
      {"one-sided pairs WD", Pairs(0, 0, 0, 10, 0), 0.75, 0, 190.8485, 190.8485, 190.8485, 1},
      // Every pair a win and a loss (the slot decides): a score of 1/2 with
      // no spread, where a count of games would see 50 wins and 50 losses.
      {"one-sided pairs WL", Pairs(0, 0, 50, 0, 0), 0.5, 0, 0, 0, 0, 0.5},
      // 70 pairs: mean 36.5 / 70 = 0.521429; variance 0.047755; standard
      // error 0.026119; [0.470236, 0.572621]; Elo 14.899 [-20.707, +50.822];
      // LOS Phi(0.82043) = 0.79401.
      {"a spread", Pairs(3, 10, 40, 12, 5), 0.521429, 0.026119, 14.8992, -20.7068, 50.8219, 0.794010},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const TPairEstimate e = EstimatePairs(c.P);
    EXPECT_EQ(e.Pairs, c.P.Pairs());
    ExpectNear(e.Score, c.Score, 1e-6, "score");
    ExpectNear(e.StdError, c.StdError, 1e-6, "standard error");
    ExpectNear(e.Elo, c.Elo, 1e-3, "Elo");
    ExpectNear(e.EloLow, c.Low, 1e-3, "low");
    ExpectNear(e.EloHigh, c.High, 1e-3, "high");
    ExpectNear(e.Los, c.Los, 1e-6, "LOS");
  }
  // From the other side: the same pairs reversed.
  const TPairEstimate other = EstimatePairs(Pairs(0, 4, 72, 22, 2).Reversed());
  EXPECT_NEAR(other.Elo, -38.3732, 1e-3);
  EXPECT_NEAR(other.EloLow, -57.1128, 1e-3);
  EXPECT_NEAR(other.Los, 1 - 0.999977, 1e-6);
  // No pairs: nothing known.
  const TPairEstimate none = EstimatePairs({});
  EXPECT_EQ(none.Score, 0.5);
  EXPECT_EQ(none.EloLow, -Inf);
  EXPECT_EQ(none.EloHigh, Inf);
  EXPECT_EQ(none.Los, 0.5);
}

// The generalized LLR of the pentanomial model: where every pair score has
// been seen, it is close to the normal approximation N (s1 - s0) (2 m - s0 -
// s1) / (2 var) (m, var: the mean and variance of the pair scores per game);
// where the mean is exactly s0, the hypothesis ELO0 is the observed
// distribution itself, so the LLR is -N times a divergence: below 0.
TEST(Statistics, TheLogLikelihoodRatioOfThePentanomialModel) {
  const double s0 = 0.5, s1 = ScoreOfElo(10);  // 0.514387
  {
    // Mean 0.521429, variance 0.047755, 70 pairs: the approximation gives
    // 70 * 0.014387 * 0.028470 / 0.095510 = 0.30020.
    const double approximation = 70 * (s1 - s0) * (2 * 0.5214285714 - s0 - s1) / (2 * 0.0477551020);
    EXPECT_NEAR(approximation, 0.30020, 1e-5);
    EXPECT_NEAR(PentanomialLlr(Pairs(3, 10, 40, 12, 5), 0, 10), 0.29953, 1e-5);
  }
  EXPECT_LT(PentanomialLlr(Pairs(5, 10, 20, 10, 5), 0, 10), 0) << "mean exactly 1/2";
  EXPECT_NEAR(PentanomialLlr(Pairs(5, 10, 20, 10, 5), -10, 10), 0, 1e-12) << "symmetric hypotheses";
  // Unseen pair scores get a prior of 1/1000 of a pair: finite values.
  EXPECT_NEAR(PentanomialLlr(Pairs(0, 4, 72, 22, 2), 0, 10), 2.83661, 1e-4);
  EXPECT_NEAR(PentanomialLlr(Pairs(0, 0, 10, 0, 0), 0, 10), -0.290386, 1e-5);
  EXPECT_NEAR(PentanomialLlr(Pairs(1, 0, 0, 0, 0), 0, 10), -0.0291849, 1e-6);
  EXPECT_GT(PentanomialLlr(Pairs(0, 0, 0, 0, 30), 0, 10), 0);
  EXPECT_EQ(PentanomialLlr({}, 0, 10), 0);

  // Wald's bounds: log(0.05 / 0.95) and log(0.95 / 0.05).
  const TSprt sprt{0, 10, 0.05, 0.05};
  EXPECT_NEAR(sprt.Lower(), -2.944439, 1e-6);
  EXPECT_NEAR(sprt.Upper(), 2.944439, 1e-6);
  EXPECT_EQ(sprt.Judge(2.95), TSprt::Stronger);
  EXPECT_EQ(sprt.Judge(-2.95), TSprt::Weaker);
  EXPECT_EQ(sprt.Judge(2.9), TSprt::Undecided);
}

// Bots of equal strength (pairs drawn from a symmetric distribution of pair
// scores), tested for ELO1 = 10 against ELO0 = 0 until the test decides: it
// must accept ELO1 in about alpha of the runs at most.
TEST(StatisticsCheck, TheTestAcceptsTheStrongerHypothesisForEqualBotsAboutAsOftenAsAlphaSays) {
  std::mt19937_64 random(12345);
  const std::vector<double> chances = {0.05, 0.2, 0.5, 0.2, 0.05};
  std::discrete_distribution<size_t> pair(chances.begin(), chances.end());
  const TSprt sprt{0, 10, 0.05, 0.05};
  constexpr int Runs = 200;
  int stronger = 0, weaker = 0;
  for (int run = 0; run < Runs; ++run) {
    TPentanomial p;
    for (int n = 0; n < 100000; ++n) {
      ++p.Count[pair(random)];
      const TSprt::TVerdict v = sprt.Judge(PentanomialLlr(p, sprt.Elo0, sprt.Elo1));
      if (v == TSprt::Undecided) continue;
      (v == TSprt::Stronger ? stronger : weaker)++;
      break;
    }
  }
  std::printf("equal bots: ELO1 accepted in %d of %d runs, ELO0 in %d\n", stronger, Runs, weaker);
  // alpha 0.05 of 200 runs is 10; a binomial count of mean 10 exceeds 18 in
  // under 1% of such checks.
  EXPECT_LE(stronger, 18);
  EXPECT_EQ(stronger + weaker, Runs);
}

// ---- after a sequential test ----

// The stopped Brownian motion's chances against an independent computation:
// the series of its eigenfunctions (sin(n pi (y - low) / L) e^(-n^2 pi^2 t /
// 2 L^2)), at 40 digits, for the chances by the images that the program uses;
// and, with the lower bound far off, the one-sided first passage in closed
// form, Phi((d t - b) / sqrt t) + e^(2 d b) Phi((-d t - b) / sqrt t).
TEST(Statistics, AStoppedBrownianMotionAgainstItsEigenfunctionSeries) {
  struct TCase {
    double Drift, Low, High, Time, At;
    double Above, Below, Inside;
  };
  const TCase cases[] = {
      {0.02, -40, 60, 500, 10, 0.0222920337992993, 0.030815322816495, 0.477673417891754},
      {-0.03, -100, 50, 2000, -20, 0.0362512609088446, 0.255396609546197, 0.153752915299461},
      {0.0, -30, 30, 300, 0, 0.083264313208089, 0.083264313208089, 0.416735686791911},
      {0.1, -200, 204, 5000, 100, 0.999992023709118, 4.24832825029116e-18, 7.96858305684166e-06},
  };
  for (const TCase &c : cases) {
    const TStoppedBrownian b{c.Drift, c.Low, c.High};
    const std::string what = "drift " + std::to_string(c.Drift) + " in (" + std::to_string(c.Low) + ", " +
                             std::to_string(c.High) + ") at " + std::to_string(c.Time);
    ExpectNear(b.Above(c.Time), c.Above, 1e-6, what + ": above");
    ExpectNear(b.Below(c.Time), c.Below, 1e-6, what + ": below");
    ExpectNear(b.Inside(c.Time, c.At), c.Inside, 1e-9, what + ": inside");
  }
  const double d = 0.01, high = 50, t = 3000;
  const TStoppedBrownian far{d, -1e5, high};
  const double above = NormalCdf((d * t - high) / std::sqrt(t)) + std::exp(2 * d * high) * NormalCdf((-d * t - high) / std::sqrt(t));
  ExpectNear(far.Above(t), above, 1e-9, "one-sided");
}

// The estimates after a test: far from its bounds a test that ran out gets
// the fixed-sample estimate back (at the observed score the drift is the LLR
// seen over the pairs), and an interval close to the fixed-sample one (the
// LLR's spread instead of the score's); a test that stopped gets the figures
// computed apart from the program (the family of most likely distributions,
// the eigenfunction series and bisection, at 60 digits and more).
TEST(Statistics, EstimatesAfterASequentialTestAgainstFiguresComputedApart) {
  const TPentanomial p = Pairs(3, 10, 40, 12, 5);
  const TPairEstimate fixed = EstimatePairs(p);
  const TSequentialEstimate ranOut = SequentialEstimate(p, TSprt{0, 10, 1e-30, 1e-30}, TSprt::Undecided);
  ExpectNear(ranOut.Elo, fixed.Elo, 1e-6, "ran out: Elo");
  ExpectNear(ranOut.EloLow, fixed.EloLow, 1.5, "ran out: low");
  ExpectNear(ranOut.EloHigh, fixed.EloHigh, 1.5, "ran out: high");
  ExpectNear(ranOut.Los, fixed.Los, 2e-3, "ran out: LOS");
  struct TCase {
    TPentanomial Pairs;
    TSprt Test;
    TSprt::TVerdict Verdict;
    double Elo, Low, High, Los;
  };
  const TCase cases[] = {
      {Pairs(0, 0, 105, 8, 0), TSprt{0, 10, 0.05, 0.05}, TSprt::Stronger, 11.2077, 1.8129, 14.2683, 0.9892473},
      {Pairs(8, 33, 100, 20, 2), TSprt{0, 10, 0.05, 0.05}, TSprt::Weaker, -25.6906, -48.0040, -4.1405, 0.0086636},
      {Pairs(10, 40, 120, 45, 12), TSprt{0, 5, 0.1, 0.2}, TSprt::Undecided, 6.8884, -12.6806, 26.4848, 0.7533438},
      {Pairs(3, 18, 90, 43, 8), TSprt{-5, 5, 0.05, 0.1}, TSprt::Stronger, 36.1449, 12.7411, 59.7658, 0.9991114},
  };
  for (const TCase &c : cases) {
    const TSequentialEstimate e = SequentialEstimate(c.Pairs, c.Test, c.Verdict);
    const std::string what = "pairs " + std::to_string(c.Pairs.Count[0]) + " " + std::to_string(c.Pairs.Count[1]) +
                             " " + std::to_string(c.Pairs.Count[2]) + " " + std::to_string(c.Pairs.Count[3]) + " " +
                             std::to_string(c.Pairs.Count[4]);
    ExpectNear(e.Elo, c.Elo, 2e-3, what + ": Elo");
    ExpectNear(e.EloLow, c.Low, 2e-3, what + ": low");
    ExpectNear(e.EloHigh, c.High, 2e-3, what + ": high");
    ExpectNear(e.Los, c.Los, 1e-5, what + ": LOS");
  }
  // Every pair alike: no spread, the fixed-sample figures.
  const TSequentialEstimate same = SequentialEstimate(Pairs(0, 0, 101, 0, 0), TSprt{0, 10}, TSprt::Weaker);
  EXPECT_EQ(same.Elo, 0);
  EXPECT_EQ(same.Los, 0.5);
}

// Pairs drawn i.i.d. from a pentanomial whose expected score is that of
// `elo`: the distribution `shape` tilted by e^(theta x_k).
std::vector<double> Tilted(const std::vector<double> &shape, double elo) {
  const double target = ScoreOfElo(elo);
  double low = -50, high = 50;
  std::vector<double> p(5);
  for (int i = 0; i < 200; ++i) {
    const double theta = (low + high) / 2;
    double sum = 0, mean = 0;
    for (size_t k = 0; k < 5; ++k) {
      p[k] = shape[k] * std::exp(theta * static_cast<double>(k) / 4);
      sum += p[k];
      mean += p[k] * static_cast<double>(k) / 4;
    }
    (mean / sum < target ? low : high) = theta;
    for (double &v : p) v /= sum;
  }
  return p;
}

// SPRTs of 0 against 10 Elo on pairs from three pentanomials near ELO1 (a
// drawish one at +7, a middling one at +10, a decisive one at +13), each run
// to its verdict (or 50,000 pairs): the sequential 95% interval covers the
// truth in at least 93% of the runs, and the estimate falls above the truth
// about as often as below. The fixed-sample interval read at the stop is
// printed beside it: it leans toward the verdict and covers less.
TEST(StatisticsCheck, TheSequentialIntervalCoversTheTruthNearELO1) {
  struct TShape {
    std::vector<double> Shape;
    double Elo;
  };
  const TShape shapes[] = {{{0.02, 0.10, 0.76, 0.10, 0.02}, 7},
                           {{0.05, 0.20, 0.50, 0.20, 0.05}, 10},
                           {{0.15, 0.20, 0.30, 0.20, 0.15}, 13}};
  const TSprt sprt{0, 10, 0.05, 0.05};
  constexpr int Runs = 340;
  std::mt19937_64 random(37);
  int covered = 0, fixedCovered = 0, above = 0, runs = 0;
  for (const TShape &shape : shapes) {
    const std::vector<double> chances = Tilted(shape.Shape, shape.Elo);
    std::discrete_distribution<size_t> pair(chances.begin(), chances.end());
    int here = 0, fixedHere = 0;
    for (int run = 0; run < Runs; ++run) {
      TPentanomial p;
      TSprt::TVerdict v = TSprt::Undecided;
      for (int n = 0; n < 50000 && v == TSprt::Undecided; ++n) {
        ++p.Count[pair(random)];
        v = sprt.Judge(PentanomialLlr(p, sprt.Elo0, sprt.Elo1));
      }
      const TSequentialEstimate e = SequentialEstimate(p, sprt, v);
      const TPairEstimate f = EstimatePairs(p);
      here += e.EloLow <= shape.Elo && shape.Elo <= e.EloHigh;
      fixedHere += f.EloLow <= shape.Elo && shape.Elo <= f.EloHigh;
      above += e.Elo > shape.Elo;
      ++runs;
    }
    std::printf("true %+g Elo: the sequential interval covered it in %d of %d runs, the fixed-sample one in %d\n",
                shape.Elo, here, Runs, fixedHere);
    covered += here;
    fixedCovered += fixedHere;
  }
  std::printf("in all: %d of %d (fixed-sample: %d); the estimate above the truth in %d\n", covered, runs, fixedCovered,
              above);
  EXPECT_GE(covered, 0.93 * runs);
  EXPECT_NEAR(above, runs / 2, 0.06 * runs);
}

// ---- ratings ----

TMatchupCounts Matchup(size_t a, size_t b, TPentanomial p, std::array<uint64_t, 3> singles = {}) {
  TMatchupCounts m;
  m.First = a;
  m.Second = b;
  m.Pairs = p;
  m.Singles = singles;
  return m;
}

void ExpectRating(const TRating &r, TRating::TKind kind, double elo, double half, const std::string &what) {
  EXPECT_EQ(r.Kind, kind) << what;
  ExpectNear(r.Elo, elo, 1e-3, what + ": Elo");
  if (kind == TRating::Rated) {
    ExpectNear(r.Low, elo - half, 1e-3, what + ": low");
    ExpectNear(r.High, elo + half, 1e-3, what + ": high");
  }
}

// Two bots: the rating difference is the matchup's Elo, and its interval is
// the delta method on the pairs' standard error: 1.959964 * 0.0135 /
// (ln(10) / 400 * 0.555 * 0.445) = 18.611.
TEST(Statistics, TwoBotsRatedAreTheirMatchup) {
  const std::vector<TRating> r = RateBots(2, {Matchup(0, 1, Pairs(0, 4, 72, 22, 2))}, 1);
  ExpectRating(r[0], TRating::Rated, 38.3732, 18.6111, "the stronger");
  ExpectRating(r[1], TRating::Anchor, 0, 0, "the anchor");
  // Without an anchor, the mean at 0: each half the difference away.
  const std::vector<TRating> mean = RateBots(2, {Matchup(0, 1, Pairs(0, 4, 72, 22, 2))}, -1);
  ExpectRating(mean[0], TRating::Rated, 19.1866, 9.3056, "the stronger, mean 0");
  ExpectRating(mean[1], TRating::Rated, -19.1866, 9.3056, "the weaker, mean 0");
}

TEST(Statistics, DegenerateRatingsAreInfinitiesOrAnchoredNeverNaN) {
  {
    // All draws: 0 and 0, no spread.
    const std::vector<TRating> r = RateBots(2, {Matchup(0, 1, Pairs(0, 0, 20, 0, 0))}, -1);
    ExpectRating(r[0], TRating::Rated, 0, 0, "all draws");
    ExpectRating(r[1], TRating::Rated, 0, 0, "all draws");
  }
  {
    // All wins: the loser is rated (the largest group, the first of equals
    // being the first bot's), the winner is +infinity.
    const std::vector<TRating> r = RateBots(2, {Matchup(1, 0, Pairs(0, 0, 0, 0, 5))}, -1);
    EXPECT_EQ(r[0].Kind, TRating::Rated);
    EXPECT_EQ(r[0].Elo, 0);
    ExpectRating(r[1], TRating::Above, Inf, 0, "all wins");
    // The winner anchored: the loser is -infinity.
    const std::vector<TRating> anchored = RateBots(2, {Matchup(1, 0, Pairs(0, 0, 0, 0, 5))}, 1);
    EXPECT_EQ(anchored[1].Kind, TRating::Anchor);
    ExpectRating(anchored[0], TRating::Below, -Inf, 0, "all losses");
  }
  {
    // Three bots: 0 and 1 trade points, 2 lost every game to 1 and never met
    // 0; bot 3 played only a bot 4 of its own. 0 against 1: mean 1/2,
    // variance (2 * 1/4 + 4 * 1/16) / 10 = 0.075, standard error 0.086603,
    // 1.959964 * 0.086603 / (ln(10) / 400 / 4) = 117.946.
    const std::vector<TRating> r =
        RateBots(5, {Matchup(0, 1, Pairs(1, 2, 4, 2, 1)), Matchup(2, 1, Pairs(4, 0, 0, 0, 0)),
                     Matchup(3, 4, Pairs(0, 1, 1, 0, 0))},
                 0);
    EXPECT_EQ(r[0].Kind, TRating::Anchor);
    ExpectRating(r[1], TRating::Rated, 0, 117.946, "even");
    ExpectRating(r[2], TRating::Below, -Inf, 0, "lost everything");
    EXPECT_EQ(r[3].Kind, TRating::Apart);
    EXPECT_EQ(r[4].Kind, TRating::Apart);
    for (const TRating &x : r) EXPECT_FALSE(std::isnan(x.Elo) || std::isnan(x.Low) || std::isnan(x.High));
  }
  // A bot without games.
  EXPECT_EQ(RateBots(3, {Matchup(0, 1, Pairs(0, 0, 1, 0, 0))}, -1)[2].Kind, TRating::NoGames);
}

// Three bots whose scores fit ratings exactly: A scores 3/4 against B and B
// 3/4 against C (odds 3: 190.85 Elo apart), A 9/10 against C (odds 9: twice
// as far). The maximum-likelihood ratings are those differences.
TEST(Statistics, ThreeBotsWhoseScoresFitRatingsExactly) {
  // A-B: 5 WW + 5 DD = (5 + 2.5) / 10; B-C the same; A-C: 8 WW + 2 DD.
  const std::vector<TMatchupCounts> m = {Matchup(0, 1, Pairs(0, 0, 5, 0, 5)), Matchup(1, 2, Pairs(0, 0, 5, 0, 5)),
                                         Matchup(0, 2, Pairs(0, 0, 2, 0, 8))};
  const std::vector<TRating> anchored = RateBots(3, m, 0);
  EXPECT_EQ(anchored[0].Kind, TRating::Anchor);
  EXPECT_NEAR(anchored[1].Elo, -190.8485, 1e-3);
  EXPECT_NEAR(anchored[2].Elo, -381.6970, 1e-3);
  const std::vector<TRating> mean = RateBots(3, m, -1);
  EXPECT_NEAR(mean[0].Elo, 190.8485, 1e-3);
  EXPECT_NEAR(mean[1].Elo, 0, 1e-3);
  EXPECT_NEAR(mean[2].Elo, -190.8485, 1e-3);
  // In any order of the matchups, from either side.
  const std::vector<TRating> turned = RateBots(
      3, {Matchup(2, 0, Pairs(0, 0, 2, 0, 8).Reversed()), Matchup(2, 1, Pairs(0, 0, 5, 0, 5).Reversed()), m[0]}, -1);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(turned[i].Elo, mean[i].Elo, 1e-6);
    EXPECT_NEAR(turned[i].High, mean[i].High, 1e-6);
  }
}

// A chain A-B, B-C (A and C never met): each difference is its matchup's
// alone, with its own interval by the delta method (A-B: 18.611 as above;
// B-C, from B's side the pairs (3, 10, 40, 12, 5): 1.959964 * 0.026119 /
// (ln(10) / 400 * 0.521429 * 0.478571) = 35.638). Without an anchor, the
// mean at 0: A = 38.373 - (38.373 - 14.899) / 3 = 30.549 with the
// half-width 1.959964 * sqrt(4/9 vA + 1/9 vC) = 17.177 (vA, vC: the
// variances of the two differences, independent), B = -7.825 with
// 1.959964 * sqrt(1/9 vA + 1/9 vC) = 13.402, C = -22.724 with 24.555.
// Games outside complete pairs count as clusters of their own.
TEST(Statistics, AChainOfThreeBotsAgainstTheDeltaMethodByHand) {
  const std::vector<TMatchupCounts> m = {Matchup(0, 1, Pairs(0, 4, 72, 22, 2)), Matchup(1, 2, Pairs(3, 10, 40, 12, 5))};
  const std::vector<TRating> anchored = RateBots(3, m, 1);
  ExpectRating(anchored[0], TRating::Rated, 38.3732, 18.6111, "A");
  ExpectRating(anchored[1], TRating::Anchor, 0, 0, "B");
  ExpectRating(anchored[2], TRating::Rated, -14.8992, 35.6379, "C");
  const std::vector<TRating> mean = RateBots(3, m, -1);
  ExpectRating(mean[0], TRating::Rated, 30.5485, 17.1774, "A, mean 0");
  ExpectRating(mean[1], TRating::Rated, -7.8247, 13.4016, "B, mean 0");
  ExpectRating(mean[2], TRating::Rated, -22.7239, 24.5552, "C, mean 0");
  // One more game of A against B, a draw, alone: the score 55.5 + 0.5 of 201
  // games; its cluster adds (1/2 - E)^2 to the spread.
  const std::vector<TRating> single = RateBots(3, {Matchup(0, 1, Pairs(0, 4, 72, 22, 2), {0, 1, 0}), m[1]}, 1);
  EXPECT_NEAR(single[0].Elo, EloOfScore(111.5 / 201), 1e-3);
}

// A triangle whose scores fit no ratings exactly (A scores above B, B above
// C, A above C, but the three differences do not add up), with games outside
// complete pairs in every matchup: neither a tree nor an exact fit, so the
// ratings balance all three matchups at once and each interval comes from
// the clusters of all of them.
// The figures were computed apart from the program (Newton's method on the
// games' log-likelihood, the sandwich from each cluster's score vector built
// game by game, at 40 digits).
TEST(Statistics, ATriangleWhoseScoresFitNoRatingsWithLoneGames) {
  const std::vector<TMatchupCounts> m = {Matchup(0, 1, Pairs(2, 5, 20, 8, 3), {1, 0, 2}),
                                         Matchup(1, 2, Pairs(1, 6, 25, 6, 2), {0, 1, 0}),
                                         Matchup(2, 0, Pairs(4, 8, 18, 5, 1), {0, 0, 1})};
  const std::vector<TRating> anchored = RateBots(3, m, 0);
  ExpectRating(anchored[0], TRating::Anchor, 0, 0, "A");
  ExpectRating(anchored[1], TRating::Rated, -27.4879, 41.0633, "B");
  ExpectRating(anchored[2], TRating::Rated, -37.0864, 41.6267, "C");
  const std::vector<TRating> mean = RateBots(3, m, -1);
  ExpectRating(mean[0], TRating::Rated, 21.5248, 24.7108, "A, mean 0");
  ExpectRating(mean[1], TRating::Rated, -5.9631, 21.9196, "B, mean 0");
  ExpectRating(mean[2], TRating::Rated, -15.5616, 22.2711, "C, mean 0");
}

// Three bots on six seeds, every matchup a pair a seed: the sandwich
// clustered by seed (a seed's six games one cluster) against the same
// computed apart from the program at 40 digits, from the games one by one
// (Newton's method, each seed's score vector summed game by game).
struct TSeedGames {
  uint32_t Seed;
  size_t First, Second;
  double Points[2];  // the first bot's, in the pair's two games
};
const std::vector<TSeedGames> &ClusterGames() {
  static const std::vector<TSeedGames> games = {
      {1, 0, 1, {1, 0.5}}, {1, 1, 2, {1, 1}},     {1, 2, 0, {0, 0.5}}, {2, 0, 1, {1, 1}},     {2, 1, 2, {0.5, 0.5}},
      {2, 2, 0, {0, 0}},   {3, 0, 1, {0, 0.5}},   {3, 1, 2, {1, 0}},   {3, 2, 0, {0.5, 1}},   {4, 0, 1, {1, 1}},
      {4, 1, 2, {0.5, 1}}, {4, 2, 0, {0, 0.5}},   {5, 0, 1, {0.5, 0.5}}, {5, 1, 2, {1, 0.5}}, {5, 2, 0, {1, 0}},
      {6, 0, 1, {1, 0}},   {6, 1, 2, {0, 0.5}},   {6, 2, 0, {0.5, 0.5}}};
  return games;
}

// The counts and the seeds' sums of games of three matchups (0-1, 1-2, 2-0).
void CountsAndSums(const std::vector<TSeedGames> &games, std::vector<TMatchupCounts> &counts, TSeedSums &sums) {
  counts = {Matchup(0, 1, {}), Matchup(1, 2, {}), Matchup(2, 0, {})};
  auto index = [](size_t first) { return first; };  // matchup i starts with bot i
  std::map<uint32_t, std::array<std::array<double, 2>, 3>> bySeed;  // seed -> matchup -> points, games
  for (const TSeedGames &g : games) {
    ++counts[index(g.First)].Pairs.Count[static_cast<size_t>(2 * (g.Points[0] + g.Points[1]))];
    auto &part = bySeed[g.Seed][index(g.First)];
    part[0] += g.Points[0] + g.Points[1];
    part[1] += 2;
  }
  sums.Matchups = 3;
  sums.Cross.assign(9, std::array<double, 4>{});
  for (const auto &[seed, parts] : bySeed)
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < 3; ++j) {
        std::array<double, 4> &c = sums.At(i, j);
        c[0] += parts[i][0] * parts[j][0];
        c[1] += parts[i][0] * parts[j][1];
        c[2] += parts[i][1] * parts[j][0];
        c[3] += parts[i][1] * parts[j][1];
      }
}

TEST(Statistics, RatingsClusteredBySeedAgainstTheGamesOneByOne) {
  std::vector<TMatchupCounts> counts;
  TSeedSums sums;
  CountsAndSums(ClusterGames(), counts, sums);
  const std::vector<TRating> anchored = RateBots(3, counts, 0, &sums);
  ExpectRating(anchored[1], TRating::Rated, -79.9235, 149.5169, "B");
  ExpectRating(anchored[2], TRating::Rated, -129.8545, 174.2479, "C");
  const std::vector<TRating> mean = RateBots(3, counts, -1, &sums);
  ExpectRating(mean[0], TRating::Rated, 69.9260, 103.8662, "A, mean 0");
  ExpectRating(mean[1], TRating::Rated, -9.9975, 58.7193, "B, mean 0");
  ExpectRating(mean[2], TRating::Rated, -59.9285, 78.2111, "C, mean 0");
  // The same estimates without the seeds, the intervals of pairs apart.
  const std::vector<TRating> pairs = RateBots(3, counts, 0);
  ExpectNear(pairs[1].Elo, anchored[1].Elo, 1e-9, "B without the seeds");
  EXPECT_GT(std::abs((pairs[1].High - pairs[1].Low) - (anchored[1].High - anchored[1].Low)), 1.0);
}

// Tournaments of five bots whose games on a seed depend on the seed's arena
// for one of them (the turret, far the weakest): on every seed a coin says
// whether the arena favours it, and its chance of winning each game against
// every opponent moves by -+0.25 with it, the same way in every matchup (on
// average the chances are those of its rating). 400 tournaments of 60
// seeds: the interval clustered by seed covers the turret's true rating in
// at least 92% of them; the intervals of pairs alone, which take its games in
// different matchups of a seed as independent, are too narrow and cover it
// less.
TEST(StatisticsCheck, RatingsClusteredBySeedCoverWhereSeedsCorrelateTheMatchups) {
  const double truth[5] = {0, 30, -20, 10, -150};  // bot 0 held at 0; bot 4 the turret
  constexpr int Tournaments = 400, Seeds = 60;
  std::mt19937_64 random(33);
  std::uniform_real_distribution<double> uniform(0, 1);
  int covered = 0, pairCovered = 0;
  double width = 0, pairWidth = 0;
  for (int run = 0; run < Tournaments; ++run) {
    std::vector<TMatchupCounts> counts;
    std::vector<std::pair<size_t, size_t>> bots;
    for (size_t a = 0; a < 5; ++a)
      for (size_t b = a + 1; b < 5; ++b) {
        counts.push_back(Matchup(a, b, {}));
        bots.push_back({a, b});
      }
    const size_t m = counts.size();
    TSeedSums sums;
    sums.Matchups = m;
    sums.Cross.assign(m * m, std::array<double, 4>{});
    for (int seed = 0; seed < Seeds; ++seed) {
      const double arena = uniform(random) < 0.5 ? 0.25 : -0.25;
      std::vector<double> points(m);
      for (size_t i = 0; i < m; ++i) {
        const auto [a, b] = bots[i];
        double chance = ScoreOfElo(truth[a] - truth[b]);
        if (b == 4) chance += arena;
        int half = 0;
        for (int game = 0; game < 2; ++game) half += uniform(random) < chance ? 2 : 0;
        ++counts[i].Pairs.Count[static_cast<size_t>(half)];
        points[i] = half / 2.0;
      }
      for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < m; ++j) {
          std::array<double, 4> &c = sums.At(i, j);
          c[0] += points[i] * points[j];
          c[1] += points[i] * 2;
          c[2] += 2 * points[j];
          c[3] += 4;
        }
    }
    const TRating bySeed = RateBots(5, counts, 0, &sums)[4], byPair = RateBots(5, counts, 0)[4];
    covered += bySeed.Low <= truth[4] && truth[4] <= bySeed.High;
    pairCovered += byPair.Low <= truth[4] && truth[4] <= byPair.High;
    width += (bySeed.High - bySeed.Low) / 2 / Tournaments;
    pairWidth += (byPair.High - byPair.Low) / 2 / Tournaments;
  }
  std::printf("the turret's rating covered by the interval clustered by seed in %d of %d tournaments (-+%.1f Elo), "
              "by pairs alone in %d (-+%.1f)\n",
              covered, Tournaments, width, pairCovered, pairWidth);
  EXPECT_GE(covered, 0.92 * Tournaments);
  EXPECT_LT(pairCovered, covered);
}

}  // namespace
