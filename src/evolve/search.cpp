/*
 * Breeds a population of bots over generations and measures bots on seed ranges set aside before
 * the first game. Evolve fixes those ranges, fills the population with mutated children, then
 * repeats playing, ranking and breeding. Validate and MeasureHeldOut come after it, since they
 * take their seeds from its result, and both measure through MeasureOn. Games are described by a
 * TPlan that computes each one from its index, and a Finished callback sums the records into
 * scores or rows. HeldOutLine and HeldOutTable turn such rows into text.
 */
#include "base/printf.h"
#include "evolve/search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <set>

#include "base/random.h"
#include "bot/botfile.h"
#include "evolve/mutate.h"
#include "tournament/table.h"

namespace {

// A draw of n seeds in a row from 0 .. limit - 1: the first of them.
uint32_t SeedRange(TRandom &random, uint64_t limit, uint64_t n) {
  // Needs n below limit, and a difference that fits an int32_t. With limit 1000 and n 10 the first
  // seed is 0 to 989, so the whole range stays below the limit.
  return static_cast<uint32_t>(random.Random(static_cast<int32_t>(limit - n)));
}

// The points of the side in slot `slot` of a game, in halves: a win 2, a
// draw 1, a loss 0.
uint64_t HalfPoints(const TGameRecord &g, int slot) {
  const int w = g.Winner();
  // A negative winner means a draw. Counting in halves keeps the sums whole numbers.
  return w < 0 ? 1 : w == slot ? 2 : 0;
}

// The members of the population played against the opponents on the pairs
// of seeds from first. Returns how the games ended; the scores are set when
// they were all played.
TTournamentEnd PlayGeneration(std::vector<TMember> &members, const TEvolveSettings &s, uint32_t first, uint64_t pairs,
                              const TEvolveHooks &hooks) {
  const size_t n = members.size(), opponents = s.Opponents.size();
  TTournament t;
  // Candidates take the entrant indices 0 to n - 1 and opponents those from n on. The plan and the
  // Finished callback both rely on this order.
  for (const TMember &m : members) t.Entrants.push_back({"candidate " + std::to_string(m.Id), m.Bot});
  for (const TEntrant &o : s.Opponents) t.Entrants.push_back(o);
  t.Ticks = s.Ticks;
  t.Jobs = s.Jobs;
  t.StartThread = s.StartThread;
  // Pair by pair: every candidate against every opponent on a seed, the
  // candidate first in slot 0, then in slot 1. Made game by game as asked
  // for, never held whole.
  const TPlan plan{pairs * n * opponents * 2, [=](uint64_t i) {
                     // The index is taken apart from the fastest-changing part to the slowest:
                     // side, opponent, candidate, seed. With 3 candidates and 2 opponents a seed
                     // has 12 games; game 17 gives side 1, opponent 0, candidate 1 and k 1, so
                     // candidate 1 plays entrant 3 from slot 1 on the second seed.
                     const uint64_t side = i % 2, o = i / 2 % opponents, c = i / 2 / opponents % n;
                     const uint64_t k = i / 2 / opponents / n;
                     const size_t opponent = n + static_cast<size_t>(o);
                     return TPlannedGame{i, static_cast<uint32_t>(first + k), side == 0 ? static_cast<size_t>(c) : opponent,
                                         side == 0 ? opponent : static_cast<size_t>(c)};
                   }};
  if (hooks.Planned) hooks.Planned(plan, t.Entrants);
  // Summed apart from the members, so that a run that ends early leaves their scores as they were.
  std::vector<TScore> scores(n);
  TRunHooks run;
  run.Stop = hooks.Stop;
  run.Finished = [&](const TGameRecord &g) {
    // An index below n is a candidate, and each game has exactly one, so slot 0 decides.
    const int slot = g.Entrants[0] < n ? 0 : 1;  // the candidate's
    TScore &score = scores[g.Entrants[slot]];
    ++score.Games;
    score.HalfPoints += HalfPoints(g, slot);
    // Both counts are made signed before subtracting: 2 kills and 5 deaths must give -3, not a
    // huge unsigned number.
    score.KillsMinusDeaths += static_cast<int64_t>(g.Sides[slot].Kills) - static_cast<int64_t>(g.Sides[slot].Deaths);
    return true;
  };
  const TTournamentEnd end = RunPlan(t, plan, run);
  if (end.Kind == TTournamentEnd::Complete)
    for (size_t c = 0; c < n; ++c) members[c].Score = scores[c];
  return end;
}

// Best first: more points, then more kills than deaths, then the earlier
// place in the population.
std::vector<TMember> Ranked(const std::vector<TMember> &members) {
  // Indices are sorted instead of members, which are then copied once in their final order. Half
  // points of 12, 15, 12 with kill differences of 3, 0, 5 give the order 1, 2, 0. The stable sort
  // is what lets the earlier place win a full tie.
  std::vector<size_t> order(members.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const TScore &x = members[a].Score, &y = members[b].Score;
    if (x.HalfPoints != y.HalfPoints) return x.HalfPoints > y.HalfPoints;
    return x.KillsMinusDeaths > y.KillsMinusDeaths;
  });
  std::vector<TMember> ranked;
  for (size_t i : order) ranked.push_back(members[i]);
  return ranked;
}

}  // namespace

