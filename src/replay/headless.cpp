/*
 * Plays a script from its first tick to its last in one call. StartGame sets the game up, then
 * PlayTicks draws keys from a TScriptPlayer and reports to a second callback, which counts errors
 * and writes trace rows.
 */
#include "replay/headless.h"

#include <cstdint>
#include <iostream>

#include "game/frame.h"
#include "replay/key_source.h"
#include "replay/trace.h"

THeadlessResult RunHeadless(const TScript &script, TLogSink *log, TTraceWriter *trace, const TLineup &lineup) {
  THeadlessResult result;
  const TGameSinks sinks{log, nullptr};
  TGame game;
  StartGame(game, script.Seed, lineup, sinks);
  if (trace) trace->WriteTick(game);
  TScriptPlayer player(script);
  // UINT64_MAX sets no practical limit, so the run ends when the player has no keys left.
  PlayTicks(
      game, sinks, UINT64_MAX, [&player](unsigned &keys) { return player.Next(keys); },
      [&](const TGame &played, const TTickError *error) {
        // As in the window: the error ends this tick, the game goes on.
        if (error) {
          ++result.Errors;
          std::cerr << "skirmo: tick " << error->Tick << ": " << error->What << "\n";
        }
        if (trace) trace->WriteTick(played);
      });
  result.Ticks = game.Ticks;
  return result;
}
