/*
 * Turns game records into the text tables of a tournament, and prepares games read from files to
 * be added up. Add takes one game at a time and updates the counts per bot, per matchup and per
 * seed. Rows turns these counts into sides, pair estimates and ratings without changing the tally,
 * and TableText only lays out what Rows found. A matchup is stored from the side of the name that
 * sorts first, but shown from the side of the bot that played first, so counts are mirrored on the
 * way out. For games read from files, IdentifyBots settles the names that CheckMerge and the tally
 * then compare as plain text.
 */
#include "base/printf.h"
#include "tournament/table.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>

#include "bot/builtin.h"

namespace {


std::string Number(uint64_t v) { return std::to_string(v); }

// Intervals as "[low, high]", the bounds of all of them padded to the same
// widths, so that they line up in a column.
std::vector<std::string> Intervals(const std::vector<std::pair<double, double>> &bounds,
                                   const std::vector<bool> &shown) {
  // The widths come from the shown intervals alone, so a hidden infinite or empty bound does not
  // widen the column.
  size_t lowWidth = 0, highWidth = 0;
  for (size_t i = 0; i < bounds.size(); ++i)
    if (shown[i]) {
      lowWidth = std::max(lowWidth, EloText(bounds[i].first).size());
      highWidth = std::max(highWidth, EloText(bounds[i].second).size());
    }
  std::vector<std::string> out;
  for (size_t i = 0; i < bounds.size(); ++i) {
    if (!shown[i]) {
      // A hidden row still gets an empty string, because the callers look up the result by row
      // index.
      out.emplace_back();
      continue;
    }
    const std::string low = EloText(bounds[i].first), high = EloText(bounds[i].second);
    out.push_back("[" + std::string(lowWidth - low.size(), ' ') + low + ", " + std::string(highWidth - high.size(), ' ') +
                  high + "]");
  }
  return out;
}

// A table of text: every column as wide as its widest cell, two spaces
// between columns; the first column to the left, the others to the right.
std::string Columns(const std::vector<std::string> &heads, const std::vector<std::vector<std::string>> &rows) {
  // The widths start from the headings, so a heading longer than its cells still fits. A row must
  // have no more cells than there are headings, since line looks up a width for each cell.
  std::vector<size_t> width(heads.size());
  for (size_t c = 0; c < heads.size(); ++c) width[c] = heads[c].size();
  for (const auto &row : rows)
    for (size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], row[c].size());
  auto line = [&](const std::vector<std::string> &cells) {
    std::string out;
    for (size_t c = 0; c < cells.size(); ++c) {
      const std::string &cell = cells[c];
      const std::string pad(width[c] - cell.size(), ' ');
      if (c > 0) out += "  ";
      // The first cell is padded on its right only when another cell follows, so a one-column
      // table has no trailing spaces.
      out += c == 0 ? cell + (c + 1 < cells.size() ? pad : "") : pad + cell;
    }
    return out + "\n";
  };
  std::string out = line(heads);
  for (const auto &row : rows) out += line(row);
  return out;
}

}  // namespace

std::string EloText(double v) {
  if (std::isinf(v)) return v > 0 ? "+inf" : "-inf";
  // Without this, 0.04 would print as "+0.0" and -0.04 as "-0.0"; a value that rounds to zero gets
  // no sign.
  if (std::abs(v) < 0.05) return "0.0";
  return Printf("%+.1f", v);
}

std::string PercentText(double share) { return Printf("%.1f%%", 100 * share); }

// An empty plural means the singular with an "s": 1 gives "1 bot", 0 gives "0 bots".
std::string Counted(uint64_t n, const std::string &singular, const std::string &plural) {
  return std::to_string(n) + " " + (n == 1 ? singular : plural.empty() ? singular + "s" : plural);
}

