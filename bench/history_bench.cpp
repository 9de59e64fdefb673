// Going back, and the timeline.
//
// Going back in a one-hour game: 90,000 ticks of the headless benchmark's
// aggressive play are played first (not timed), as the windowed game plays
// them; then each iteration shows tick 89,999, the farthest step back there is
// (the game is played again from its start, quietly, to that tick), and tick
// 90,000 again (one tick forward). Any other tick of the game is shown at
// least as fast. The goal: within 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "bench_support.h"
#include "log/writelog.h"
#include "game/game.h"
#include "qt/timeline_view.h"
#include "replay/key_source.h"
#include "watch/playback.h"
#include "world/buffer.h"

namespace {

constexpr uint64_t HourTicks = 90000;

// One tick as the windowed game plays it, quietly; an error ends its tick.
void PlayTick(TPlayback &playback) {
  try {
    playback.PlayTick(true);
  } catch (const std::exception &) {
  }
}

void BM_ShowTickOfAnHourLongGame(benchmark::State &state) {
  ResetGame();
  TScript script = HeadlessScript();
  TScriptKeys keys(script);
  StartGame(script.Seed, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  TPlayback playback(script.Seed, keys);
  for (uint64_t t = 0; t < HourTicks; ++t) PlayTick(playback);
  for (auto _ : state) {
    playback.Show(HourTicks - 1);
    playback.Show(HourTicks);
  }
  if (playback.Shown() != HourTicks || playback.Timeline().Size() == 0) state.SkipWithError("the game did not play");
  state.counters["timeline_entries"] = static_cast<double>(playback.Timeline().Size());
  ResetGame();
}
BENCHMARK(BM_ShowTickOfAnHourLongGame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The timeline's share of a frame in a game of hours. A game of the headless
// benchmark's aggressive play is played for 400,000 ticks (four and a half
// hours; not timed), its timeline listed in the Automata window's list (shown,
// offscreen). Then each iteration plays one tick more, as the windowed game
// does, and with Arg(1) the list takes the tick's new entries, marks the tick,
// keeps the newest row in sight and draws what changed; Arg(0) leaves the list
// alone. The difference is what the timeline adds to a frame.
void BM_TimelineInAGameOfHours(benchmark::State &state) {
  ResetGame();
  TScript script = HeadlessScript();
  script.Runs.push_back({HourTicks * 10, KeyLeft | KeyFire});  // aggressive play goes on, turning and firing
  TScriptKeys keys(script);
  StartGame(script.Seed, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  TPlayback playback(script.Seed, keys);
  for (uint64_t t = 0; t < 400000; ++t) PlayTick(playback);
  TTimelinePanel panel(playback.Timeline());
  panel.resize(400, 240);
  panel.show();
  panel.ShowTick(playback.Shown(), true);
  QApplication::processEvents();
  const size_t before = playback.Timeline().Size();
  for (auto _ : state) {
    PlayTick(playback);
    if (state.range(0) == 0) continue;
    panel.ShowTick(playback.Shown(), true);
    QApplication::processEvents();  // the list draws what changed
  }
  state.counters["entries"] = static_cast<double>(playback.Timeline().Size());
  state.counters["entries_per_tick"] =
      static_cast<double>(playback.Timeline().Size() - before) / static_cast<double>(state.iterations());
  ResetGame();
}
BENCHMARK(BM_TimelineInAGameOfHours)->ArgName("listed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