// Every random choice here draws on one generator, so the order of the draws is part of the
// result: an extra draw anywhere changes all seeds and children after it.
TEvolveResult Evolve(const TEvolveSettings &s, const TEvolveHooks &hooks) {
  TEvolveResult result;
  TRandom random(s.Seed);
  // A pair is two games on one seed, one from each slot. An odd game is dropped: 7 games make 3
  // pairs.
  const uint64_t pairs = s.Games / 2;
  // The held-out seeds first, so that they are the same however far the
  // search gets.
  result.HeldOutPairs = pairs * HeldOutFactor;
  // The offset puts this range at HeldOutSeeds or above, while the generations draw theirs below
  // it, so the two never share a seed.
  result.HeldOutFirst = HeldOutSeeds + SeedRange(random, HeldOutSeeds, result.HeldOutPairs);
  // The validation seeds next to them, drawn from no generator: the search
  // stays what it was without them.
  result.ValidationPairs = pairs * ValidationFactor;
  // Widened to 64 bits, so that the sum can pass the largest 32-bit seed and be compared instead
  // of wrapping. If fewer than ValidationPairs seeds are left after the held-out range, the
  // validation range ends just before it.
  const uint64_t after = uint64_t{result.HeldOutFirst} + result.HeldOutPairs;
  result.ValidationFirst = after + result.ValidationPairs <= (uint64_t{1} << 32)
                               ? static_cast<uint32_t>(after)
                               : static_cast<uint32_t>(result.HeldOutFirst - result.ValidationPairs);

  // Never reset between generations, so a lower Id always means an older member; the sort of the
  // kept members depends on that.
  uint64_t ids = 0;
  std::vector<TMember> members;
  std::set<std::string> texts;
  // The text goes into the set before it is moved into the member; the other way round the set
  // would receive a moved-from string.
  auto add = [&](std::shared_ptr<const TBotRules> bot, std::string text, uint64_t born) {
    texts.insert(text);
    members.push_back({std::move(bot), std::move(text), ids++, born, {}});
  };
  // Holds the set by reference, so each child is also checked against the siblings added just
  // before it.
  auto taken = [&texts](const std::string &text) { return texts.count(text) != 0; };
  // Generation 1: the bot it starts from, read from its own text, and its
  // children.
  {
    // Written without comments, in the form ChildOf gives its children, so that equal bots have
    // equal texts in the set.
    const std::string text = PlainText(*s.From.Bot);
    add(ParseBot(text, s.From.Name), text, 1);
  }
  // A copy of the pointer, not a reference into members, whose elements move when add makes the
  // vector grow.
  const std::shared_ptr<const TBotRules> from = members[0].Bot;
  // Ends even when no new text can be found: ChildOf then returns the parent itself, so a
  // population may hold the same text twice.
  while (members.size() < s.Population) {
    TChild child = ChildOf(*from, random, taken);
    add(child.Bot, child.Text, 1);
  }

  for (uint64_t g = 1; g <= s.Generations; ++g) try {
    // New seeds for each generation, shared by all its candidates: scores compare within a
    // generation, not strictly between two.
    const uint32_t first = SeedRange(random, HeldOutSeeds, pairs);
    const auto start = std::chrono::steady_clock::now();
    const TTournamentEnd end = PlayGeneration(members, s, first, pairs, hooks);
    // Last and Complete are not touched here, so they still describe the latest generation played
    // to its end.
    if (end.Kind != TTournamentEnd::Complete) {
      result.End = end.Kind;
      result.Failure = end.Failure;
      break;
    }
    TGeneration gen;
    gen.Number = g;
    gen.FirstSeed = first;
    gen.Pairs = pairs;
    gen.Ranked = Ranked(members);
    gen.Games = pairs * 2 * members.size() * s.Opponents.size();
    gen.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Stored before the hook and the breeding, so that a failure in breeding cannot lose a
    // generation already played.
    result.Last = gen;
    result.Complete = g;
    if (hooks.Played) hooks.Played(gen);
    if (g == s.Generations) break;

    // The next population: the best quarter, older first, and children of
    // the better half, each parent the better of two drawn from it.
    const size_t elites = std::max<size_t>(1, s.Population / 4);
    // A population of 10 keeps 2 and breeds from the best 5. The minimum of 1 matters for small
    // ones: 3 / 4 is 0, which would keep nobody.
    const size_t better = std::max<size_t>(1, s.Population / 2);
    // Copied, since gen.Ranked must stay whole: the parents are picked from it below, after
    // members is cleared.
    std::vector<TMember> kept(gen.Ranked.begin(), gen.Ranked.begin() + static_cast<std::ptrdiff_t>(elites));
    // Ranked breaks full ties by place in the population, so putting older members first lets them
    // win ties against newer ones.
    std::sort(kept.begin(), kept.end(), [](const TMember &a, const TMember &b) { return a.Id < b.Id; });
    members.clear();
    texts.clear();
    for (TMember &m : kept) {
      // Read before the member is moved from. The score is cleared because it belongs to the seeds
      // just played.
      texts.insert(m.Text);
      m.Score = {};
      members.push_back(std::move(m));
    }
    while (members.size() < s.Population) {
      // The lower of two ranks favours the top without shutting out the rest: among 5, the first
      // is picked with a chance of 9 in 25, the last with 1 in 25.
      const size_t a = static_cast<size_t>(random.Random(static_cast<int32_t>(better)));
      const size_t b = static_cast<size_t>(random.Random(static_cast<int32_t>(better)));
      TChild child = ChildOf(*gen.Ranked[std::min(a, b)].Bot, random, taken);
      add(child.Bot, child.Text, g + 1);
    }
  } catch (const std::bad_alloc &) {
    // Breeding the next generation ran out of memory: the last one played
    // stands, as at a stop.
    members.clear();
    // Members and texts are released before the message is built, which needs memory itself.
    texts.clear();
    // Shares its kind with a thread that failed; the Failure text tells the two apart.
    result.End = TTournamentEnd::ThreadFailed;
    result.Failure = "memory ran out (std::bad_alloc) while breeding generation " + std::to_string(g + 1);
    break;
  }
  return result;
}