// Adds one game to the running counts. The counts of each bot are kept from its own side, those of
// the matchup from the side of the name that sorts first, and the seed's cluster and the pairing
// use that same side.
void TTally::Add(const TGameRecord &game) {
  ++games_;
  minTicks_ = std::min(minTicks_, game.Ticks);
  maxTicks_ = std::max(maxTicks_, game.Ticks);
  minSeed_ = std::min(minSeed_, game.Seed);
  maxSeed_ = std::max(maxSeed_, game.Seed);
  // A negative winner is a draw; otherwise it is the slot, 0 or 1, that won.
  const int w = game.Winner();
  for (int side = 0; side < 2; ++side) {
    TBot &b = bots_[game.Bots[side]];
    const TSideCounts &own = game.Sides[side];
    ++b.Games;
    (w < 0 ? b.Draws : w == side ? b.Wins : b.Losses)++;
    b.Kills += own.Kills;
    b.Deaths += own.Deaths;
    b.WoundsDealt += own.WoundsDealt;
    b.WoundsTaken += own.WoundsTaken;
    b.Shots += own.Shots;
    b.Hits += own.Hits;
    // The least (seed, index, side) seen marks a bot's first game, so the order of the bots in the
    // table does not depend on the order in which games are added.
    b.First = std::min(b.First, std::tuple<uint32_t, uint64_t, int>{game.Seed, game.Index, side});
  }
  // lo is the slot of the bot whose name sorts first. Both games of a pair thus reach the same
  // matchup, whichever slot that bot had.
  const int lo = game.Bots[0] <= game.Bots[1] ? 0 : 1;
  const auto [where, added] = matchups_.try_emplace({game.Bots[lo], game.Bots[1 - lo]});
  TMatchup &m = where->second;
  // Ids count up from 0 in the order matchups appear. They index the rows of cross_, so they must
  // not change when a later name sorts in between.
  if (added) m.Id = matchups_.size() - 1;
  // Half points of the bot in slot lo: 0 for a loss, 1 for a draw, 2 for a win. As whole numbers
  // they also index Extra and the singles.
  const int points = w < 0 ? 1 : w == lo ? 2 : 0;
  // Its seed's cluster, while the sums of the clusters (two matchups at a
  // time) stay small.
  if (added && matchups_.size() > MaxSeedMatchups) {
    // The matchup that passes the limit drops everything gathered by seed. Later games skip the
    // block below, and Rows then rates without seed sums.
    seeds_.clear();
    cross_.clear();
    stride_ = 0;
  }
  if (matchups_.size() <= MaxSeedMatchups) {
    // Games of one seed but different lengths go to different clusters.
    const auto key = std::make_pair(game.Seed, game.Ticks);
    TCluster &cluster = seeds_[key];
    auto part = std::find_if(cluster.begin(), cluster.end(), [&](const TSeedPart &p) { return p.Matchup == m.Id; });
    if (part == cluster.end()) part = cluster.insert(cluster.end(), TSeedPart{m.Id});
    part->HalfPoints += static_cast<uint64_t>(points);
    ++part->Games;
    // The cluster's games are counted over its matchups, since perSeed_ is compared with the whole
    // seed and not with one matchup. A full cluster is folded into cross_ and forgotten, which
    // keeps seeds_ small; with perSeed_ at 0 clusters stay open until Rows folds them into its own
    // copy.
    uint64_t games = 0;
    for (const TSeedPart &p : cluster) games += p.Games;
    if (perSeed_ > 0 && games >= perSeed_) {
      if (stride_ < matchups_.size()) {
        // Room for more matchups: the sums laid out again.
        const size_t stride = matchups_.size();
        // The sums lie row by row, so a wider stride moves them: going from 2 to 3 matchups, entry
        // (1, 0) moves from index 2 to index 3. The new entries start at zero.
        std::vector<std::array<double, 4>> wider(stride * stride, std::array<double, 4>{});
        for (size_t i = 0; i < stride_; ++i)
          for (size_t j = 0; j < stride_; ++j) wider[i * stride + j] = cross_[i * stride_ + j];
        cross_ = std::move(wider);
        stride_ = stride;
      }
      // Fold must come before the erase, because cluster is a reference into seeds_.
      Fold(cluster, cross_, stride_);
      seeds_.erase(key);
    }
  }
  ++m.Games;
  (points == 2 ? m.Wins : points == 1 ? m.Draws : m.Losses)++;
  m.Kills += game.Sides[lo].Kills;
  m.Deaths += game.Sides[lo].Deaths;
  // Contact may be absent, which is counted apart from a known false, so that unknown games do not
  // pass for games with contact.
  if (!game.Contact)
    ++m.ContactUnknown;
  else if (!*game.Contact)
    ++m.NoContact;
  // The slot lo tells the two games of a pair apart. A game answered with Repeats goes to Extra by
  // its half points; Rows adds these to the lone games, so it still counts in the ratings.
  if (pairing_.Add(TPairKey{game.Bots[lo], game.Bots[1 - lo], game.Seed, game.Ticks}, lo, points, m.Pairs) ==
      TPairing<TPairKey>::Repeats)
    ++m.Extra[static_cast<size_t>(points)];
}

