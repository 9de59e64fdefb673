/*
 * Keeps the keys of a game as run-length coded bytes and plays ticks again from them. Append
 * writes every run and RunAt decodes one; Record and Truncate take the last runs off and go
 * through Append again, which keeps the bytes, the block index, the counters and last_ in step.
 * Find looks a tick up through the index and leaves its run in cursor_, so whatever rewrites that
 * run's bytes has to clear the cursor.
 */
#include "replay/history.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/frame.h"

// A run's bytes: its keys in the low four bits and its count in the high four
// (1 to 15), or 0 there and the count after it, seven bits a byte, the low
// ones first.
void TGameHistory::Append(uint64_t count, unsigned keys) {
  // Must look at runs_ and ticks_ before they grow: the block starts at the run about to be
  // written.
  if (runs_ % BlockRuns == 0) blocks_.push_back({ticks_ + 1, bytes_.size()});
  const size_t at = bytes_.size();
  if (count < 16) {
    // 9 ticks of keys 3 become the one byte 0x93.
    bytes_.push_back(static_cast<uint8_t>(keys | count << 4));
  } else {
    bytes_.push_back(static_cast<uint8_t>(keys));
    // 300 ticks of keys 5 become 0x05, 0xac, 0x02: the low seven bits (44) with the high bit set
    // for more to come, then 300 >> 7 = 2.
    for (uint64_t v = count;; v >>= 7) {
      bytes_.push_back(static_cast<uint8_t>((v & 0x7f) | (v >= 0x80 ? 0x80 : 0)));
      if (v < 0x80) break;
    }
  }
  last_ = {at, ticks_ + 1, count, keys, bytes_.size() - at};
  ticks_ += count;
  ++runs_;
}

TGameHistory::TRun TGameHistory::RunAt(size_t at, uint64_t first) const {
  TRun r;
  r.At = at;
  r.First = first;
  const uint8_t head = bytes_[at];
  r.Keys = head & 15u;
  r.Count = head >> 4;
  size_t i = at + 1;
  if (r.Count == 0)
    for (int shift = 0;; shift += 7) {
      const uint8_t b = bytes_[i++];
      r.Count |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (b < 0x80) break;
    }
  r.Size = i - at;
  return r;
}

void TGameHistory::Record(unsigned keys) {
  keys &= 15u;
  if (last_.Count > 0 && last_.Keys == keys) {
    // The last run grows by a tick: its bytes are written again.
    const uint64_t count = last_.Count + 1;
    bytes_.resize(last_.At);
    ticks_ -= last_.Count;
    --runs_;
    // The run taken off had opened a block; Append opens it again, and without this the block
    // would stand twice.
    if (runs_ % BlockRuns == 0) blocks_.pop_back();
    // The cursor's copy has the old count and perhaps the old size, so a step from it to the next
    // run could go wrong.
    if (cursor_.Count > 0 && cursor_.At == last_.At) cursor_.Count = 0;
    Append(count, keys);
    return;
  }
  Append(1, keys);
}

const TGameHistory::TRun &TGameHistory::Find(uint64_t t) const {
  if (cursor_.Count > 0 && t >= cursor_.First && t < cursor_.First + cursor_.Count) return cursor_;
  // The next run, as a replay asks; else from the block that holds t.
  if (cursor_.Count > 0 && t >= cursor_.First + cursor_.Count && cursor_.At + cursor_.Size < bytes_.size()) {
    cursor_ = RunAt(cursor_.At + cursor_.Size, cursor_.First + cursor_.Count);
    if (t < cursor_.First + cursor_.Count) return cursor_;
  }
  // The last block starting at or before t. The first block starts at tick 1, so there is one for
  // any t from 1 up.
  const auto block = std::prev(std::upper_bound(blocks_.begin(), blocks_.end(), t,
                                                [](uint64_t tick, const TBlock &b) { return tick < b.First; }));
  cursor_ = RunAt(block->At, block->First);
  while (t >= cursor_.First + cursor_.Count) cursor_ = RunAt(cursor_.At + cursor_.Size, cursor_.First + cursor_.Count);
  return cursor_;
}

unsigned TGameHistory::KeysOf(uint64_t t) const {
  if (t < 1 || t > ticks_)
    throw std::out_of_range("tick " + std::to_string(t) + " is not in a history of " + std::to_string(ticks_) +
                            " ticks");
  return Find(t).Keys;
}

void TGameHistory::Truncate(uint64_t t) {
  if (t >= ticks_) return;
  cursor_.Count = 0;
  if (t == 0) {
    bytes_.clear();
    blocks_.clear();
    ticks_ = runs_ = 0;
    last_ = {};
    return;
  }
  // A copy, as Find returns a reference to cursor_, which is cleared next.
  const TRun r = Find(t);
  cursor_.Count = 0;
  // The runs before r.
  const auto block = std::prev(std::upper_bound(blocks_.begin(), blocks_.end(), r.First,
                                                [](uint64_t tick, const TBlock &b) { return tick < b.First; }));
  uint64_t runs = static_cast<uint64_t>(block - blocks_.begin()) * BlockRuns;
  for (size_t at = block->At; at < r.At; ++runs) at += RunAt(at, 0).Size;
  bytes_.resize(r.At);
  // Rounded up: 257 runs keep 2 blocks, 256 keep 1, and Append then opens the second for the
  // shortened run.
  blocks_.resize(static_cast<size_t>((runs + BlockRuns - 1) / BlockRuns));
  runs_ = runs;
  ticks_ = r.First - 1;
  // A run of ticks 10 to 29 cut at t = 14 is written again with 5 ticks, after ticks_ was set back
  // to 9.
  Append(t - r.First + 1, r.Keys);
}

TScript TGameHistory::Script() const {
  TScript script;
  script.Seed = seed_;
  uint64_t first = 1;
  for (size_t at = 0; at < bytes_.size();) {
    const TRun r = RunAt(at, first);
    script.Runs.push_back({r.Count, r.Keys});
    at += r.Size;
    first += r.Count;
  }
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
        // game.Ticks counts the ticks already played, so the keys wanted are those of the one
        // after.
        keys = history.KeysOf(game.Ticks + 1);
        return true;
      },
      [](const TGame &, const TTickError *) {});
}
