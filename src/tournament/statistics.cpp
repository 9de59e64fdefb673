#include "tournament/statistics.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// An Elo point in the natural units of the logistic function: ln(10) / 400.
const double NaturalPerElo = std::log(10.0) / 400;

// The score of a pair of k half points, per game: 0, 1/4, 1/2, 3/4, 1.
double PairScore(size_t k) { return static_cast<double>(k) / 4; }

// A small dense matrix, row by row.
using TMatrix = std::vector<std::vector<double>>;

TMatrix Zero(size_t n) { return TMatrix(n, std::vector<double>(n, 0.0)); }

// The inverse of a symmetric positive definite matrix, by Gauss-Jordan
// elimination with partial pivoting.
TMatrix Inverse(TMatrix a) {
  const size_t n = a.size();
  TMatrix inv = Zero(n);
  for (size_t i = 0; i < n; ++i) inv[i][i] = 1;
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < n; ++r)
      if (std::abs(a[r][col]) > std::abs(a[pivot][col])) pivot = r;
    std::swap(a[col], a[pivot]);
    std::swap(inv[col], inv[pivot]);
    const double d = a[col][col];
    for (size_t c = 0; c < n; ++c) {
      a[col][c] /= d;
      inv[col][c] /= d;
    }
    for (size_t r = 0; r < n; ++r) {
      if (r == col || a[r][col] == 0) continue;
      const double f = a[r][col];
      for (size_t c = 0; c < n; ++c) {
        a[r][c] -= f * a[col][c];
        inv[r][c] -= f * inv[col][c];
      }
    }
  }
  return inv;
}

TMatrix Product(const TMatrix &a, const TMatrix &b) {
  const size_t n = a.size();
  TMatrix p = Zero(n);
  for (size_t i = 0; i < n; ++i)
    for (size_t k = 0; k < n; ++k)
      if (a[i][k] != 0)
        for (size_t j = 0; j < n; ++j) p[i][j] += a[i][k] * b[k][j];
  return p;
}

// The most likely distribution of pair scores with expected score s, given
// the observed frequencies f (all above 0): f_k / (1 + x (a_k - s)), where x
// makes the probabilities add up to 1. The sum of f_k (a_k - s) / (1 + x (a_k
// - s)) falls strictly with x between the poles -1 / (1 - s) and 1 / s, and is
// 0 at the x sought: found by bisection.
std::array<double, 5> MostLikely(const std::array<double, 5> &f, double s) {
  auto excess = [&](double x) {
    double sum = 0;
    for (size_t k = 0; k < 5; ++k) sum += f[k] * (PairScore(k) - s) / (1 + x * (PairScore(k) - s));
    return sum;
  };
  double low = -1 / (1 - s), high = 1 / s;
  for (int i = 0; i < 200; ++i) {
    const double mid = low + (high - low) / 2;
    if (mid <= low || mid >= high) break;
    (excess(mid) > 0 ? low : high) = mid;
  }
  const double x = low + (high - low) / 2;
  std::array<double, 5> p{};
  for (size_t k = 0; k < 5; ++k) p[k] = f[k] / (1 + x * (PairScore(k) - s));
  return p;
}

}  // namespace

double EloOfScore(double s) {
  if (s <= 0) return -Infinity;
  if (s >= 1) return Infinity;
  return 400 * std::log10(s / (1 - s));
}

double ScoreOfElo(double elo) { return 1 / (1 + std::pow(10.0, -elo / 400)); }

double NormalCdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

uint64_t TPentanomial::Pairs() const { return std::accumulate(Count.begin(), Count.end(), uint64_t{0}); }

TPentanomial TPentanomial::Reversed() const {
  TPentanomial r;
  for (size_t k = 0; k < 5; ++k) r.Count[k] = Count[4 - k];
  return r;
}