// Adds the products of one cluster's sums to cross, for each ordered pair of its matchups, a
// matchup with itself included. A cluster has to be folded whole and once: folded in two parts,
// the products between the parts would be missing. Each Id in it must be below stride.
void TTally::Fold(const TCluster &cluster, std::vector<std::array<double, 4>> &cross, size_t stride) {
  for (const TSeedPart &x : cluster)
    for (const TSeedPart &y : cluster) {
      // Half points become points here. Two games with 3 half points give S = 1.5 and n = 2, so
      // the matchup's own entry grows by 2.25, 3, 3 and 4.
      const double sx = static_cast<double>(x.HalfPoints) / 2, nx = static_cast<double>(x.Games);
      const double sy = static_cast<double>(y.HalfPoints) / 2, ny = static_cast<double>(y.Games);
      std::array<double, 4> &c = cross[x.Matchup * stride + y.Matchup];
      c[0] += sx * sy;
      c[1] += sx * ny;
      c[2] += nx * sy;
      c[3] += nx * ny;
    }
}

// The pairs from the side of a, whichever name sorts first. Two bots that never met give an empty
// count, not an error.
TPentanomial TTally::PairsOf(const std::string &a, const std::string &b) const {
  const bool reversed = b < a;
  const auto it = matchups_.find(reversed ? TNames{b, a} : TNames{a, b});
  if (it == matchups_.end()) return {};
  return reversed ? it->second.Pairs.Reversed() : it->second.Pairs;
}

