// Bots read from files.
//
// A bot file plays as fast as the compiled bot: the headless benchmark's
// 100,000-tick game, played as `skirmo --headless` plays it (log.txt written
// in blocks), in turn with the compiled built-in bot and with the bot of
// data/bots/builtin.bot (the same automata, read by the loader), the order
// swapped at every iteration so that neither always comes first. Each game is
// timed on this thread's CPU clock, so the two are measured side by side under
// the same load. The two games must write the same log.txt bytes. The goal:
// the bot file's ticks per second at least 0.95 of the compiled bot's.
//
// F5 in a game of one hour: a session replays the first 90,000 ticks of the
// headless benchmark's script to their end with the bot of
// data/bots/builtin.bot (as `skirmo --replay FILE --bot data/bots/builtin.bot`
// does; not timed). Each iteration then does what F5 does at the last tick:
// reads a bot file and plays the whole game again against it, quietly, with
// its timeline, snapshots and fingerprints, finding the first tick at which
// the new game differs from the old one. other:0 reads builtin.bot again (no
// difference: every tick is compared); other:1 reads data/bots/hunter.bot
// (the first difference is found, and the game is still played to its end).
// After an iteration of other:1 the session gets its first bot back, outside
// the timing. The goal: within 200 ms.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_support.h"
#include "bot/botfile.h"
#include "log/writelog.h"
#include "replay/headless.h"
#include "session/session.h"

namespace {

std::string BotPath(const std::string &name) { return std::string(SKIRMO_DATA_DIR) + "/bots/" + name; }

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string FileBytes(const char *path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One headless game, its messages into a fresh log file at path; returns the
// CPU time it took this thread.
double PlayHeadless(const TScript &script, const TLineup &lineup, const char *path, THeadlessResult &result) {
  unlink(path);
  const double start = ThreadCpuSeconds();
  {
    TLogFile log(path, true);  // as skirmo --headless writes log.txt
    result = RunHeadless(script, &log, nullptr, lineup);
    log.Flush();
  }
  return ThreadCpuSeconds() - start;
}

void BM_BotFileHeadless(benchmark::State &state) {
  const TScript script = HeadlessScript();
  std::shared_ptr<const TBotRules> fromFile;
  try {
    fromFile = LoadBot(BotPath("builtin.bot"));
  } catch (const std::exception &e) {
    state.SkipWithError(e.what());
    return;
  }
  const TLineup compiled, file{nullptr, fromFile};
  const char *const compiledLog = "log-compiled.txt";
  const char *const fileLog = "log-file.txt";
  double compiledSeconds = 0, fileSeconds = 0;
  uint64_t games = 0;
  int errors = 0;
  for (auto _ : state) {
    THeadlessResult a, b;
    if (games % 2 == 0) {
      compiledSeconds += PlayHeadless(script, compiled, compiledLog, a);
      fileSeconds += PlayHeadless(script, file, fileLog, b);
    } else {
      fileSeconds += PlayHeadless(script, file, fileLog, b);
      compiledSeconds += PlayHeadless(script, compiled, compiledLog, a);
    }
    ++games;
    errors += a.Errors + b.Errors;
    if (a.Ticks != HeadlessTicks || b.Ticks != HeadlessTicks) ++errors;
  }
  const bool same = FileBytes(compiledLog) == FileBytes(fileLog);
  unlink(compiledLog);
  unlink(fileLog);
  if (errors != 0) return state.SkipWithError("ticks ended by an error");
  if (!same) return state.SkipWithError("the bot file's game wrote another log.txt than the compiled bot's");
  const double ticks = static_cast<double>(games * HeadlessTicks);
  state.counters["compiled_ticks_per_s"] = ticks / compiledSeconds;
  state.counters["file_ticks_per_s"] = ticks / fileSeconds;
  state.counters["file_to_compiled"] = compiledSeconds / fileSeconds;
}
BENCHMARK(BM_BotFileHeadless)->Unit(benchmark::kMillisecond)->MinTime(3.0);

constexpr uint64_t HourTicks = 90000;

// The first ticks of a script.
TScript FirstTicks(TScript script, uint64_t ticks) {
  uint64_t left = ticks;
  for (size_t i = 0; i < script.Runs.size(); ++i) {
    if (script.Runs[i].Count >= left) {
      script.Runs[i].Count = left;
      script.Runs.resize(i + 1);
      break;
    }
    left -= script.Runs[i].Count;
  }
  return script;
}

// F5 with the last tick or an early one shown: either way the whole hour is
// played again, and the tick shown before is shown again.
void BM_ReloadHourLongGame(benchmark::State &state) {
  const bool other = state.range(0) == 1;
  const auto shown = static_cast<uint64_t>(state.range(1));
  const TScript script = FirstTicks(HeadlessScript(), HourTicks);
  TSession::TSetup setup;
  setup.Seed = script.Seed;
  setup.Replay = &script;
  setup.Log = nullptr;
  try {
    setup.Lineup.Slot1 = LoadBot(BotPath("builtin.bot"));
  } catch (const std::exception &e) {
    return state.SkipWithError(e.what());
  }
  const TLineup first = setup.Lineup;
  TSession session(setup);
  // As in any frame, an error ends its tick.
  while (session.PlayTick(0).Played) {
  }
  if (session.Latest() != HourTicks) return state.SkipWithError("the game did not play to its end");
  session.Show(shown);
  const std::string file = BotPath(other ? "hunter.bot" : "builtin.bot");
  TSession::TReload reload;
  bool wrong = false;
  for (auto _ : state) {
    // What F5 does: the file read again, the game played again against it.
    TLineup lineup = session.Lineup();
    try {
      lineup.Slot1 = LoadBot(file);
    } catch (const std::exception &e) {
      return state.SkipWithError(e.what());
    }
    reload = session.Reload(lineup);
    if (!reload.Error.empty() || reload.Tick != HourTicks || reload.FirstDifference.has_value() != other ||
        session.Shown() != shown || session.Latest() != HourTicks || (other && reload.Cause.empty()))
      wrong = true;
    if (other) {
      state.PauseTiming();
      session.Reload(first);
      state.ResumeTiming();
    }
  }
  if (wrong) return state.SkipWithError(other ? "the other bot's game was not found to differ"
                                              : "the same bot's game was found to differ, or did not play");
  state.counters["first_difference"] = static_cast<double>(reload.FirstDifference.value_or(0));
  state.counters["timeline_entries"] = static_cast<double>(session.Timeline().Size());
}
BENCHMARK(BM_ReloadHourLongGame)
    ->ArgNames({"other", "shown"})
    ->Args({0, HourTicks})
    ->Args({1, HourTicks})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
