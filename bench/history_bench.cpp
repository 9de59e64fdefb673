// Going back, and the timeline.
//
// Going back in a one-hour game: 90,000 ticks of the headless benchmark's
// aggressive play are played first (not timed) in a session, as the windowed
// game plays them, its messages going nowhere; then each iteration shows tick
// 89,999, the farthest step back there is (the game is played again, quietly,
// from the session's last snapshot before that tick), and tick 90,000 again
// (one tick forward). Any other tick of the game is shown at least as fast.
// The goal: within 100 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <exception>

#include "bench_support.h"
#include "qt/timeline_view.h"
#include "replay/script.h"
#include "session/session.h"
#include "world/keys.h"

namespace {

constexpr uint64_t HourTicks = 90000;

// One tick as the windowed game plays it, the timeline taking what happens;
// the session has no log, so its messages go nowhere. An error ends its tick.
void PlayTick(TSession &session) { session.PlayTick(0); }

// A session replaying the script, from its start.
TSession::TSetup ReplayOf(const TScript &script) {
  TSession::TSetup setup;
  setup.Seed = script.Seed;
  setup.Replay = &script;
  setup.Log = nullptr;
  return setup;
}

void BM_ShowTickOfAnHourLongGame(benchmark::State &state) {
  const TScript script = HeadlessScript();
  TSession session(ReplayOf(script));
  for (uint64_t t = 0; t < HourTicks; ++t) PlayTick(session);
  for (auto _ : state) {
    session.Show(HourTicks - 1);
    session.Show(HourTicks);
  }
  if (session.Shown() != HourTicks || session.Timeline().Size() == 0) state.SkipWithError("the game did not play");
  state.counters["timeline_entries"] = static_cast<double>(session.Timeline().Size());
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
  TScript script = HeadlessScript();
  // Aggressive play goes on, turning and firing, for as many ticks as the
  // benchmark may ask for (a tick without its list takes microseconds).
  script.Runs.push_back({uint64_t{1} << 40, KeyLeft | KeyFire});
  TSession session(ReplayOf(script));
  for (uint64_t t = 0; t < 400000; ++t) PlayTick(session);
  TTimelinePanel panel(session.Timeline(), session.Game());
  panel.resize(400, 240);
  panel.show();
  panel.ShowTick(session.Shown(), true);
  QApplication::processEvents();
  const size_t before = session.Timeline().Size();
  for (auto _ : state) {
    PlayTick(session);
    if (state.range(0) == 0) continue;
    panel.ShowTick(session.Shown(), true);
    QApplication::processEvents();  // the list draws what changed
  }
  state.counters["entries"] = static_cast<double>(session.Timeline().Size());
  state.counters["entries_per_tick"] =
      static_cast<double>(session.Timeline().Size() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimelineInAGameOfHours)->ArgName("listed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
