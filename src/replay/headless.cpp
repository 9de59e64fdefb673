#include "replay/headless.h"

#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "world/buffer.h"
#include "game/frame.h"
#include "game/game.h"
#include "replay/key_mask.h"
#include "replay/key_source.h"
#include "replay/trace.h"

THeadlessResult RunHeadless(const TScript &script, const std::string &tracePath) {
  std::optional<TTraceWriter> trace;
  if (!tracePath.empty()) trace.emplace(tracePath);
  THeadlessResult result;
  StartGame(script.Seed, std::make_unique<TNullBitmap>(ClientWidth, ClientHeight));
  if (trace) trace->WriteTick(0);
  TScriptPlayer player(script);
  for (unsigned keys; player.Next(keys);) {
    ApplyKeyMask(keys);
    ++result.Ticks;
    try {
      TickObjects();
    } catch (const std::exception &e) {
      // As in the window: the error ends this tick, the game goes on.
      ++result.Errors;
      std::cerr << "skirmo: tick " << result.Ticks << ": " << e.what() << "\n";
    }
    if (trace) trace->WriteTick(result.Ticks);
  }
  CloseGame();
  if (trace) {
    std::string reason = trace->Close();
    if (!reason.empty()) throw std::runtime_error(reason);
  }
  return result;
}