// Works out the table's figures from the counts so far. It is const and folds open clusters into a
// copy, so games can still be added afterwards and Rows called again.
TTableRows TTally::Rows() const {
  TTableRows table;
  table.Games = games_;
  table.MinTicks = minTicks_;
  table.MaxTicks = maxTicks_;
  table.MinSeed = minSeed_;
  table.MaxSeed = maxSeed_;
  if (games_ == 0) return table;
  // The bots in the order they first play.
  std::vector<std::string> names;
  for (const auto &[name, bot] : bots_) names.push_back(name);
  std::sort(names.begin(), names.end(),
            [&](const std::string &a, const std::string &b) { return bots_.at(a).First < bots_.at(b).First; });
  // From here a bot's index is its place in names. RateBots gets these indices in counts, and
  // ratings[i] belongs to names[i].
  std::map<std::string, size_t> order;
  for (size_t i = 0; i < names.size(); ++i) order[names[i]] = i;

  // Each matchup from the side of its bot that plays first; the games of
  // incomplete pairs, from the side of the name that sorts first.
  std::map<TNames, std::array<uint64_t, 3>> singles;
  std::map<TNames, std::vector<uint32_t>> singleSeeds;
  // Games still waiting for their partner. Their keys begin with the two names in sorted order,
  // like the keys of matchups_, so both can be looked up with the same key. A slot with negative
  // points is skipped.
  for (const auto &[key, p] : pairing_.Pending()) {
    const TNames names2{std::get<0>(key), std::get<1>(key)};
    for (int slot = 0; slot < 2; ++slot)
      if (p.Points[slot] >= 0) ++singles[names2][static_cast<size_t>(p.Points[slot])];
    singleSeeds[names2].push_back(std::get<2>(key));
  }
  struct TRow {
    std::string First, Second;
    bool Reversed;
    const TMatchup *M;
    TPentanomial Pairs;
    std::array<uint64_t, 3> Singles{};
  };
  std::vector<TRow> rows;
  std::vector<TMatchupCounts> counts;
  for (const auto &[key, m] : matchups_) {
    // The key is in name order; the row starts with the bot that played first.
    const bool reversed = order[key.second] < order[key.first];
    TRow row{reversed ? key.second : key.first, reversed ? key.first : key.second, reversed, &m,
             reversed ? m.Pairs.Reversed() : m.Pairs};
    std::array<uint64_t, 3> alone = m.Extra;
    if (const auto it = singles.find(key); it != singles.end())
      for (size_t k = 0; k < 3; ++k) alone[k] += it->second[k];
    // Seen from the other side losses and wins change places: {3, 1, 0} becomes {0, 1, 3}.
    for (size_t k = 0; k < 3; ++k) row.Singles[k] = reversed ? alone[2 - k] : alone[k];
    table.Pairs += m.Pairs.Pairs();
    if (const auto it = singleSeeds.find(key); it != singleSeeds.end()) table.IncompletePairs += it->second.size();
    counts.push_back({order[row.First], order[row.Second], row.Pairs, row.Singles});
    rows.push_back(row);
  }
  // Only rows is sorted. counts keeps the order of matchups_, which idOf relies on below.
  std::sort(rows.begin(), rows.end(), [&](const TRow &a, const TRow &b) {
    return std::make_pair(order[a.First], order[a.Second]) < std::make_pair(order[b.First], order[b.Second]);
  });
  // The builtin bot is the anchor when it has played; -1 asks RateBots to hold the mean at 0
  // instead.
  const auto builtin = order.find(BuiltinBotWord);
  const int anchor = builtin == order.end() ? -1 : static_cast<int>(builtin->second);
  // The seeds' clusters: those folded in and those still open, in the order
  // and from the side of the rows of counts (from the other side S is n - S).
  const size_t stride = matchups_.size() <= MaxSeedMatchups ? matchups_.size() : 0;
  std::vector<std::array<double, 4>> cross(stride * stride, std::array<double, 4>{});
  // stride_ can be smaller than stride, as matchups may have appeared since cross_ was last
  // widened; their entries stay zero until the open clusters are folded in.
  for (size_t i = 0; i < stride_ && i < stride; ++i)
    for (size_t j = 0; j < stride_ && j < stride; ++j) cross[i * stride + j] = cross_[i * stride_ + j];
  for (const auto &[key, cluster] : seeds_) Fold(cluster, cross, stride);
  TSeedSums seeds;
  seeds.Matchups = stride > 0 ? counts.size() : 0;
  seeds.Cross.assign(seeds.Matchups * seeds.Matchups, std::array<double, 4>{});
  std::vector<std::pair<size_t, bool>> idOf;  // by row of counts: the Id, and whether it is from the other side
  for (const auto &[key, m] : matchups_) idOf.push_back({m.Id, order[key.second] < order[key.first]});
  for (size_t i = 0; i < seeds.Matchups; ++i)
    for (size_t j = 0; j < seeds.Matchups; ++j) {
      // The sums are looked up by Id and then turned to the row's side. With S_i = 1.5, n_i = 2,
      // S_j = 0.5 and n_j = 2, c is {0.75, 3, 1, 4}; turning i gives {0.25, 1, 1, 4}, the products
      // for S_i = 0.5. Turning j works on that result, so both turns can apply to one entry.
      std::array<double, 4> c = cross[idOf[i].first * stride + idOf[j].first];
      if (idOf[i].second) c = {c[2] - c[0], c[3] - c[1], c[2], c[3]};  // S_i -> n_i - S_i
      if (idOf[j].second) c = {c[1] - c[0], c[1], c[3] - c[2], c[3]};  // S_j -> n_j - S_j
      seeds.At(i, j) = c;
    }
  table.BySeed = matchups_.size() <= MaxSeedMatchups;
  table.Anchored = anchor >= 0;
  const std::vector<TRating> ratings = RateBots(names.size(), counts, anchor, table.BySeed ? &seeds : nullptr);

  // The bots, by rating.
  auto rank = [](const TRating &r) {
    switch (r.Kind) {
      case TRating::Above: return 0;
      case TRating::Rated:
      // The anchor shares a rank with the rated bots, so it is sorted among them by its Elo.
      case TRating::Anchor: return 1;
      case TRating::Below: return 2;
      case TRating::Apart: return 3;
      case TRating::NoGames: break;
    }
    return 4;
  };
  std::vector<size_t> byRating(names.size());
  for (size_t i = 0; i < byRating.size(); ++i) byRating[i] = i;
  // Elo is compared only within rank 1. Ties and the bots of other ranks keep the order of first
  // play, because the sort is stable.
  std::stable_sort(byRating.begin(), byRating.end(), [&](size_t a, size_t b) {
    const TRating &x = ratings[a], &y = ratings[b];
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    return rank(x) == 1 && x.Elo > y.Elo;
  });
  for (size_t i : byRating) {
    const TBot &b = bots_.at(names[i]);
    table.Bots.push_back({names[i], ratings[i], b.Games, b.Wins, b.Draws, b.Losses, b.Kills, b.Deaths, b.WoundsDealt,
                          b.WoundsTaken, b.Shots, b.Hits});
  }
  // The matchups.
  for (const TRow &row : rows) {
    const TMatchup &m = *row.M;
    TTableMatchup &out = table.Matchups.emplace_back();
    out.First = row.First;
    out.Second = row.Second;
    out.Games = m.Games;
    // Wins and losses change places for a reversed row, while draws and contact counts are the
    // same from both sides.
    out.Wins = row.Reversed ? m.Losses : m.Wins;
    out.Draws = m.Draws;
    out.Losses = row.Reversed ? m.Wins : m.Losses;
    out.NoContact = m.NoContact;
    out.ContactUnknown = m.ContactUnknown;
    out.Pairs = row.Pairs;
    out.Estimate = EstimatePairs(row.Pairs);
    // Back to name order, the order of the keys in singleSeeds.
    const TNames key = row.Reversed ? TNames{row.Second, row.First} : TNames{row.First, row.Second};
    if (const auto it = singleSeeds.find(key); it != singleSeeds.end()) {
      out.IncompleteSeeds = it->second;
      // Sorted because TableText prints only the first five, which are then the lowest.
      std::sort(out.IncompleteSeeds.begin(), out.IncompleteSeeds.end());
    }
  }
  return table;
}

