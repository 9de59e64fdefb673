#pragma once
// One frame of a game: a tick, in which every live object ticks in slot order
// with the keys held during it, and the scene drawn; and the one runner of
// ticks, with which every driver plays: the window's session, going back, F5,
// runs without windows, tournaments, the benchmarks.
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "base/canvas.h"
#include "objects/game.h"

// The game's own error (EGameError: an integer overflow, an index out of
// range) that ended a tick where it was raised. The tick counts as played.
struct TTickError {
  uint64_t Tick = 0;
  std::string What;
};

// Plays one tick of the game with these keys (KeyLeft ... as bits), reporting
// to the sinks: the tick is counted, then every live object ticks, in slot
// order. The game's own error ends the tick and is returned; anything else
// (memory running out, a fault of the program) goes on to the caller.
std::optional<TTickError> PlayTick(TGame &game, unsigned keys, const TGameSinks &sinks);

// Why a run of ticks ended.
enum class TRunEnd {
  Reached,    // the game stands at the tick asked for
  OutOfKeys,  // the key source had no keys for the next tick
  Stopped,    // the caller asked to stop after a tick
};

// Plays ticks until the game stands at tick `to`, with the keys that
// `keys(unsigned &)` hands out (false: it has none for the next tick), each
// tick reporting to the sinks. After every tick, `after(game, error)` is
// called with the error that ended it (nullptr when it played whole); when
// `after` returns a bool, false stops the run there.
template <typename Keys, typename After>
TRunEnd PlayTicks(TGame &game, const TGameSinks &sinks, uint64_t to, Keys &&keys, After &&after) {
  while (game.Ticks < to) {
    unsigned k = 0;
    if (!keys(k)) return TRunEnd::OutOfKeys;
    const std::optional<TTickError> error = PlayTick(game, k, sinks);
    const TTickError *e = error ? &*error : nullptr;
    if constexpr (std::is_same_v<decltype(after(game, e)), bool>) {
      if (!after(game, e)) return TRunEnd::Stopped;
    } else {
      after(game, e);
    }
  }
  return TRunEnd::Reached;
}

// The arena and every live object, in slot order, drawn on the canvas of a
// width x height bitmap (the back buffer).
void DrawScene(const TGame &game, TCanvas &canvas, int width, int height);