TPairEstimate EstimatePairs(const TPentanomial &pairs) {
  TPairEstimate e;
  e.Pairs = pairs.Pairs();
  if (e.Pairs == 0) {
    e.EloLow = -Infinity;
    e.EloHigh = Infinity;
    return e;
  }
  const double n = static_cast<double>(e.Pairs);
  double mean = 0;
  for (size_t k = 0; k < 5; ++k) mean += static_cast<double>(pairs.Count[k]) * PairScore(k);
  mean /= n;
  double variance = 0;
  for (size_t k = 0; k < 5; ++k)
    variance += static_cast<double>(pairs.Count[k]) * (PairScore(k) - mean) * (PairScore(k) - mean);
  variance /= n;
  e.Score = mean;
  e.StdError = std::sqrt(variance / n);
  e.ScoreLow = std::max(0.0, mean - Z95 * e.StdError);
  e.ScoreHigh = std::min(1.0, mean + Z95 * e.StdError);
  e.Elo = EloOfScore(e.Score);
  e.EloLow = EloOfScore(e.ScoreLow);
  e.EloHigh = EloOfScore(e.ScoreHigh);
  if (e.StdError > 0)
    e.Los = NormalCdf((mean - 0.5) / e.StdError);
  else
    e.Los = mean > 0.5 ? 1 : mean < 0.5 ? 0 : 0.5;
  return e;
}

namespace {

// The frequencies of the pair scores (some pairs). A pair score never seen
// would make a hypothesis impossible or certain: a small prior of weight
// 1/1000 of a pair is mixed in, spread evenly.
std::array<double, 5> Frequencies(const TPentanomial &pairs) {
  const double count = static_cast<double>(pairs.Pairs());
  std::array<double, 5> f{};
  const bool empty = std::find(pairs.Count.begin(), pairs.Count.end(), 0u) != pairs.Count.end();
  constexpr double Prior = 1e-3;
  for (size_t k = 0; k < 5; ++k) {
    const double c = static_cast<double>(pairs.Count[k]);
    f[k] = (empty ? c * (1 - Prior / count) + Prior / 5 : c) / count;
  }
  return f;
}

// The LLR of a pair of each score, for pairs of the frequencies f:
// log(p1_k / p0_k), p0 and p1 the most likely distributions with the
// hypotheses' expected scores.
std::array<double, 5> PairLlr(const std::array<double, 5> &f, double s0, double s1) {
  const std::array<double, 5> p0 = MostLikely(f, s0), p1 = MostLikely(f, s1);
  std::array<double, 5> g{};
  for (size_t k = 0; k < 5; ++k) g[k] = std::log(p1[k] / p0[k]);
  return g;
}

}  // namespace

double PentanomialLlr(const TPentanomial &pairs, double elo0, double elo1) {
  const uint64_t n = pairs.Pairs();
  if (n == 0) return 0;
  const std::array<double, 5> f = Frequencies(pairs), g = PairLlr(f, ScoreOfElo(elo0), ScoreOfElo(elo1));
  double llr = 0;
  for (size_t k = 0; k < 5; ++k) llr += f[k] * g[k];
  return static_cast<double>(n) * llr;
}

double TSprt::Lower() const { return std::log(Beta / (1 - Alpha)); }
double TSprt::Upper() const { return std::log((1 - Beta) / Alpha); }

TSprt::TVerdict TSprt::Judge(double llr) const {
  if (llr >= Upper()) return Stronger;
  if (llr <= Lower()) return Weaker;
  return Undecided;
}

// ---- after a sequential test -------------------------------------------------------

