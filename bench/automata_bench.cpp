// The Automata window with a bot at the limits of the bot files.
//
// F2 during a game: the game's windows play 250 ticks (ten seconds of play,
// not timed) of a game of the human player against the built-in bot (Arg 0)
// or against tests/data/largest.bot (Arg 1: 8 automata of 16 states, 32
// rules a state, every state with arrows to every state); then F2 makes and
// shows the Automata window, and it is painted whole (its graphs or tables,
// its tabs, the timeline list and the legend). The goal: within 200 ms with
// the largest bot. Loading that bot file and looking at what can never
// happen in it are timed apart (they come before the first frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "bot/analysis.h"
#include "bot/botfile.h"
#include "qt/automataform.h"
#include "qt/mainform.h"
#include "qt/vkeys.h"
#include "qt/windowed.h"

namespace {

constexpr const char *LargestBot = SKIRMO_DATA_DIR "/../tests/data/largest.bot";

void BM_AutomataWindowOnF2(benchmark::State &state) {
  const auto bot = state.range(0) == 1 ? LoadBot(LargestBot) : nullptr;
  int automata = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TSession::TSetup setup;
    setup.Seed = 3;
    setup.Lineup = {nullptr, bot};
    auto windows = std::make_unique<TGameWindows>(setup);
    TMainForm &main = windows->Main();
    main.MainTimer.stop();
    for (int i = 0; i < 250; ++i) main.MainTimerTimer();
    state.ResumeTiming();
    main.ViewKey(VK_F2, false);
    const QImage shown = windows->Automata()->grab().toImage();
    benchmark::DoNotOptimize(shown.constBits());
    state.PauseTiming();
    automata = windows->Automata()->Graphs()->Graphs();
    windows.reset();
    state.ResumeTiming();
  }
  state.counters["automata"] = automata;
}
BENCHMARK(BM_AutomataWindowOnF2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8)
    ->Repetitions(3)->ReportAggregatesOnly(true);

void BM_LoadLargestBot(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(LoadBot(LargestBot));
}
BENCHMARK(BM_LoadLargestBot)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_AnalyzeLargestBot(benchmark::State &state) {
  const auto bot = LoadBot(LargestBot);
  for (auto _ : state) benchmark::DoNotOptimize(AnalyzeBot(*bot));
}
BENCHMARK(BM_AnalyzeLargestBot)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
