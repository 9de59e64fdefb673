// What the inputs EnemyLeft, EnemyRight, ClearShot and After N and the events
// e8 and e9 cost: a game of a bot that asks every one of them on every event
// (and every other input besides) against the prowler, beside a game of the
// prowler against itself, 3,000 ticks each, no log, as a tournament plays
// them. ClearShot flies a missile in thought, up to some 170 steps; asked
// many times in a tick it is flown once for each position.
//
// And, for people choosing bots, what becomes of the shots:
//   skirmo_bench --skirmo_shot_fates BOT... (a bot file, or builtin)
// plays every pair of the bots on seeds 1 to 50, each seed twice with the
// sides swapped, 3,000 ticks (a tournament's games), and prints for each bot
// its shots, the share of them that ended at a wall, and the share of its
// games in which the two bots never met (no shot, neither ever had the other
// in sight or near).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bot/botfile.h"
#include "bot/builtin.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game/start.h"
#include "tournament/tournament.h"

namespace {

constexpr uint64_t GameTicks = 3000;

// Every input bound, every event named, and each input asked on every event
// by a rule of its own; it walks, turns toward the enemy and fires on a clear
// shot, so that the game is a game.
const char *const AsksEverything =
    "automaton Asker \"Спрашивающий\"\n"
    "  input x1 = EnemyLeft\n"
    "  input x2 = EnemyRight\n"
    "  input x3 = ClearShot\n"
    "  input x4 = After 8\n"
    "  input x5 = Blocked\n"
    "  input x6 = EnemyInSight\n"
    "  input x7 = EnemyNear\n"
    "  input x8 = Reloaded\n"
    "  action z1 = turn-left\n"
    "  action z2 = turn-right\n"
    "  action z3 = fire\n"
    "  action z4 = step\n"
    "  state 0 \"asks\"\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x1] / z1\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x2] / z2\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x3 and x8] / z3\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x4 and not x5] -> 1\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x6 or x7]\n"
    "  state 1 \"asks and walks\"\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x1] / z1\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x2] / z2\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x3 and x8] / z3\n"
    "    on e1024 [not x5 and not x7] / z4\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x4 or x5] -> 0\n"
    "    on e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e1024 [x6 or x7]\n";

// /asks:0: the prowler against itself; /asks:1: the asker against the prowler.
void BM_EveryNewInputAgainstTheProwler(benchmark::State &state) {
  TEntrant prowler, asker;
  try {
    prowler = {"prowler", LoadBot(std::string(SKIRMO_DATA_DIR) + "/bots/prowler.bot")};
    asker = {"asker", ParseBot(AsksEverything, "asker.bot")};
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
    return;
  }
  const TEntrant &first = state.range(0) ? asker : prowler;
  uint32_t seed = 1;
  uint64_t games = 0, shots = 0;
  for (auto _ : state) {
    const auto record = PlayMatch(first, prowler, seed, GameTicks);
    seed = seed % 50 + 1;
    if (!record) {
      state.SkipWithError("a game was not played to its end");
      return;
    }
    shots += record->Sides[0].Shots;
    ++games;
  }
  state.counters["games_per_s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
  state.counters["ticks_per_s"] =
      benchmark::Counter(static_cast<double>(games * GameTicks), benchmark::Counter::kIsRate);
  state.counters["shots_per_game"] = static_cast<double>(shots) / static_cast<double>(games ? games : 1);
}
BENCHMARK(BM_EveryNewInputAgainstTheProwler)->ArgName("asks")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// ---- what becomes of the shots --------------------------------------------------------

// The shooter of every missile (from the shots the game tells) and the missiles
// that ended at a wall (from their log lines).
class TShotFates : public TGameWatcher, public TLogSink {
 public:
  void Played(const TPlayEvent &e) override {
    if (e.Kind == TPlayEvent::Shot && e.Slot >= 0 && e.Slot <= 1) {
      shooter_[e.Number] = e.Slot;
      ++Shots[e.Slot];
    }
  }
  void WriteLog(const std::string &line) override {
    static const std::string head = "Снаряд \"Снаряд", wall = "\" уничтожен: столкновение со стеной";
    if (line.size() <= head.size() + wall.size() || line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - wall.size(), wall.size(), wall) != 0)
      return;
    const int32_t number = std::stoi(line.substr(head.size(), line.size() - head.size() - wall.size()));
    if (const auto it = shooter_.find(number); it != shooter_.end()) ++AtWall[it->second];
  }
  uint64_t Shots[2] = {}, AtWall[2] = {};

 private:
  std::map<int32_t, int> shooter_;
};

struct TFates {
  uint64_t Games = 0, Shots = 0, AtWall = 0, NoContact = 0;
};

}  // namespace

int PrintShotFates(int count, char **names) {
  std::vector<TEntrant> bots;
  try {
    for (int i = 0; i < count; ++i) {
      const std::string name = names[i];
      bots.push_back({name, name == "builtin" ? BuiltinBotShared() : LoadBot(name)});
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::vector<TFates> fates(bots.size());
  for (size_t a = 0; a < bots.size(); ++a)
    for (size_t b = a + 1; b < bots.size(); ++b)
      for (uint32_t seed = 1; seed <= 50; ++seed)
        for (int swap = 0; swap < 2; ++swap) {
          const size_t s0 = swap ? b : a, s1 = swap ? a : b;
          TShotFates counts;
          const TGameSinks sinks{&counts, &counts};
          TGame game;
          StartGame(game, seed, TLineup{bots[s0].Bot, bots[s1].Bot}, sinks);
          const TCPUPlayer *const players[2] = {BotAt(game, 0), BotAt(game, 1)};
          bool met = false;
          PlayTicks(
              game, sinks, GameTicks,
              [](unsigned &keys) {
                keys = 0;
                return true;
              },
              [&](const TGame &, const TTickError *) {
                if (!met)
                  for (const TCPUPlayer *p : players)
                    if (p && (p->EnemyWasVisible || p->EnemyWasNear)) met = true;
                return true;
              });
          const bool contact = met || counts.Shots[0] > 0 || counts.Shots[1] > 0;
          const size_t slots[2] = {s0, s1};
          for (int side = 0; side < 2; ++side) {
            TFates &f = fates[slots[side]];
            ++f.Games;
            f.Shots += counts.Shots[side];
            f.AtWall += counts.AtWall[side];
            f.NoContact += contact ? 0 : 1;
          }
        }
  std::printf("%-28s %6s %9s %12s %9s %18s\n", "bot", "games", "shots", "at a wall", "share", "games without contact");
  for (size_t i = 0; i < bots.size(); ++i) {
    const TFates &f = fates[i];
    std::printf("%-28s %6llu %9llu %12llu %8.1f%% %12llu (%.1f%%)\n", bots[i].Name.c_str(),
                static_cast<unsigned long long>(f.Games), static_cast<unsigned long long>(f.Shots),
                static_cast<unsigned long long>(f.AtWall), f.Shots ? 100.0 * f.AtWall / f.Shots : 0.0,
                static_cast<unsigned long long>(f.NoContact), f.Games ? 100.0 * f.NoContact / f.Games : 0.0);
  }
  return 0;
}