// ---- the held-out measurement ----------------------------------------------------

THeldOut MeasureHeldOut(const TEntrant &bot, const TEvolveSettings &s, const TEvolveResult &result,
                        const TEvolveHooks &hooks) {
  return MeasureOn(bot, s, result.HeldOutFirst, result.HeldOutPairs, hooks);
}

// The bot is entrant 0 and opponent o is entrant o + 1, with its results in h.Rows[o]. On a run
// that ends early the rows hold the games finished so far, and Complete is false.
THeldOut MeasureOn(const TEntrant &bot, const TEvolveSettings &s, uint32_t first, uint64_t pairs,
                   const TEvolveHooks &hooks) {
  THeldOut h;
  h.FirstSeed = first;
  h.Pairs = pairs;
  const size_t opponents = s.Opponents.size();
  TTournament t;
  t.Entrants.push_back(bot);
  for (const TEntrant &o : s.Opponents) t.Entrants.push_back(o);
  t.Ticks = s.Ticks;
  t.Jobs = s.Jobs;
  t.StartThread = s.StartThread;
  const uint32_t firstSeed = h.FirstSeed;
  const TPlan plan{h.Pairs * opponents * 2, [=](uint64_t i) {
                     // As in PlayGeneration, but with one candidate. With 3 opponents, game 9
                     // gives side 1, o 1 and k 1: entrant 2 in slot 0 against the bot in slot 1,
                     // on the second seed.
                     const uint64_t side = i % 2, o = i / 2 % opponents, k = i / 2 / opponents;
                     const size_t opponent = static_cast<size_t>(o) + 1;
                     return TPlannedGame{i, static_cast<uint32_t>(firstSeed + k), side == 0 ? 0 : opponent,
                                         side == 0 ? opponent : 0};
                   }};
  if (hooks.Planned) hooks.Planned(plan, t.Entrants);
  for (const TEntrant &o : s.Opponents) h.Rows.push_back({o.Name, 0, 0, 0, 0, {}, {}, 0, -1});
  TPairing<std::pair<size_t, uint32_t>> pairing;  // an opponent's seed
  TRunHooks run;
  run.Stop = hooks.Stop;
  run.Finished = [&](const TGameRecord &g) {
    const int slot = g.Entrants[0] == 0 ? 0 : 1;  // the bot's
    const size_t o = g.Entrants[1 - slot] - 1;
    THeldOutRow &row = h.Rows[o];
    const uint64_t half = HalfPoints(g, slot);
    ++row.Games;
    (half == 2 ? row.Wins : half == 1 ? row.Draws : row.Losses)++;
    const uint32_t kills = g.Sides[slot].Kills, taken = g.Sides[1 - slot].Kills;
    // Keeps the win with the widest kill margin; a WonSlot below 0 means no win yet. A 12 to 4 win
    // replaces a 20 to 15 one, and an equal margin leaves the earlier record. The 64-bit operands
    // keep the differences signed.
    if (half == 2 && (row.WonSlot < 0 || int64_t{kills} - taken > int64_t{row.WonKills[0]} - row.WonKills[1])) {
      row.WonSeed = g.Seed;
      row.WonSlot = slot;
      row.WonKills[0] = kills;
      row.WonKills[1] = taken;
      row.WonFirstKill = g.FirstKill;
    }
    // Both games on a seed against the same opponent carry the same key, whichever slot the bot
    // had.
    pairing.Add({o, g.Seed}, slot, static_cast<int>(half), row.Pairs);
    return true;
  };
  const TTournamentEnd end = RunPlan(t, plan, run);
  h.End = end.Kind;
  h.Failure = end.Failure;
  h.Complete = end.Kind == TTournamentEnd::Complete;
  for (THeldOutRow &row : h.Rows) row.Estimate = EstimatePairs(row.Pairs);
  return h;
}