// Lays out the rows as text: a summary line, the bots, the matchups, then notes on contact and
// incomplete pairs. A non-empty partial puts a PARTIAL line on top.
std::string TableText(const TTableRows &t, const std::string &partial) {
  if (t.Games == 0) return partial.empty() ? "No games.\n" : "PARTIAL (" + partial + "): no game finished.\n";
  std::string out;
  if (!partial.empty()) out += "PARTIAL (" + partial + ")\n";
  out += Counted(t.Bots.size(), "bot") + ", " + Counted(t.Games, "game") + " of ";
  out += t.MinTicks == t.MaxTicks ? Number(t.MaxTicks) : Number(t.MinTicks) + " to " + Number(t.MaxTicks);
  out += " ticks, " + (t.MinSeed == t.MaxSeed ? "seed " + Number(t.MinSeed) : "seeds " + Number(t.MinSeed) + " to " + Number(t.MaxSeed));
  out += ", " + Counted(t.Pairs, "pair") + " (a seed's two games, the sides swapped)";
  if (t.IncompletePairs > 0) out += " and " + Counted(t.IncompletePairs, "incomplete pair");
  out += "; a game is won by more kills, else drawn; a win scores 1, a draw 1/2\n\n";

  // ---- the bots, by rating
  std::vector<std::pair<double, double>> bounds;
  std::vector<bool> shown;
  for (const TTableBot &b : t.Bots) {
    bounds.push_back({b.Rating.Low, b.Rating.High});
    // Only Rated bots have an interval to print; the anchor's cell is filled below and the others
    // stay blank.
    shown.push_back(b.Rating.Kind == TRating::Rated);
  }
  const std::vector<std::string> botIntervals = Intervals(bounds, shown);
  std::vector<std::vector<std::string>> botRows;
  std::vector<std::string> above, below, apart;
  for (size_t k = 0; k < t.Bots.size(); ++k) {
    const TTableBot &b = t.Bots[k];
    const TRating &r = b.Rating;
    // Bots that are Apart or have NoGames keep the "?".
    std::string elo = "?", interval = botIntervals[k];
    switch (r.Kind) {
      case TRating::Rated: elo = EloText(r.Elo); break;
      case TRating::Anchor:
        elo = "0.0";
        interval = "(anchor)";
        break;
      case TRating::Above:
        elo = "+inf";
        above.push_back(b.Name);
        break;
      case TRating::Below:
        elo = "-inf";
        below.push_back(b.Name);
        break;
      case TRating::Apart:
      case TRating::NoGames: apart.push_back(b.Name); break;
    }
    // Five wins and three draws in ten games are 6.5 points, printed as 65.0%.
    const double points = static_cast<double>(b.Wins) + static_cast<double>(b.Draws) / 2;
    botRows.push_back({b.Name, elo, interval, Number(b.Games), Number(b.Wins), Number(b.Draws), Number(b.Losses),
                       PercentText(points / static_cast<double>(b.Games)), Number(b.Kills), Number(b.Deaths),
                       Number(b.WoundsDealt), Number(b.WoundsTaken), Number(b.Shots),
                       b.Shots ? Printf("%.3f", static_cast<double>(b.Hits) / static_cast<double>(b.Shots)) : "-"});
  }
  out += Columns({"bot", "Elo", "95% interval", "games", "wins", "draws", "losses", "score", "kills", "deaths",
                  "wounds dealt", "taken", "shots", "hits/shot"},
                 botRows);
  out += "\nElo: one rating per bot from all its games at once (maximum likelihood, a draw half a win), ";
  out += t.Anchored ? std::string(BuiltinBotWord) + " at 0" : std::string("their mean at 0");
  out += t.BySeed ? "; 95% intervals from the spread of the seeds' scores, every game of a seed one cluster (docs/statistics.md)\n"
                  : "; 95% intervals from the spread of the pairs' scores (of more than " + Number(MaxSeedMatchups) +
                        " matchups, a seed's games are not kept together; docs/statistics.md)\n";
  // Joins names as "a", "a and b" or "a, b and c".
  auto list = [](const std::vector<std::string> &v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i == 0 ? "" : i + 1 == v.size() ? " and " : ", ") + v[i];
    return s;
  };
  if (!above.empty())
    out += "+inf: " + list(above) + " never lost a point to the rated bots, nor did the bots they took points from: no finite rating fits\n";
  if (!below.empty())
    out += "-inf: " + list(below) + " never took a point from the rated bots, nor from bots that did: no finite rating fits\n";
  if (!apart.empty()) out += "?: " + list(apart) + ": no chain of games ties " + (apart.size() == 1 ? "it" : "them") + " to the rated bots\n";

  // ---- the matchups
  std::vector<std::vector<std::string>> matchupRows;
  std::vector<std::pair<double, double>> pairBounds;
  std::vector<bool> pairShown;
  for (const TTableMatchup &m : t.Matchups) {
    pairBounds.push_back({m.Estimate.EloLow, m.Estimate.EloHigh});
    // Without a complete pair the estimate is only its defaults, so the row shows dashes and no
    // interval.
    pairShown.push_back(m.Pairs.Pairs() > 0);
  }
  const std::vector<std::string> pairIntervals = Intervals(pairBounds, pairShown);
  uint64_t noContact = 0, unknown = 0, draws = 0;
  for (size_t k = 0; k < t.Matchups.size(); ++k) {
    const TTableMatchup &m = t.Matchups[k];
    const TPairEstimate &e = m.Estimate;
    const bool any = m.Pairs.Pairs() > 0;
    noContact += m.NoContact;
    unknown += m.ContactUnknown;
    draws += m.Draws;
    // The cell is "?" when contact is unknown for the whole matchup and gets "+?" when it is
    // unknown for some games. With 3 games without contact, 4 draws and 2 unknown out of 10 it
    // reads "3+? (75%)".
    std::string contact = m.ContactUnknown == m.Games ? "?" : Number(m.NoContact);
    if (m.ContactUnknown > 0 && m.ContactUnknown < m.Games) contact += "+?";
    if (m.ContactUnknown < m.Games && m.Draws > 0 && m.NoContact > 0)
      contact += " (" + Printf("%.0f%%", 100.0 * static_cast<double>(m.NoContact) / static_cast<double>(m.Draws)) + ")";
    const TPentanomial &p = m.Pairs;
    matchupRows.push_back({m.First + " vs " + m.Second, Number(m.Games), Number(m.Wins), Number(m.Draws),
                           Number(m.Losses), Number(p.Pairs()), Number(p.Count[0]), Number(p.Count[1]),
                           Number(p.Count[2]), Number(p.Count[3]), Number(p.Count[4]),
                           any ? PercentText(e.Score) : "-", any ? EloText(e.Elo) : "-", pairIntervals[k],
                           any ? PercentText(e.Los) : "-", contact});
  }
  out += "\n";
  out += Columns({"matchup (the first bot's side)", "games", "wins", "draws", "losses", "pairs", "LL", "LD", "DD+WL",
                  "WD", "WW", "score", "Elo", "95% interval", "LOS", "no contact (of draws)"},
                 matchupRows);
  out += "\nA pair is the two games of a seed, the sides swapped; LL ... WW count the pairs by the first bot's points in "
         "them (0, 1/2, 1, 3/2, 2);\nscore, Elo (its interval from the variance of the pair scores) and LOS (the "
         "likelihood that the first bot is the stronger) come from the pairs.\n";
  out += "No contact (no shot fired, neither bot ever had the other in sight or near): ";
  if (unknown == t.Games) {
    out += "unknown (rows of an older CSV)\n";
  } else {
    out += Counted(noContact, "game") + " of " + Number(t.Games);
    // The share is left out when nothing was drawn, as it would divide by zero.
    if (draws > 0) out += ", " + Printf("%.0f%%", 100.0 * static_cast<double>(noContact) / static_cast<double>(draws)) + " of the " + Counted(draws, "draw");
    if (unknown > 0) out += "; unknown for " + Counted(unknown, "game") + " from rows of an older CSV";
    out += "\n";
  }
  if (t.IncompletePairs > 0) {
    out += "Incomplete pairs (one game of a seed without the other), left out of the pair figures: ";
    bool first = true;
    for (const TTableMatchup &m : t.Matchups) {
      const std::vector<uint32_t> &seeds = m.IncompleteSeeds;
      if (seeds.empty()) continue;
      // Builds entries such as "a vs b: 2 (seeds 4, 9)", parted by semicolons; matchups with
      // nothing missing are skipped.
      out += (first ? "" : "; ") + m.First + " vs " + m.Second + ": " + Number(seeds.size()) + " (seed" +
             (seeds.size() == 1 ? " " : "s ");
      for (size_t i = 0; i < seeds.size() && i < 5; ++i) out += (i ? ", " : "") + Number(seeds[i]);
      if (seeds.size() > 5) out += ", ...";
      out += ")";
      first = false;
    }
    out += "\n";
  }
  return out;
}