namespace {

// log Phi(x), also far in the lower tail (where erfc underflows: the
// asymptotic series).
double LogNormalCdf(double x) {
  if (x > -30) return std::log(NormalCdf(x));
  const double x2 = x * x;
  return -x2 / 2 - std::log(-x) - 0.5 * std::log(2 * std::acos(-1.0)) +
         std::log1p(-1 / x2 + 3 / (x2 * x2) - 15 / (x2 * x2 * x2));
}

// log(Phi(high) - Phi(low)) for low <= high (-infinity when equal), without
// the loss of a difference of two numbers near 1.
double LogNormalBetween(double low, double high) {
  if (!(low < high)) return -Infinity;
  if (low > 0) return LogNormalBetween(-high, -low);
  const double a = LogNormalCdf(high);
  if (low == -Infinity) return a;
  return a + std::log1p(-std::exp(LogNormalCdf(low) - a));
}

// exp(scale) times the integral over (l, u) of e^(lambda y) q(y), where q is
// the density at time t of the Brownian motion of b still inside (b.Low,
// b.High): by the images of its start (at 2kL, and at 2 High + 2kL with the
// sign turned; L = High - Low) and the drift's factor e^(d y - d^2 t / 2).
// The caller chooses lambda and scale so that exp(scale + lambda y) <= 1 on
// (Low, High); then every image's term is at most the free Gaussian's, and
// the images beyond C = L + sqrt(2 t (d L + 40)) add less than e^-40.
double KilledIntegral(const TStoppedBrownian &b, double t, double l, double u, double lambda, double scale) {
  const double d = b.Drift, width = b.High - b.Low, root = std::sqrt(t), nu = d + lambda;
  if (!(l < u)) return 0;
  const double reach = width + std::sqrt(2 * t * (std::max(0.0, std::abs(d) * width - d * d * t / 2) + 40));
  const long images = static_cast<long>(std::ceil(reach / (2 * width))) + 2;
  double sum = 0;
  for (long k = -images; k <= images; ++k)
    for (int sign = 1; sign >= -1; sign -= 2) {
      const double c = (sign > 0 ? 0 : 2 * b.High) + 2 * static_cast<double>(k) * width;
      const double e = scale + nu * c + (nu * nu - d * d) * t / 2 +
                       LogNormalBetween((l - c - nu * t) / root, (u - c - nu * t) / root);
      if (e > -745) sum += sign * std::exp(e);
    }
  return sum;
}

// For the drift d (not 0): h(0), the chance of leaving above rather than
// below, and the integral of q h at t (h(y): the same from y), both from
// KilledIntegral with factors that stay at most 1.
struct TLeaving {
  double Above0, InsideAbove, Inside;
};
TLeaving Leaving(const TStoppedBrownian &b, double t) {
  const double d = b.Drift, width = b.High - b.Low;
  TLeaving r;
  r.Inside = KilledIntegral(b, t, b.Low, b.High, 0, 0);
  if (d > 0) {
    // h(y) = (1 - e^(-2d (y - Low))) / (1 - e^(-2d L))
    const double den = -std::expm1(-2 * d * width);
    r.Above0 = -std::expm1(2 * d * b.Low) / den;
    r.InsideAbove = (r.Inside - KilledIntegral(b, t, b.Low, b.High, -2 * d, 2 * d * b.Low)) / den;
  } else {
    // h(y) = (e^(2d (High - y)) - e^(2d L)) / (1 - e^(2d L))
    const double den = -std::expm1(2 * d * width);
    r.Above0 = (std::exp(2 * d * b.High) - std::exp(2 * d * width)) / den;
    r.InsideAbove = (KilledIntegral(b, t, b.Low, b.High, -2 * d, 2 * d * b.High) -
                     std::exp(2 * d * width) * r.Inside) / den;
  }
  return r;
}

// The drift, kept off 0 by a margin that changes no chance by more than
// about 1e-6 of itself (the formulas of Leaving divide by it).
TStoppedBrownian OffZero(TStoppedBrownian b) {
  const double least = 1e-6 / (b.High - b.Low);
  if (std::abs(b.Drift) < least) b.Drift = b.Drift < 0 ? -least : least;
  return b;
}

double Chance(double p) { return std::clamp(p, 0.0, 1.0); }

// Siegmund's correction for a boundary looked at in steps rather than all
// the time: the continuous boundary lies rho sqrt(step) further out
// (rho = zeta(1/2) / sqrt(2 pi)).
constexpr double LookRho = 0.5825971579390107;

}  // namespace

double TStoppedBrownian::Above(double t) const {
  if (t <= 0) return 0;
  const TLeaving r = Leaving(OffZero(*this), t);
  return Chance(r.Above0 - r.InsideAbove);
}

double TStoppedBrownian::Below(double t) const {
  if (t <= 0) return 0;
  const TLeaving r = Leaving(OffZero(*this), t);
  return Chance((1 - r.Above0) - (r.Inside - r.InsideAbove));
}

double TStoppedBrownian::Inside(double t, double w) const {
  if (t <= 0) return w <= 0 ? 1 : 0;
  return Chance(KilledIntegral(*this, t, std::max(w, Low), High, 0, 0));
}

