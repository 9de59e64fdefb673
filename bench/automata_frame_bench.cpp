// The Automata window while the game plays: a frame is a tick played and the
// window's graphs painted, what the window costs every 40 ms once it is
// shown; with the built-in bot (Arg 0) or a new user's bot of seven states
// (Arg 1: tests/data/newcomer.bot). The graphs are laid out once, when the
// window is made (not timed), never in a frame. The goal: within 1.1 times
// the frame of the hand-made layout before Graphviz laid the graphs out.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>

#include "bot/botfile.h"
#include "qt/automataform.h"
#include "qt/mainform.h"
#include "qt/vkeys.h"
#include "qt/windowed.h"

namespace {

void BM_AutomataWindowFrame(benchmark::State &state) {
  const auto bot = state.range(0) == 1 ? LoadBot(SKIRMO_DATA_DIR "/../tests/data/newcomer.bot") : nullptr;
  TSession::TSetup setup;
  setup.Seed = 3;
  setup.Lineup = {nullptr, bot};
  auto windows = std::make_unique<TGameWindows>(setup);
  TMainForm &main = windows->Main();
  main.MainTimer.stop();
  main.ViewKey(VK_F2, false);
  TGraphsView &view = *windows->Automata()->Graphs();
  QImage target(view.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    main.MainTimerTimer();
    view.render(&target);
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(BM_AutomataWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1);

}  // namespace