std::string ResultTable(const std::vector<TGameRecord> &games, const std::string &partial) {
  TTally tally;
  for (const TGameRecord &g : games) tally.Add(g);
  return tally.Table(partial);
}

namespace {

// A path made plain, as far as its text tells: "./" and empty parts ("//")
// dropped, so that ./data/bots/x.bot and data/bots/x.bot are one path.
std::string PlainPath(const std::string &path) {
  // Works on the text alone: ".." stays as it is and the file system is not asked. "/a//./b/"
  // becomes "/a/b".
  if (path.empty()) return path;
  std::string out;
  size_t i = 0;
  const bool absolute = path[0] == '/';
  while (i < path.size()) {
    const size_t slash = path.find('/', i);
    const std::string part = path.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
    if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
    if (slash == std::string::npos) break;
    i = slash + 1;
  }
  if (absolute) out = "/" + out;
  // A relative path of nothing but "." and empty parts, such as "./", comes back as given instead
  // of empty.
  return out.empty() ? path : out;
}

}  // namespace

// Gives each bot one name across the games, in place. A first pass learns which hashes and paths
// belong together, a second gives each key the first spelling seen, and the last writes the names
// back. So one file under two paths becomes one bot, unless it played against itself somewhere;
// then its paths keep the copies apart.
void IdentifyBots(std::vector<TReadGame> &games) {
  // Which hashes played against themselves, and the plain paths of each.
  std::map<uint64_t, bool> copies;
  std::map<std::string, std::map<uint64_t, bool>> hashesOf;  // plain path -> its hashes
  for (const TReadGame &g : games)
    for (int side = 0; side < 2; ++side) {
      const uint64_t h = g.Game.Hashes[side];
      // A hash of 0 means the game has none, so it teaches nothing about paths.
      if (h == 0) continue;
      // Once set the mark stays, so a single game of a hash against itself parts its copies in all
      // the games.
      copies[h] = copies[h] || g.Game.Hashes[1 - side] == h;
      hashesOf[PlainPath(g.Game.Bots[side])][h] = true;
    }
  // A bot: its hash and, where it stands apart from its copies or has no
  // hash, its plain path.
  using TKey = std::pair<uint64_t, std::string>;
  auto keyOf = [&](const TGameRecord &r, int side) -> TKey {
    const std::string plain = PlainPath(r.Bots[side]);
    uint64_t h = r.Hashes[side];
    if (h == 0) {
      const auto it = hashesOf.find(plain);
      // A game without a hash borrows the one known for its path. With none known, or with
      // several, the choice would be a guess, so the path alone is the key.
      if (it == hashesOf.end() || it->second.size() != 1) return {0, plain};
      h = it->second.begin()->first;
    }
    return {h, copies[h] ? plain : std::string()};
  };
  std::map<TKey, std::string> nameOf;
  std::map<std::string, std::vector<TKey>> keysNamed;
  for (const TReadGame &g : games)
    for (int side = 0; side < 2; ++side) {
      const TKey key = keyOf(g.Game, side);
      // emplace succeeds only for a new key, so keysNamed lists each key once under the name it
      // took.
      if (nameOf.emplace(key, g.Game.Bots[side]).second) keysNamed[g.Game.Bots[side]].push_back(key);
    }
  // When different keys took the same name, for example one path seen with two hashes, each that
  // has a hash gets its first 8 characters added. The lookup uses the name before it is changed.
  for (auto &[key, name] : nameOf)
    if (keysNamed[name].size() > 1 && key.first != 0) name += " [" + HashText(key.first).substr(0, 8) + "]";
  for (TReadGame &g : games) {
    // Both keys are taken before either name is rewritten, because keyOf reads the names. They are
    // equal only when the two slots cannot be told apart by hash or by plain path.
    const TKey keys[2] = {keyOf(g.Game, 0), keyOf(g.Game, 1)};
    if (keys[0] == keys[1])
      throw std::runtime_error(g.File + ":" + std::to_string(g.Line) + ": " + g.Game.Bots[0] + " and " +
                               g.Game.Bots[1] + " are one bot, in both slots: a tournament never plays that");
    for (int side = 0; side < 2; ++side) g.Game.Bots[side] = nameOf[keys[side]];
  }
}