TSequentialEstimate SequentialEstimate(const TPentanomial &pairs, const TSprt &sprt, TSprt::TVerdict verdict) {
  const TPairEstimate fixed = EstimatePairs(pairs);
  TSequentialEstimate e{fixed.Elo, fixed.EloLow, fixed.EloHigh, fixed.Los};
  if (fixed.Pairs == 0 || !(fixed.StdError > 0)) return e;
  const double n = static_cast<double>(fixed.Pairs);
  const double s0 = ScoreOfElo(sprt.Elo0), s1 = ScoreOfElo(sprt.Elo1);
  const std::array<double, 5> f = Frequencies(pairs);
  const double llr = PentanomialLlr(pairs, sprt.Elo0, sprt.Elo1);
  // The chances of an outcome above the one seen and of one at least it,
  // were the pairs drawn from the most likely distribution with expected
  // score s (the family the test itself weighs): the LLR path is then about
  // a Brownian motion whose drift and variance a pair are the mean and
  // variance of a pair's LLR under it; in units of its standard deviation a
  // pair, the bounds moved out for looking once a pair. The test stops on
  // whole pairs: an exit at pair n is one in (n - 1, n]. Both grow with s.
  struct TChances {
    double Above, AtLeast;
  };
  auto chances = [&](double s) -> TChances {
    const std::array<double, 5> p = MostLikely(f, s), g = PairLlr(p, s0, s1);
    double drift = 0, variance = 0;
    for (size_t k = 0; k < 5; ++k) drift += p[k] * g[k];
    for (size_t k = 0; k < 5; ++k) variance += p[k] * (g[k] - drift) * (g[k] - drift);
    const double sd = std::sqrt(variance);
    TStoppedBrownian w;
    w.Drift = drift / sd;
    w.Low = sprt.Lower() / sd - LookRho;
    w.High = sprt.Upper() / sd + LookRho;
    if (!(sd > 0) || !std::isfinite(w.Drift)) {
      // A path without chance: it is where the drift takes it.
      const double at = drift * n;
      const double seen = verdict == TSprt::Stronger ? sprt.Upper() : verdict == TSprt::Weaker ? sprt.Lower() : llr;
      const double v = at > seen ? 1.0 : at < seen ? 0.0 : 0.5;
      return {v, v};
    }
    switch (verdict) {
      case TSprt::Stronger: return {w.Above(n - 1), w.Above(n)};
      case TSprt::Weaker: return {1 - w.Below(n), 1 - w.Below(n - 1)};
      case TSprt::Undecided: break;
    }
    const double v = Chance(w.Above(n) + w.Inside(n, std::clamp(llr / sd, w.Low, w.High)));
    return {v, v};
  };
  // The score where a chance is `target`: bisection, from the fixed-sample
  // score -+ 8 standard errors, widened while it does not hold the root;
  // 0 or 1 (-inf or +inf Elo) when no score inside reaches it.
  auto solve = [&](const std::function<double(double)> &chance, double target) {
    constexpr double Least = 1e-9, Most = 1 - 1e-9;
    double low = std::max(Least, fixed.Score - 8 * fixed.StdError);
    double high = std::min(Most, fixed.Score + 8 * fixed.StdError);
    while (low > Least && chance(low) > target) low = std::max(Least, low - 2 * (high - low));
    while (high < Most && chance(high) < target) high = std::min(Most, high + 2 * (high - low));
    if (chance(low) > target) return 0.0;
    if (chance(high) < target) return 1.0;
    for (int i = 0; i < 100; ++i) {
      const double mid = low + (high - low) / 2;
      if (mid <= low || mid >= high) break;
      (chance(mid) < target ? low : high) = mid;
    }
    return low + (high - low) / 2;
  };
  // The middle of the two (mid-p) for the estimate and LOS; at least the
  // one seen for the lower bound, above it for the upper one.
  auto middle = [&](double s) {
    const TChances c = chances(s);
    return (c.Above + c.AtLeast) / 2;
  };
  e.Elo = EloOfScore(solve(middle, 0.5));
  e.EloLow = EloOfScore(solve([&](double s) { return chances(s).AtLeast; }, 0.025));
  e.EloHigh = EloOfScore(solve([&](double s) { return chances(s).Above; }, 0.975));
  e.Los = 1 - middle(0.5);
  return e;
}

// ---- ratings --------------------------------------------------------------------

