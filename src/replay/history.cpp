#include "replay/history.h"

#include <exception>

#include "game/frame.h"

void TGameHistory::Truncate(uint64_t t) {
  if (t < keys_.size()) keys_.resize(t);
}

TScript TGameHistory::Script() const {
  TScript script;
  script.Seed = seed_;
  for (uint8_t keys : keys_)
    if (!script.Runs.empty() && script.Runs.back().Keys == keys)
      ++script.Runs.back().Count;
    else
      script.Runs.push_back({1, keys});
  return script;
}

void PlayQuietly(TGame &game, const TGameHistory &history, uint64_t to) {
  TLogSink *const log = game.Log;
  TGameWatcher *const watcher = game.Watcher;
  game.Log = nullptr;
  game.Watcher = nullptr;
  while (game.Ticks < to) {
    try {
      PlayTick(game, history.KeysOf(game.Ticks + 1));
    } catch (const std::exception &) {
      // As when it was played: the error ended this tick.
    }
  }
  game.Log = log;
  game.Watcher = watcher;
}
