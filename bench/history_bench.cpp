// Going back in a one-hour game: 90,000 ticks of the headless benchmark's
// aggressive play are played first (not timed), as the windowed game plays
// them; then each iteration shows tick 89,999, the farthest step back there is
// (the game is played again from its start, quietly, to that tick), and tick
// 90,000 again (one tick forward). Any other tick of the game is shown at
// least as fast. The goal: within 100 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_support.h"
#include "game/game.h"
#include "replay/key_source.h"
#include "watch/playback.h"
#include "world/buffer.h"

namespace {

constexpr uint64_t HourTicks = 90000;

void BM_ShowTickOfAnHourLongGame(benchmark::State &state) {
  ResetGame();
  TScript script = HeadlessScript();
  TScriptKeys keys(script);
  StartGame(script.Seed, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  TPlayback playback(script.Seed, keys);
  for (uint64_t t = 0; t < HourTicks; ++t) {
    try {
      playback.PlayTick(true);
    } catch (const std::exception &) {
    }
  }
  for (auto _ : state) {
    playback.Show(HourTicks - 1);
    playback.Show(HourTicks);
  }
  if (playback.Shown() != HourTicks || playback.Timeline().Size() == 0) state.SkipWithError("the game did not play");
  state.counters["timeline_entries"] = static_cast<double>(playback.Timeline().Size());
  ResetGame();
}
BENCHMARK(BM_ShowTickOfAnHourLongGame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