// Throws if the games differ in length or if one is given twice, naming the file and line of both.
// Names are compared as text, so a bot spelled in two ways is recognized only after IdentifyBots.
// The map holds pointers into games, which stays unchanged meanwhile.
void CheckMerge(const std::vector<TReadGame> &games) {
  std::map<std::tuple<std::string, std::string, uint32_t, uint64_t>, const TReadGame *> seen;
  const TReadGame *first = nullptr;
  auto where = [](const TReadGame &g) { return g.File + ":" + std::to_string(g.Line); };
  for (const TReadGame &g : games) {
    if (!first) first = &g;
    if (g.Game.Ticks != first->Game.Ticks)
      throw std::runtime_error(where(*first) + " is a game of " + std::to_string(first->Game.Ticks) + " ticks, " +
                               where(g) + " one of " + std::to_string(g.Game.Ticks) +
                               ": games of different lengths cannot be added up");
    // The names are in slot order, so the two games of a pair, with sides swapped, have different
    // keys and both pass.
    const auto [it, added] = seen.emplace(std::make_tuple(g.Game.Bots[0], g.Game.Bots[1], g.Game.Seed, g.Game.Ticks), &g);
    if (!added)
      throw std::runtime_error(where(*it->second) + " and " + where(g) + " are the same game (seed " +
                               std::to_string(g.Game.Seed) + ", " + g.Game.Bots[0] + " in slot 0 against " +
                               g.Game.Bots[1] + ", " + std::to_string(g.Game.Ticks) +
                               " ticks): a game given twice would count twice");
  }
}