namespace {

// A matchup's sums: games, the first bot's points, and per cluster of games
// (a complete pair, or a game in none) its points S and games n, as the sums
// of S^2, n S and n^2 that the spread around an expected score needs.
struct TSums {
  size_t A, B;
  size_t Index = 0;  // of the matchup
  double Games = 0, Points = 0;
  double S2 = 0, NS = 0, N2 = 0;
  // The sum over clusters of (S - n E)^2 for an expected score E per game.
  double Spread(double e) const { return S2 - 2 * e * NS + e * e * N2; }
};

TSums SumsOf(const TMatchupCounts &m) {
  TSums s{m.First, m.Second};
  for (size_t k = 0; k < 5; ++k) {
    const double c = static_cast<double>(m.Pairs.Count[k]), points = static_cast<double>(k) / 2;
    s.Games += 2 * c;
    s.Points += c * points;
    s.S2 += c * points * points;
    s.NS += c * 2 * points;
    s.N2 += c * 4;
  }
  for (size_t k = 0; k < 3; ++k) {
    const double c = static_cast<double>(m.Singles[k]), points = static_cast<double>(k) / 2;
    s.Games += c;
    s.Points += c * points;
    s.S2 += c * points * points;
    s.NS += c * points;
    s.N2 += c;
  }
  return s;
}

// The logistic function and the log of it, stable for large |x|.
double Logistic(double x) { return x >= 0 ? 1 / (1 + std::exp(-x)) : std::exp(x) / (1 + std::exp(x)); }
double LogLogistic(double x) { return x >= 0 ? -std::log1p(std::exp(-x)) : x - std::log1p(std::exp(x)); }

// Strongly connected groups of bots in the graph "took a point from"
// (Kosaraju): the group of each bot, numbered from 0.
std::vector<int> Groups(size_t n, const std::vector<std::vector<size_t>> &out) {
  std::vector<std::vector<size_t>> in(n);
  for (size_t v = 0; v < n; ++v)
    for (size_t w : out[v]) in[w].push_back(v);
  std::vector<bool> seen(n, false);
  std::vector<size_t> order;
  for (size_t root = 0; root < n; ++root) {
    if (seen[root]) continue;
    // Depth first, without recursion: (vertex, next edge).
    std::vector<std::pair<size_t, size_t>> stack{{root, 0}};
    seen[root] = true;
    while (!stack.empty()) {
      auto &[v, next] = stack.back();
      if (next < out[v].size()) {
        const size_t w = out[v][next++];
        if (!seen[w]) {
          seen[w] = true;
          stack.push_back({w, 0});
        }
      } else {
        order.push_back(v);
        stack.pop_back();
      }
    }
  }
  std::vector<int> group(n, -1);
  int groups = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (group[*it] >= 0) continue;
    std::vector<size_t> stack{*it};
    group[*it] = groups;
    while (!stack.empty()) {
      const size_t v = stack.back();
      stack.pop_back();
      for (size_t w : in[v])
        if (group[w] < 0) {
          group[w] = groups;
          stack.push_back(w);
        }
    }
    ++groups;
  }
  return group;
}

// Which bots can be reached from the bots of group g along the edges.
std::vector<bool> Reached(const std::vector<int> &group, int g, const std::vector<std::vector<size_t>> &edges) {
  std::vector<bool> reached(group.size(), false);
  std::vector<size_t> stack;
  for (size_t v = 0; v < group.size(); ++v)
    if (group[v] == g) {
      reached[v] = true;
      stack.push_back(v);
    }
  while (!stack.empty()) {
    const size_t v = stack.back();
    stack.pop_back();
    for (size_t w : edges[v])
      if (!reached[w]) {
        reached[w] = true;
        stack.push_back(w);
      }
  }
  return reached;
}

}  // namespace