// Fills in Pairs and Estimate of each candidate and picks the one with the best score. If a
// measurement does not complete, it returns at once: candidates already measured keep their new
// values and no choice is made.
TValidation Validate(std::vector<TCandidate> &candidates, const TEvolveSettings &s, const TEvolveResult &result,
                     const TEvolveHooks &hooks) {
  TValidation v;
  for (TCandidate &c : candidates) {
    // Every candidate plays the same seeds, so a difference in score does not come from a
    // different draw of seeds.
    const THeldOut h = MeasureOn({"generation " + std::to_string(c.Generation), c.Member.Bot}, s,
                                 result.ValidationFirst, result.ValidationPairs, hooks);
    if (!h.Complete) {
      v.End = h.End;
      v.Failure = h.Failure;
      return v;
    }
    // Cleared first, so that validating the same candidates again does not add to old counts.
    // Opponents are then pooled cell by cell: 1 0 2 0 1 and 0 1 1 2 0 become 1 1 3 2 1, from which
    // one estimate is made.
    c.Pairs = {};
    for (const THeldOutRow &row : h.Rows)
      for (size_t k = 0; k < 5; ++k) c.Pairs.Count[k] += row.Pairs.Count[k];
    c.Estimate = EstimatePairs(c.Pairs);
  }
  // Only a strictly higher score takes over, so on a tie the earlier candidate stays chosen.
  for (size_t i = 1; i < candidates.size(); ++i)
    if (candidates[i].Estimate.Score > candidates[v.Chosen].Estimate.Score) v.Chosen = i;
  v.Complete = true;
  return v;
}

