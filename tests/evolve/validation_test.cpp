// The choice of the answer: each generation's best played on validation
// seeds that neither the search nor the held-out measurement plays, pooled
// over the opponents pair by pair, the one that scores best chosen (the
// earliest among equals), the same on any number of threads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "evolve/search.h"

namespace {

// These tests run a small search, collect its generations through the Played hook, and reduce them
// to one candidate for each distinct best bot. Validate then plays those candidates on the seed
// range given in the search result, writes the pair counts and estimates into the same vector, and
// returns the index of the one chosen. The first test compares seed ranges and the seeds planned;
// the second recounts each candidate with MeasureOn and compares runs on one and three threads.
const std::string Bots = SKIRMO_DATA_DIR "/bots/";

TEvolveSettings Small(unsigned jobs, uint32_t seed) {
  TEvolveSettings s;
  s.Opponents = {{"builtin", BuiltinBotShared()}, {"hunter.bot", LoadBot(Bots + "hunter.bot")}};
  s.From = {"builtin", BuiltinBotShared()};
  s.Generations = 4;
  s.Population = 4;
  s.Games = 2;
  s.Ticks = 300;
  s.Seed = seed;
  s.Jobs = jobs;
  return s;
}

// Each generation's best, the first time it was best.
std::vector<TCandidate> CandidatesOf(const std::vector<TGeneration> &generations) {
  // Generations must come oldest first: a bot that leads generations 2 and 3 gives a single
  // candidate, numbered 2. The two empty members are filled in by Validate.
  std::vector<TCandidate> out;
  std::set<uint64_t> ids;
  for (const TGeneration &g : generations)
    if (ids.insert(g.Ranked.front().Id).second) out.push_back({g.Number, g.Ranked.front(), {}, {}});
  return out;
}

TEST(Validation, ItsSeedsAreNeitherTheSearchsNorTheHeldOutOnes) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const TEvolveSettings s = Small(2, seed);
    std::vector<TGeneration> generations;
    std::set<uint32_t> searchSeeds;
    TEvolveHooks hooks;
    hooks.Planned = [&](const TPlan &plan, const std::vector<TEntrant> &) {
      for (uint64_t i = 0; i < plan.Count; ++i) searchSeeds.insert(plan.Game(i).Seed);
    };
    hooks.Played = [&](const TGeneration &g) { generations.push_back(g); };
    const TEvolveResult r = Evolve(s, hooks);
    ASSERT_EQ(r.Complete, 4u);
    // Each seed is played from both sides, so Games 2 is one seed pair a generation and the
    // validation range holds ValidationFactor seeds.
    EXPECT_EQ(r.ValidationPairs, s.Games / 2 * ValidationFactor);
    // Both ranges exclude their end and are summed in 64 bits, because a range may end at exactly
    // 2^32, which 32 bits would wrap to 0.
    const uint64_t heldFrom = r.HeldOutFirst, heldTo = heldFrom + r.HeldOutPairs;
    const uint64_t from = r.ValidationFirst, to = from + r.ValidationPairs;
    EXPECT_GE(from, uint64_t{HeldOutSeeds});
    EXPECT_LE(to, uint64_t{1} << 32);
    EXPECT_TRUE(to <= heldFrom || from >= heldTo) << from << " " << heldFrom;
    std::vector<TCandidate> candidates = CandidatesOf(generations);
    std::set<uint32_t> played;
    TEvolveHooks validation;
    validation.Planned = [&](const TPlan &plan, const std::vector<TEntrant> &) {
      for (uint64_t i = 0; i < plan.Count; ++i) played.insert(plan.Game(i).Seed);
    };
    ASSERT_TRUE(Validate(candidates, s, r, validation).Complete);
    // With no seeds recorded the loop below would check nothing and pass.
    ASSERT_FALSE(played.empty());
    for (uint32_t p : played) {
      EXPECT_TRUE(p >= from && p < to) << p;
      EXPECT_EQ(searchSeeds.count(p), 0u) << p;
      EXPECT_TRUE(p < heldFrom || p >= heldTo) << p;
    }
    // The set folds together the repeats over sides, opponents and candidates, so this size, with
    // every seed inside the range, means that no seed of the range was left out.
    EXPECT_EQ(played.size(), r.ValidationPairs);
  }
}

TEST(Validation, TheCandidateThatScoresBestIsChosenTheSameOnAnyNumberOfThreads) {
  std::vector<std::vector<TCandidate>> measured;
  std::vector<size_t> chosen;
  for (unsigned jobs : {1u, 3u}) {
    TEvolveSettings s = Small(jobs, 7);
    s.Games = 4;
    std::vector<TGeneration> generations;
    TEvolveHooks hooks;
    hooks.Played = [&](const TGeneration &g) { generations.push_back(g); };
    const TEvolveResult r = Evolve(s, hooks);
    std::vector<TCandidate> candidates = CandidatesOf(generations);
    const TValidation v = Validate(candidates, s, r, {});
    ASSERT_TRUE(v.Complete);
    ASSERT_LT(v.Chosen, candidates.size());
    for (size_t c = 0; c < candidates.size(); ++c) {
      SCOPED_TRACE("candidate " + std::to_string(c));
      // Pooled pair by pair over the opponents, as the measurement of the
      // candidate alone on those seeds counts them.
      const THeldOut alone = MeasureOn({"c", candidates[c].Member.Bot}, s, r.ValidationFirst, r.ValidationPairs, {});
      // Count[k] holds the seed pairs in which the bot took k half points from its two games: a
      // win and a draw give 2 + 1, so Count[3].
      TPentanomial pooled;
      for (const THeldOutRow &row : alone.Rows)
        for (size_t k = 0; k < 5; ++k) pooled.Count[k] += row.Pairs.Count[k];
      EXPECT_EQ(candidates[c].Pairs, pooled);
      EXPECT_EQ(candidates[c].Pairs.Pairs(), r.ValidationPairs * s.Opponents.size());
      EXPECT_EQ(candidates[c].Estimate.Score, EstimatePairs(pooled).Score);
      // Strictly lower before the chosen one but at most equal after it is what makes the earliest
      // win a tie: scores 0.5, 0.6, 0.6 must choose index 1.
      if (c < v.Chosen) {
        EXPECT_LT(candidates[c].Estimate.Score, candidates[v.Chosen].Estimate.Score);
      } else if (c > v.Chosen) {
        EXPECT_LE(candidates[c].Estimate.Score, candidates[v.Chosen].Estimate.Score);
      }
    }
    measured.push_back(candidates);
    chosen.push_back(v.Chosen);
  }
  EXPECT_EQ(chosen[0], chosen[1]);
  ASSERT_EQ(measured[0].size(), measured[1].size());
  for (size_t c = 0; c < measured[0].size(); ++c) {
    EXPECT_EQ(measured[0][c].Member.Text, measured[1][c].Member.Text);
    EXPECT_EQ(measured[0][c].Pairs, measured[1][c].Pairs);
  }
}

}  // namespace
