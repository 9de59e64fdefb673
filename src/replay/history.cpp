/*
 * Turns the recorded key bytes back into a script or a replayed game. Script packs them into runs,
 * and PlayQuietly feeds them to PlayTicks.
 */
#include "replay/history.h"

#include <stdexcept>
#include <string>

#include "game/frame.h"

void TGameHistory::Truncate(uint64_t t) {
  // Without the test, a t past the end would make resize add ticks with no keys.
  if (t < keys_.size()) keys_.resize(t);
}

TScript TGameHistory::Script() const {
  TScript script;
  script.Seed = seed_;
  // Keys 4, 4, 0 become the runs {2, 4} and {1, 0}.
  for (uint8_t keys : keys_)
    if (!script.Runs.empty() && script.Runs.back().Keys == keys)
      ++script.Runs.back().Count;
    else
      script.Runs.push_back({1, keys});
  return script;
}

void PlayQuietly(TGame &game, const TGameHistory &history, uint64_t to, TGameWatcher *watcher) {
  if (to > history.Ticks() || to < game.Ticks)
    throw std::out_of_range("tick " + std::to_string(to) + " cannot be played again from tick " +
                            std::to_string(game.Ticks) + ": the game has " + std::to_string(history.Ticks()) +
                            " ticks");
  const TGameSinks quiet{nullptr, watcher};
  PlayTicks(
      game, quiet, to,
      [&](unsigned &keys) {
        // From tick 5 the first keys asked for are KeysOf(6), held in keys_[5].
        keys = history.KeysOf(game.Ticks + 1);
        return true;
      },
      [](const TGame &, const TTickError *) {});
}