std::string HeldOutLine(const THeldOutRow &row) {
  // The cells run from two losses to two wins, by the half points of a pair: 0 for LL up to 4 for
  // WW. DD and WL both make 2 and share the middle cell.
  const TPentanomial &p = row.Pairs;
  const TPairEstimate &e = row.Estimate;
  return row.Opponent + ": pairs LL LD DD+WL WD WW " + std::to_string(p.Count[0]) + " " + std::to_string(p.Count[1]) +
         " " + std::to_string(p.Count[2]) + " " + std::to_string(p.Count[3]) + " " + std::to_string(p.Count[4]) +
         ", score " + PercentText(e.Score) + ", Elo " + EloText(e.Elo) + " [" + EloText(e.EloLow) + ", " +
         EloText(e.EloHigh) + "], LOS " + PercentText(e.Los) + " (" + Counted(row.Games, "game") + ": " +
         Counted(row.Wins, "win") + ", " + Counted(row.Draws, "draw") + ", " + Counted(row.Losses, "loss", "losses") +
         ")";
}

std::string HeldOutTable(const THeldOut &h, bool seeds) {
  // Starts at the width of the heading, so that short names cannot make the column narrower than
  // its title.
  size_t width = std::string("opponent").size();
  for (const THeldOutRow &row : h.Rows) width = std::max(width, row.Opponent.size());
  // The * in the formats below takes its width as an int, not a size_t.
  const int w = static_cast<int>(width);
  std::string out = !seeds ? std::string() : "Held out: " + Counted(h.Pairs, "seed pair") + " against each opponent, seeds " +
                    std::to_string(h.FirstSeed) + " to " + std::to_string(h.FirstSeed + h.Pairs - 1) +
                    " (the search plays only seeds below " + std::to_string(HeldOutSeeds) + ")\n\n";
  out += Printf("%-*s  games  wins  draws  losses  pairs    LL    LD  DD+WL    WD    WW   score     Elo      95%% interval     LOS\n",
                w, "opponent");
  for (const THeldOutRow &row : h.Rows) {
    const TPentanomial &p = row.Pairs;
    const TPairEstimate &e = row.Estimate;
    // Piece by piece: g++ 12 warns wrongly (-Wrestrict) on "[" + ... at -O3.
    std::string interval = "[";
    interval += EloText(e.EloLow);
    interval += ", ";
    interval += EloText(e.EloHigh);
    interval += ']';
    // The temporary strings behind the c_str() calls live until the end of this full expression,
    // long enough for Printf to read them.
    out += Printf("%-*s  %5llu  %4llu  %5llu  %6llu  %5llu  %4llu  %4llu  %5llu  %4llu  %4llu  %6s  %6s  %18s  %6s\n",
                  w, row.Opponent.c_str(), static_cast<unsigned long long>(row.Games),
                  static_cast<unsigned long long>(row.Wins), static_cast<unsigned long long>(row.Draws),
                  static_cast<unsigned long long>(row.Losses), static_cast<unsigned long long>(p.Pairs()),
                  static_cast<unsigned long long>(p.Count[0]), static_cast<unsigned long long>(p.Count[1]),
                  static_cast<unsigned long long>(p.Count[2]), static_cast<unsigned long long>(p.Count[3]),
                  static_cast<unsigned long long>(p.Count[4]), PercentText(e.Score).c_str(), EloText(e.Elo).c_str(),
                  interval.c_str(), PercentText(e.Los).c_str());
  }
  return out;
}
