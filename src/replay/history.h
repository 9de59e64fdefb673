#pragma once
// The game as played so far: its seed and the keys held at every tick, one
// byte a tick (a game of ten hours holds under a megabyte). With them any tick
// of the game can be had again, exactly; saved, they are its recording.
#include <cstdint>
#include <vector>

#include "objects/game.h"
#include "replay/script.h"

class TGameHistory {
 public:
  explicit TGameHistory(uint32_t seed) : seed_(seed) {}

  uint32_t Seed() const { return seed_; }
  // The ticks played: 1..Ticks().
  uint64_t Ticks() const { return keys_.size(); }
  // Tick Ticks() + 1 was played with these keys.
  void Record(unsigned keys) { keys_.push_back(static_cast<uint8_t>(keys)); }
  // The keys of tick t, 1 <= t <= Ticks().
  unsigned KeysOf(uint64_t t) const { return keys_.at(t - 1); }
  // Drops the ticks after tick t.
  void Truncate(uint64_t t);
  // The history as an input script.
  TScript Script() const;

 private:
  uint32_t seed_;
  std::vector<uint8_t> keys_;
};

// Brings the game from the tick it holds to tick `to` (game.Ticks <= to <=
// history.Ticks()), by playing the ticks between with their recorded keys,
// quietly: the game reports nothing to a log meanwhile, only to the watcher
// given, and an error ends its tick as in the frame loop, unreported (it was
// reported when the tick was first played). A tick the history does not hold,
// or one the game has already passed, is std::out_of_range, and nothing is
// played.
void PlayQuietly(TGame &game, const TGameHistory &history, uint64_t to, TGameWatcher *watcher = nullptr);
