/*
 * Plays a whole script without a display and reports the errors that ended ticks. RunHeadless
 * starts the game, then gives PlayTicks one callback that draws keys from the script player and
 * another that reports the error, traces the tick and looks at the stop flag. The report's End
 * runs after the last Add, since it prints only once.
 */
#include "replay/headless.h"

#include <cstdint>
#include <iostream>
#include <vector>

#include "replay/key_source.h"
#include "replay/trace.h"

void TTickErrorReport::Add(const TTickError &e) {
  ++errors_;
  auto [it, first] = seen_.try_emplace(e.What);
  TRepeats &r = it->second;
  if (first) {
    // The entry is already in the map, so its size less one numbers the texts 0, 1, 2 as they
    // first appear.
    r.Order = seen_.size() - 1;
    r.First = r.Last = e.Tick;
    out_ << "skirmo: tick " << e.Tick << ": " << e.What << "\n";
    out_.flush();
    return;
  }
  // The same error at ticks 5, 6 and 9 leaves First 5, More 2 and Last 9.
  ++r.More;
  r.Last = e.Tick;
}

void TTickErrorReport::End() {
  if (ended_) return;
  ended_ = true;
  std::vector<const std::pair<const std::string, TRepeats> *> order(seen_.size());
  for (const auto &entry : seen_) order[entry.second.Order] = &entry;
  for (const auto *entry : order) {
    const TRepeats &r = entry->second;
    if (r.More == 0) continue;
    out_ << "skirmo: " << entry->first << " (first at tick " << r.First << ") ended " << r.More << " more "
         << (r.More == 1 ? "tick" : "ticks") << ", the last at tick " << r.Last << "\n";
  }
  out_.flush();
}

THeadlessResult RunHeadless(const TScript &script, TLogSink *log, TTraceWriter *trace, const TLineup &lineup,
                            std::ostream *errors, const std::function<void(TGame &)> &started,
                            const std::atomic<bool> *stop) {
  THeadlessResult result;
  const TGameSinks sinks{log, nullptr};
  TGame game;
  StartGame(game, script.Seed, lineup, sinks);
  if (started) started(game);
  // Comes after started, so the record of tick 0 holds what started changed.
  if (trace) trace->WriteTick(game);
  TScriptPlayer player(script);
  TTickErrorReport report(errors ? *errors : std::cerr);
  const TRunEnd end = PlayTicks(
      game, sinks, UINT64_MAX, [&player](unsigned &keys) { return player.Next(keys); },
      [&](const TGame &played, const TTickError *error) {
        // As in the window: the error ends this tick (the objects after the
        // one that raised it are not ticked in it), the game goes on.
        if (error) report.Add(*error);
        if (trace) trace->WriteTick(played);
        return !stop || !stop->load(std::memory_order_relaxed);
      });
  result.Stopped = end == TRunEnd::Stopped;
  report.End();
  result.Errors = report.Errors();
  result.Ticks = game.Ticks;
  return result;
}