std::vector<TRating> RateBots(size_t bots, const std::vector<TMatchupCounts> &matchups, int anchor,
                              const TSeedSums *seeds) {
  std::vector<TRating> ratings(bots);
  std::vector<TSums> sums;
  std::vector<double> games(bots, 0);
  for (size_t index = 0; index < matchups.size(); ++index) {
    const TMatchupCounts &m = matchups[index];
    TSums s = SumsOf(m);
    s.Index = index;
    if (s.Games == 0 || m.First == m.Second || m.First >= bots || m.Second >= bots) continue;
    sums.push_back(s);
    games[s.A] += s.Games;
    games[s.B] += s.Games;
  }
  // Who took a point from whom.
  std::vector<std::vector<size_t>> took(bots), gave(bots);
  for (const TSums &s : sums) {
    if (s.Points > 0) {
      took[s.A].push_back(s.B);
      gave[s.B].push_back(s.A);
    }
    if (s.Points < s.Games) {
      took[s.B].push_back(s.A);
      gave[s.A].push_back(s.B);
    }
  }
  const std::vector<int> group = Groups(bots, took);
  // The rated group: the anchor's, else the largest (the first of equals).
  int rated = -1;
  if (anchor >= 0 && static_cast<size_t>(anchor) < bots && games[static_cast<size_t>(anchor)] > 0) {
    rated = group[static_cast<size_t>(anchor)];
  } else {
    anchor = -1;
    std::vector<size_t> size(bots, 0);
    for (size_t v = 0; v < bots; ++v)
      if (games[v] > 0) ++size[static_cast<size_t>(group[v])];
    for (size_t v = 0; v < bots; ++v)
      if (games[v] > 0 && (rated < 0 || size[static_cast<size_t>(group[v])] > size[static_cast<size_t>(rated)]))
        rated = group[v];
  }
  if (rated < 0) return ratings;
  // Bots the rated group took points from, through others too, are below it;
  // bots that took points from it are above.
  const std::vector<bool> below = Reached(group, rated, took), above = Reached(group, rated, gave);
  std::vector<size_t> members;
  std::vector<int> at(bots, -1);
  for (size_t v = 0; v < bots; ++v) {
    if (games[v] == 0) continue;
    if (group[v] == rated) {
      at[v] = static_cast<int>(members.size());
      members.push_back(v);
    } else {
      ratings[v].Kind = below[v] ? TRating::Below : above[v] ? TRating::Above : TRating::Apart;
      ratings[v].Elo = below[v] ? -Infinity : above[v] ? Infinity : 0;
      ratings[v].Low = ratings[v].Elo;
      ratings[v].High = ratings[v].Elo;
    }
  }
  std::vector<TSums> inside;
  for (const TSums &s : sums)
    if (at[s.A] >= 0 && at[s.B] >= 0) inside.push_back(s);
  const size_t m = members.size();
  // In natural units (theta = Elo ln(10) / 400). The member held at 0: the
  // anchor, else the first.
  const size_t fixed = anchor >= 0 ? static_cast<size_t>(at[static_cast<size_t>(anchor)]) : 0;
  std::vector<double> theta(m, 0.0);
  auto logLikelihood = [&](const std::vector<double> &t) {
    double ll = 0;
    for (const TSums &s : inside) {
      const double d = t[static_cast<size_t>(at[s.A])] - t[static_cast<size_t>(at[s.B])];
      ll += s.Points * LogLogistic(d) + (s.Games - s.Points) * LogLogistic(-d);
    }
    return ll;
  };
  // The free members (all but the fixed one), as rows of the matrices.
  std::vector<int> row(m, -1);
  for (size_t i = 0, r = 0; i < m; ++i)
    if (i != fixed) row[i] = static_cast<int>(r++);
  const size_t free = m - 1;
  // The information (minus the Hessian of the log-likelihood) and the
  // spread of the clusters' scores at theta, on the free members.
  auto matrices = [&](const std::vector<double> &t, TMatrix &info, TMatrix &spread, std::vector<double> &gradient) {
    info = Zero(free);
    spread = Zero(free);
    gradient.assign(free, 0.0);
    for (const TSums &s : inside) {
      const size_t a = static_cast<size_t>(at[s.A]), b = static_cast<size_t>(at[s.B]);
      const double e = Logistic(t[a] - t[b]);
      const double w = s.Games * e * (1 - e), q = s.Spread(e), g = s.Points - s.Games * e;
      const int ra = row[a], rb = row[b];
      if (ra >= 0) {
        info[static_cast<size_t>(ra)][static_cast<size_t>(ra)] += w;
        spread[static_cast<size_t>(ra)][static_cast<size_t>(ra)] += q;
        gradient[static_cast<size_t>(ra)] += g;
      }
      if (rb >= 0) {
        info[static_cast<size_t>(rb)][static_cast<size_t>(rb)] += w;
        spread[static_cast<size_t>(rb)][static_cast<size_t>(rb)] += q;
        gradient[static_cast<size_t>(rb)] -= g;
      }
      if (ra >= 0 && rb >= 0) {
        info[static_cast<size_t>(ra)][static_cast<size_t>(rb)] -= w;
        info[static_cast<size_t>(rb)][static_cast<size_t>(ra)] -= w;
        spread[static_cast<size_t>(ra)][static_cast<size_t>(rb)] -= q;
        spread[static_cast<size_t>(rb)][static_cast<size_t>(ra)] -= q;
      }
    }
  };
  TMatrix info, spread;
  std::vector<double> gradient;
  // Newton's method on the concave log-likelihood, each step halved until it
  // gains.
  double total = 0;
  for (const TSums &s : inside) total += s.Games;
  for (int iteration = 0; iteration < 500 && free > 0; ++iteration) {
    matrices(theta, info, spread, gradient);
    double largest = 0;
    for (double g : gradient) largest = std::max(largest, std::abs(g));
    if (largest <= 1e-12 * (1 + total)) break;
    const TMatrix inv = Inverse(info);
    std::vector<double> step(free, 0.0);
    for (size_t i = 0; i < free; ++i)
      for (size_t j = 0; j < free; ++j) step[i] += inv[i][j] * gradient[j];
    const double before = logLikelihood(theta);
    double scale = 1;
    std::vector<double> next = theta;
    for (int halving = 0; halving < 60; ++halving, scale /= 2) {
      for (size_t i = 0; i < m; ++i)
        if (row[i] >= 0) next[i] = theta[i] + scale * step[static_cast<size_t>(row[i])];
      if (logLikelihood(next) >= before) break;
    }
    if (next == theta) break;
    theta = next;
  }
  // The covariance of the free members: information^-1 spread information^-1
  // (the spread of whole clusters, not of single games, as the chance in
  // them).
  matrices(theta, info, spread, gradient);
  if (seeds && seeds->Matchups == matchups.size()) {
    // A seed's games in every matchup are one cluster: its score vector is
    // the sum over its matchups (a, b) of (S - n E)(e_a - e_b), and the
    // spread the sum of the products of two matchups' terms.
    spread = Zero(free);
    for (const TSums &x : inside) {
      const double ex = Logistic(theta[static_cast<size_t>(at[x.A])] - theta[static_cast<size_t>(at[x.B])]);
      const int rx[2] = {row[static_cast<size_t>(at[x.A])], row[static_cast<size_t>(at[x.B])]};
      for (const TSums &y : inside) {
        const double ey = Logistic(theta[static_cast<size_t>(at[y.A])] - theta[static_cast<size_t>(at[y.B])]);
        const int ry[2] = {row[static_cast<size_t>(at[y.A])], row[static_cast<size_t>(at[y.B])]};
        const std::array<double, 4> &c = seeds->At(x.Index, y.Index);
        // sum over seeds of (S_x - n_x E_x)(S_y - n_y E_y)
        const double q = c[0] - ey * c[1] - ex * c[2] + ex * ey * c[3];
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j)
            if (rx[i] >= 0 && ry[j] >= 0)
              spread[static_cast<size_t>(rx[i])][static_cast<size_t>(ry[j])] += (i == j ? q : -q);
      }
    }
  }
  TMatrix cov = Zero(m);
  if (free > 0) {
    const TMatrix inv = Inverse(info);
    const TMatrix sandwich = Product(Product(inv, spread), inv);
    for (size_t i = 0; i < m; ++i)
      for (size_t j = 0; j < m; ++j)
        if (row[i] >= 0 && row[j] >= 0)
          cov[i][j] = sandwich[static_cast<size_t>(row[i])][static_cast<size_t>(row[j])];
  }
  // Without an anchor the mean is held at 0: every rating less the mean,
  // and the covariance of those differences.
  if (anchor < 0) {
    const double mean = std::accumulate(theta.begin(), theta.end(), 0.0) / static_cast<double>(m);
    for (double &t : theta) t -= mean;
    std::vector<double> rowMean(m, 0.0), colMean(m, 0.0);
    double all = 0;
    for (size_t i = 0; i < m; ++i)
      for (size_t j = 0; j < m; ++j) {
        rowMean[i] += cov[i][j] / static_cast<double>(m);
        colMean[j] += cov[i][j] / static_cast<double>(m);
        all += cov[i][j] / static_cast<double>(m * m);
      }
    for (size_t i = 0; i < m; ++i)
      for (size_t j = 0; j < m; ++j) cov[i][j] += all - rowMean[i] - colMean[j];
  }
  for (size_t i = 0; i < m; ++i) {
    TRating &r = ratings[members[i]];
    const bool isAnchor = anchor >= 0 && members[i] == static_cast<size_t>(anchor);
    r.Kind = isAnchor ? TRating::Anchor : TRating::Rated;
    r.Elo = isAnchor ? 0 : theta[i] / NaturalPerElo;
    const double half = Z95 * std::sqrt(std::max(0.0, cov[i][i])) / NaturalPerElo;
    r.Low = r.Elo - half;
    r.High = r.Elo + half;
  }
  return ratings;
}
