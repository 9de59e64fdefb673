#pragma once
// The game as played so far: its seed and the keys held at every tick. With
// them any tick of the game can be had again, exactly; saved, they are its
// recording. The keys are held as runs of ticks with the same keys, a byte a
// run for runs of up to 15 ticks and a few more for a longer one: a game whose
// keys change every tick holds a byte a tick (ten hours under a megabyte), and
// a game of two bots, or a script that idles for 10^10 ticks, a few bytes in
// all, however far it is played.
#include <cstdint>
#include <vector>

#include "objects/game.h"
#include "replay/script.h"

class TGameHistory {
 public:
  explicit TGameHistory(uint32_t seed) : seed_(seed) {}

  uint32_t Seed() const { return seed_; }
  // The ticks played: 1..Ticks().
  uint64_t Ticks() const { return ticks_; }
  // Tick Ticks() + 1 was played with these keys (KeyLeft ... : four bits).
  void Record(unsigned keys);
  // The keys of tick t, 1 <= t <= Ticks() (else std::out_of_range). Asked
  // tick after tick, each answer takes a step.
  unsigned KeysOf(uint64_t t) const;
  // Drops the ticks after tick t.
  void Truncate(uint64_t t);
  // The history as an input script.
  TScript Script() const;
  // The bytes that hold the keys.
  size_t Bytes() const { return bytes_.capacity() + blocks_.capacity() * sizeof(TBlock); }

 private:
  // A run: where its bytes start, its first tick, how many ticks, its keys.
  struct TRun {
    size_t At = 0;
    uint64_t First = 1, Count = 0;
    unsigned Keys = 0;
    size_t Size = 0;  // bytes
  };
  // Where every 256th run starts.
  struct TBlock {
    uint64_t First;
    size_t At;
  };
  static constexpr uint64_t BlockRuns = 256;
  TRun RunAt(size_t at, uint64_t first) const;
  void Append(uint64_t count, unsigned keys);
  // The run that holds tick t (1 <= t <= Ticks()).
  const TRun &Find(uint64_t t) const;

  uint32_t seed_;
  uint64_t ticks_ = 0;
  uint64_t runs_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<TBlock> blocks_;
  TRun last_;              // the last run (Count 0: none)
  mutable TRun cursor_;    // the run asked for last (Count 0: none)
};

// Brings the game from the tick it holds to tick `to` (game.Ticks <= to <=
// history.Ticks()), by playing the ticks between with their recorded keys,
// quietly: the game reports nothing to a log meanwhile, only to the watcher
// given, and an error ends its tick as in the frame loop, unreported (it was
// reported when the tick was first played). A tick the history does not hold,
// or one the game has already passed, is std::out_of_range, and nothing is
// played.
void PlayQuietly(TGame &game, const TGameHistory &history, uint64_t to, TGameWatcher *watcher = nullptr);
