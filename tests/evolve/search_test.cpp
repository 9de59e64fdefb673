// The search: the same settings give the same best bot, byte for byte, and
// the same generations on any number of threads; every plan is what the
// search says it plays (every candidate against every opponent on the
// generation's seed pairs, both sides), fresh seeds below 2^31 each
// generation and the held-out seeds from 2^31 up, none of them played in the
// search; a stop drops the generation under way and keeps the last one
// played.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "evolve/search.h"

namespace {

const std::string Bots = SKIRMO_DATA_DIR "/bots/";

TEvolveSettings Tiny(unsigned jobs) {
  TEvolveSettings s;
  s.Opponents = {{"builtin", BuiltinBotShared()}, {"hunter.bot", LoadBot(Bots + "hunter.bot")}};
  s.From = {"builtin", BuiltinBotShared()};
  s.Generations = 2;
  s.Population = 4;
  s.Games = 2;
  s.Ticks = 200;
  s.Seed = 9;
  s.Jobs = jobs;
  return s;
}

struct TRecorded {
  std::vector<std::vector<TPlannedGame>> Plans;
  std::vector<std::vector<std::string>> Entrants;  // the names
  std::vector<TGeneration> Generations;
};

TEvolveHooks Recording(TRecorded &r) {
  TEvolveHooks hooks;
  hooks.Planned = [&r](const TPlan &plan, const std::vector<TEntrant> &entrants) {
    std::vector<TPlannedGame> games;
    for (uint64_t i = 0; i < plan.Count; ++i) {
      games.push_back(plan.Game(i));
      EXPECT_EQ(games.back().Index, i);
    }
    r.Plans.push_back(games);
    std::vector<std::string> names;
    for (const TEntrant &e : entrants) names.push_back(e.Name);
    r.Entrants.push_back(names);
  };
  hooks.Played = [&r](const TGeneration &g) { r.Generations.push_back(g); };
  return hooks;
}

// The texts of a generation's bots, best first, with their scores.
std::vector<std::tuple<std::string, uint64_t, int64_t, uint64_t>> Ranking(const TGeneration &g) {
  std::vector<std::tuple<std::string, uint64_t, int64_t, uint64_t>> out;
  for (const TMember &m : g.Ranked) out.emplace_back(m.Text, m.Score.HalfPoints, m.Score.KillsMinusDeaths, m.Id);
  return out;
}

TEST(Search, TheSameBestBotByteForByteOnAnyNumberOfThreads) {
  std::vector<TRecorded> runs(3);
  std::vector<TEvolveResult> results;
  std::vector<std::string> heldOut;
  for (unsigned jobs : {1u, 2u, 3u}) {
    TRecorded &r = runs[jobs - 1];
    const TEvolveSettings s = Tiny(jobs);
    const TEvolveHooks hooks = Recording(r);
    results.push_back(Evolve(s, hooks));
    const TEvolveResult &result = results.back();
    ASSERT_EQ(result.Complete, 2u);
    EXPECT_EQ(result.End, TTournamentEnd::Complete);
    ASSERT_EQ(r.Generations.size(), 2u);
    const TMember &best = result.Last.Ranked.front();
    heldOut.push_back(HeldOutTable(MeasureHeldOut({"best", best.Bot}, s, result, hooks)));
  }
  for (size_t j = 1; j < 3; ++j) {
    SCOPED_TRACE(j + 1);
    EXPECT_EQ(results[j].Last.Ranked.front().Text, results[0].Last.Ranked.front().Text);
    for (size_t g = 0; g < 2; ++g) EXPECT_EQ(Ranking(runs[j].Generations[g]), Ranking(runs[0].Generations[g]));
    EXPECT_EQ(heldOut[j], heldOut[0]);
    ASSERT_EQ(runs[j].Plans.size(), runs[0].Plans.size());
    for (size_t p = 0; p < runs[0].Plans.size(); ++p)
      for (size_t i = 0; i < runs[0].Plans[p].size(); ++i) {
        const TPlannedGame &a = runs[j].Plans[p][i], &b = runs[0].Plans[p][i];
        EXPECT_EQ(std::tie(a.Index, a.Seed, a.Slot0, a.Slot1), std::tie(b.Index, b.Seed, b.Slot0, b.Slot1));
      }
  }
  // Other settings, another search: the seed matters.
  TEvolveSettings other = Tiny(2);
  other.Seed = 10;
  EXPECT_NE(Evolve(other, {}).Last.Ranked.front().Text + "|" + std::to_string(Evolve(other, {}).HeldOutFirst),
            results[0].Last.Ranked.front().Text + "|" + std::to_string(results[0].HeldOutFirst));
}

// Every plan played: each generation every candidate against every opponent
// on each of its seed pairs, both sides; the generations on seeds below 2^31,
// a fresh range each; the held-out measurement on seeds from 2^31 up that no
// generation played, the bot against each opponent, both sides.
TEST(Search, ThePlansAndTheirSeedsHeldOutSeedsNeverPlayedInTheSearch) {
  TEvolveSettings s = Tiny(2);
  s.Generations = 3;
  s.Games = 4;
  TRecorded r;
  const TEvolveHooks hooks = Recording(r);
  const TEvolveResult result = Evolve(s, hooks);
  ASSERT_EQ(result.Complete, 3u);
  const THeldOut h = MeasureHeldOut({"best", result.Last.Ranked.front().Bot}, s, result, hooks);
  ASSERT_TRUE(h.Complete);
  ASSERT_EQ(r.Plans.size(), 4u) << "three generations and the held-out measurement";
  std::set<uint32_t> searched;
  for (size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const auto &plan = r.Plans[p];
    const auto &names = r.Entrants[p];
    ASSERT_EQ(names.size(), 4u + 2u);
    EXPECT_EQ(names[4], "builtin");
    EXPECT_EQ(names[5], "hunter.bot");
    // (candidate, opponent, seed) -> the slots the candidate played in.
    std::map<std::tuple<size_t, size_t, uint32_t>, std::set<int>> games;
    std::set<uint32_t> seeds;
    for (size_t i = 0; i < plan.size(); ++i) {
      const TPlannedGame &g = plan[i];
      EXPECT_EQ(g.Index, i);
      EXPECT_LT(g.Seed, HeldOutSeeds);
      const bool first = g.Slot0 < 4;
      ASSERT_NE(first, g.Slot1 < 4) << "a candidate against an opponent";
      games[{first ? g.Slot0 : g.Slot1, first ? g.Slot1 : g.Slot0, g.Seed}].insert(first ? 0 : 1);
      seeds.insert(g.Seed);
    }
    EXPECT_EQ(plan.size(), 4u * 2u * 4u);
    ASSERT_EQ(seeds.size(), 2u) << "--games 4: two seed pairs";
    EXPECT_EQ(*seeds.rbegin(), *seeds.begin() + 1) << "a range";
    EXPECT_EQ(*seeds.begin(), r.Generations[p].FirstSeed);
    EXPECT_EQ(games.size(), 4u * 2u * 2u);
    for (const auto &[game, slots] : games) EXPECT_EQ(slots, (std::set<int>{0, 1}));
    for (uint32_t seed : seeds) EXPECT_TRUE(searched.insert(seed).second) << "fresh seeds each generation";
  }
  const auto &held = r.Plans[3];
  EXPECT_EQ(r.Entrants[3], (std::vector<std::string>{"best", "builtin", "hunter.bot"}));
  EXPECT_EQ(held.size(), 2u * HeldOutFactor * 4u);
  std::map<std::pair<size_t, uint32_t>, std::set<size_t>> sides;
  for (const TPlannedGame &g : held) {
    EXPECT_GE(g.Seed, HeldOutSeeds);
    EXPECT_EQ(searched.count(g.Seed), 0u);
    ASSERT_TRUE(g.Slot0 == 0 || g.Slot1 == 0);
    sides[{g.Slot0 == 0 ? g.Slot1 : g.Slot0, g.Seed}].insert(g.Slot0);
  }
  EXPECT_EQ(sides.size(), 2u * 20u) << "20 pairs against each opponent";
  for (const auto &[game, slot0] : sides) EXPECT_EQ(slot0.size(), 2u) << "both sides";
  ASSERT_EQ(h.Rows.size(), 2u);
  for (const THeldOutRow &row : h.Rows) {
    EXPECT_EQ(row.Games, 40u);
    EXPECT_EQ(row.Pairs.Pairs(), 20u);
    EXPECT_EQ(row.Wins + row.Draws + row.Losses, 40u);
  }
  EXPECT_EQ(h.FirstSeed, result.HeldOutFirst);
}

// The score of a generation is the candidates' points against the
// opponents: the generation's games, counted again from the plan by playing
// them alone, give the ranking. The search of seed 11 has candidates of
// other points, and of the same points and other kills less deaths.
TEST(Search, TheRankingIsByPointsThenKillsLessDeathsThenPlace) {
  TEvolveSettings s = Tiny(3);
  s.Generations = 1;
  s.Population = 6;
  s.Ticks = 1500;
  s.Seed = 11;
  TRecorded r;
  const TEvolveResult result = Evolve(s, Recording(r));
  ASSERT_EQ(r.Plans.size(), 1u);
  std::vector<TEntrant> entrants;
  for (const TMember &m : result.Last.Ranked) entrants.push_back({"", m.Bot});
  std::map<uint64_t, TScore> byId;
  std::vector<uint64_t> place;  // the ids in the order of the population
  for (const TMember &m : result.Last.Ranked) byId[m.Id] = {};
  for (const auto &[id, score] : byId) place.push_back(id);
  for (const TPlannedGame &g : r.Plans[0]) {
    const size_t c = g.Slot0 < 6 ? g.Slot0 : g.Slot1;
    const int slot = g.Slot0 < 6 ? 0 : 1;
    const TMember *m = nullptr;
    for (const TMember &x : result.Last.Ranked)
      if (x.Id == place[c]) m = &x;
    const TEntrant opponent = s.Opponents[(g.Slot0 < 6 ? g.Slot1 : g.Slot0) - 6];
    const TEntrant me{"", m->Bot};
    const TGameRecord game = *PlayMatch(slot == 0 ? me : opponent, slot == 0 ? opponent : me, g.Seed, s.Ticks);
    TScore &score = byId[m->Id];
    ++score.Games;
    score.HalfPoints += game.Winner() < 0 ? 1 : game.Winner() == slot ? 2 : 0;
    score.KillsMinusDeaths += int64_t{game.Sides[slot].Kills} - int64_t{game.Sides[slot].Deaths};
  }
  for (size_t i = 0; i < result.Last.Ranked.size(); ++i) {
    const TMember &m = result.Last.Ranked[i];
    EXPECT_EQ(m.Score.Games, 4u);
    EXPECT_EQ(m.Score.HalfPoints, byId[m.Id].HalfPoints);
    EXPECT_EQ(m.Score.KillsMinusDeaths, byId[m.Id].KillsMinusDeaths);
    if (i == 0) continue;
    const TScore &a = result.Last.Ranked[i - 1].Score, &b = m.Score;
    EXPECT_TRUE(a.HalfPoints > b.HalfPoints ||
                (a.HalfPoints == b.HalfPoints && (a.KillsMinusDeaths > b.KillsMinusDeaths ||
                                                  (a.KillsMinusDeaths == b.KillsMinusDeaths &&
                                                   result.Last.Ranked[i - 1].Id < m.Id))));
  }
  EXPECT_EQ(std::count_if(result.Last.Ranked.begin(), result.Last.Ranked.end(),
                          [](const TMember &m) { return m.Id == 0; }),
            1)
      << "the bot it starts from is one of the first generation";
  // What the ranking is tried on: points apart, and a tie of points that
  // kills less deaths break.
  std::set<uint64_t> points;
  bool tieBroken = false;
  for (size_t i = 0; i < result.Last.Ranked.size(); ++i) {
    const TScore &b = result.Last.Ranked[i].Score;
    points.insert(b.HalfPoints);
    if (i > 0) {
      const TScore &a = result.Last.Ranked[i - 1].Score;
      tieBroken |= a.HalfPoints == b.HalfPoints && a.KillsMinusDeaths != b.KillsMinusDeaths;
    }
  }
  EXPECT_GT(points.size(), 1u);
  EXPECT_TRUE(tieBroken);
}

// The next generation: the best quarter of the one before, kept as they
// were, and children made for it.
TEST(Search, TheBestQuarterIsKeptAndChildrenFillTheRest) {
  TEvolveSettings s = Tiny(2);
  s.Population = 8;
  s.Generations = 3;
  TRecorded r;
  ASSERT_EQ(Evolve(s, Recording(r)).Complete, 3u);
  ASSERT_EQ(r.Generations.size(), 3u);
  for (size_t g = 1; g < 3; ++g) {
    SCOPED_TRACE("generation " + std::to_string(g + 1));
    std::set<uint64_t> best, kept;
    for (size_t i = 0; i < 2; ++i) best.insert(r.Generations[g - 1].Ranked[i].Id);
    size_t children = 0;
    for (const TMember &m : r.Generations[g].Ranked) {
      if (m.Born <= g) {
        kept.insert(m.Id);
      } else {
        EXPECT_EQ(m.Born, g + 1);
        ++children;
      }
    }
    EXPECT_EQ(kept, best);
    EXPECT_EQ(children, 6u);
  }
}

// The held-out measurement counts every game and every pair from both its
// games: the games played alone again, bot and opponent on each seed and in
// both slots, give its rows (on these seeds the hunter wins some games and
// loses one).
TEST(Search, TheHeldOutMeasurementCountsEachPairFromBothItsGames) {
  TEvolveSettings s;
  s.Opponents = {{"builtin", BuiltinBotShared()}, {"coward.bot", LoadBot(Bots + "coward.bot")}};
  s.Games = 2;
  s.Ticks = 3000;
  s.Jobs = 2;
  TEvolveResult searched;
  searched.HeldOutFirst = HeldOutSeeds + 100;
  searched.HeldOutPairs = 10;
  const TEntrant hunter{"hunter.bot", LoadBot(Bots + "hunter.bot")};
  const THeldOut h = MeasureHeldOut(hunter, s, searched, {});
  ASSERT_TRUE(h.Complete);
  ASSERT_EQ(h.Rows.size(), 2u);
  uint64_t decided = 0, notFirst = 0;
  for (size_t o = 0; o < 2; ++o) {
    SCOPED_TRACE(s.Opponents[o].Name);
    THeldOutRow row{s.Opponents[o].Name, 0, 0, 0, 0, {}, {}, 0, -1};
    int64_t widest = 0;
    uint64_t firstWon = 0;
    for (uint32_t k = 0; k < 10; ++k) {
      const uint32_t seed = searched.HeldOutFirst + k;
      uint64_t pair = 0;
      for (int slot = 0; slot < 2; ++slot) {
        const TGameRecord g = *PlayMatch(slot == 0 ? hunter : s.Opponents[o], slot == 0 ? s.Opponents[o] : hunter,
                                         seed, s.Ticks);
        const uint64_t half = g.Winner() < 0 ? 1 : g.Winner() == slot ? 2 : 0;
        ++row.Games;
        (half == 2 ? row.Wins : half == 1 ? row.Draws : row.Losses)++;
        const int64_t margin = int64_t{g.Sides[slot].Kills} - int64_t{g.Sides[1 - slot].Kills};
        if (half == 2 && row.WonSlot < 0) firstWon = seed * 2 + slot;
        if (half == 2 && (row.WonSlot < 0 || margin > widest)) {
          row.WonSeed = seed;
          row.WonSlot = slot;
          row.WonKills[0] = g.Sides[slot].Kills;
          row.WonKills[1] = g.Sides[1 - slot].Kills;
          row.WonFirstKill = g.FirstKill;
          widest = margin;
        }
        pair += half;
      }
      ++row.Pairs.Count[pair];
    }
    const THeldOutRow &measured = h.Rows[o];
    EXPECT_EQ(measured.Opponent, row.Opponent);
    EXPECT_EQ(std::tie(measured.Games, measured.Wins, measured.Draws, measured.Losses),
              std::tie(row.Games, row.Wins, row.Draws, row.Losses));
    for (size_t c = 0; c < 5; ++c) EXPECT_EQ(measured.Pairs.Count[c], row.Pairs.Count[c]) << c;
    EXPECT_EQ(measured.WonSeed, row.WonSeed);
    EXPECT_EQ(measured.WonSlot, row.WonSlot);
    EXPECT_EQ(measured.WonKills[0], row.WonKills[0]);
    EXPECT_EQ(measured.WonKills[1], row.WonKills[1]);
    EXPECT_EQ(measured.WonFirstKill, row.WonFirstKill);
    if (row.WonSlot >= 0) {
      EXPECT_GT(row.WonFirstKill, 0u);
    }
    notFirst += row.WonSlot >= 0 && firstWon != uint64_t{row.WonSeed} * 2 + static_cast<uint64_t>(row.WonSlot);
    decided += row.Wins + row.Losses;
  }
  EXPECT_GT(decided, 2u) << "games that are not draws";
  EXPECT_GT(notFirst, 0u) << "a game to watch that is not simply the first won";
}

// A stop: the generation under way is dropped, the last one played kept.
TEST(Search, AStopKeepsTheLastGenerationPlayed) {
  TEvolveSettings s = Tiny(2);
  s.Generations = 50;
  std::atomic<bool> stop{false};
  TEvolveHooks hooks;
  hooks.Stop = &stop;
  uint64_t seen = 0;
  std::string best;
  hooks.Played = [&](const TGeneration &g) {
    seen = g.Number;
    best = g.Ranked.front().Text;
    if (g.Number == 3) stop = true;
  };
  const TEvolveResult result = Evolve(s, hooks);
  EXPECT_EQ(result.End, TTournamentEnd::Stopped);
  EXPECT_EQ(result.Complete, 3u);
  EXPECT_EQ(seen, 3u);
  EXPECT_EQ(result.Last.Number, 3u);
  EXPECT_EQ(result.Last.Ranked.front().Text, best);
  // Stopped before anything: nothing played.
  const TEvolveResult none = Evolve(s, hooks);
  EXPECT_EQ(none.Complete, 0u);
  EXPECT_EQ(none.End, TTournamentEnd::Stopped);
}

}  // namespace
