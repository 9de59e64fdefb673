#include "replay/history.h"

#include <exception>

#include "game/frame.h"
#include "log/writelog.h"
#include "replay/key_mask.h"
#include "world/keys.h"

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

void PlayQuietly(const TGameHistory &history, uint64_t from, uint64_t to) {
  const auto held = Keys;  // the keyboard's table, given back at the end
  TQuietLog quiet;
  for (uint64_t t = from + 1; t <= to; ++t) {
    ApplyKeyMask(history.KeysOf(t));
    try {
      TickObjects();
    } catch (const std::exception &) {
      // As when it was played: the error ended this tick.
    }
  }
  Keys = held;
}
