#include "replay/headless.h"

#include <exception>
#include <iostream>

#include "game/frame.h"
#include "replay/key_source.h"
#include "replay/trace.h"

THeadlessResult RunHeadless(const TScript &script, TLogSink *log, TTraceWriter *trace, const TLineup &lineup) {
  THeadlessResult result;
  TGame game;
  game.Log = log;
  StartGame(game, script.Seed, lineup);
  if (trace) trace->WriteTick(game);
  TScriptPlayer player(script);
  for (unsigned keys; player.Next(keys);) {
    try {
      PlayTick(game, keys);
    } catch (const std::exception &e) {
      // As in the window: the error ends this tick, the game goes on.
      ++result.Errors;
      std::cerr << "skirmo: tick " << game.Ticks << ": " << e.what() << "\n";
    }
    if (trace) trace->WriteTick(game);
  }
  result.Ticks = game.Ticks;
  return result;
}
