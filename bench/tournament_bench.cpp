// One game of a tournament, as `skirmo --tournament` plays each of its games
// on a thread: two bots, 3,000 ticks, no log, counted by PlayMatch. The
// iterations go through the plan of a tournament of the shipped bots
// (data/bots/*.bot, 6 bots, 15 matchups), game after game: every matchup's
// pair of a seed (the sides swapped in its second game), then the next seed,
// so that the time of a game is that of a tournament of them. The derived
// figures: games and ticks per second on one thread. Measured against the
// build before a change side by side with
// `SKIRMO_MEASURE_OLD=OLD scripts/tournament_ratio.sh 100 5`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bot/botfile.h"
#include "bot/builtin.h"
#include "tournament/tournament.h"

namespace {

constexpr uint64_t TournamentTicks = 3000;

void BM_TournamentGame(benchmark::State &state) {
  TTournament t;
  try {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(SKIRMO_DATA_DIR) + "/bots"))
      if (entry.path().extension() == ".bot") files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // as the shell lists data/bots/*.bot
    for (const auto &file : files) t.Entrants.push_back({file.filename().string(), LoadBot(file.string())});
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
    return;
  }
  t.Games = 1000000;
  t.Ticks = TournamentTicks;
  const uint64_t plan = GameCount(t);
  uint64_t next = 0, games = 0;
  for (auto _ : state) {
    const TPlannedGame p = PlannedGame(t, next);
    next = (next + 1) % plan;
    const auto record = PlayMatch(t.Entrants[p.Slot0], t.Entrants[p.Slot1], p.Seed, t.Ticks);
    if (!record || record->Ticks != TournamentTicks) {
      state.SkipWithError("a game was not played to its end");
      return;
    }
    benchmark::DoNotOptimize(record->Sides[0].Kills);
    ++games;
  }
  state.counters["games_per_s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(games * TournamentTicks), benchmark::Counter::kIsRate);
  state.counters["bots"] = static_cast<double>(t.Entrants.size());
}
BENCHMARK(BM_TournamentGame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

namespace {

// One game of two bots a tick at a time, for the pairings whose speed the
// tick's hot path is measured by: the built-in bot against itself, the
// turret against itself (some six missiles in flight), the README's evolved
// bot (bench/evolved.bot, made by the README's --evolve command) and the
// largest bot (tests/data/largest.bot) against the built-in one. The seeds
// go on from game to game, the sides swapped every other game. Derived: the
// time of a tick.
void BM_PairGame(benchmark::State &state) {
  const char *const pairs[][2] = {{"builtin", "builtin"},
                                  {SKIRMO_DATA_DIR "/bots/turret.bot", SKIRMO_DATA_DIR "/bots/turret.bot"},
                                  {SKIRMO_DATA_DIR "/../bench/evolved.bot", "builtin"},
                                  {SKIRMO_DATA_DIR "/../tests/data/largest.bot", "builtin"}};
  const auto &pair = pairs[state.range(0)];
  TEntrant sides[2];
  try {
    for (int i = 0; i < 2; ++i)
      sides[i] = {pair[i], std::string(pair[i]) == "builtin" ? BuiltinBotShared() : LoadBot(pair[i])};
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
    return;
  }
  uint32_t seed = 1;
  uint64_t games = 0;
  for (auto _ : state) {
    const bool swapped = (games & 1) != 0;
    const auto record = PlayMatch(sides[swapped ? 1 : 0], sides[swapped ? 0 : 1], seed, TournamentTicks);
    if (!record || record->Ticks != TournamentTicks) {
      state.SkipWithError("a game was not played to its end");
      return;
    }
    benchmark::DoNotOptimize(record->Sides[0].Kills);
    if (swapped) ++seed;
    ++games;
  }
  state.counters["s_per_tick"] = benchmark::Counter(static_cast<double>(games * TournamentTicks),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PairGame)->ArgName("pair")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
