#pragma once
// The game as played, shown at any of its ticks. The game's globals always
// hold the tick shown: the latest one while the game runs, an earlier one
// while someone looks back. Looking back takes the game up again from the
// last snapshot before the tick (one is kept every SnapshotTicks ticks, the
// start included) and plays the ticks from there with their recorded keys,
// quietly (nothing reaches the log window or log.txt, nothing is added to the
// timeline), so what is shown is exactly what was played. Playing on from an
// earlier tick starts a new branch: what came after it is dropped from the
// history, the snapshots, the timeline and the recording.
#include <cstdint>
#include <map>
#include <memory>

#include "game/snapshot.h"
#include "replay/history.h"
#include "replay/key_source.h"
#include "watch/timeline.h"

class TRecorder;

class TPlayback {
 public:
  // The game has just been started with the seed (tick 0). keys: where the
  // keys of new ticks come from; recorder: where they are also taken down
  // (optional). Neither is owned.
  // A snapshot every this many ticks: looking back plays at most as many
  // ticks again (a few milliseconds), and a game of ten hours keeps a few
  // megabytes of them.
  static constexpr uint64_t SnapshotTicks = 1000;

  // every: the ticks between two snapshots (tests take them more often).
  TPlayback(uint32_t seed, TKeySource &keys, TRecorder *recorder = nullptr, uint64_t every = SnapshotTicks);
  ~TPlayback();

  uint64_t Shown() const { return shown_; }
  uint64_t Latest() const { return history_.Ticks(); }
  bool AtLatest() const { return shown_ == Latest(); }
  // The key source has no more ticks (the end of a replay's script).
  bool Ended() const { return ended_; }

  const TGameHistory &History() const { return history_; }
  const TTimeline &Timeline() const { return timeline_; }

  // Plays a new tick: the key source sets the keys, they are recorded, every
  // object ticks and the timeline takes what happens. Only at the latest tick
  // (else it plays on from the shown one, as Branch). False, and nothing
  // played, when the key source has no more ticks. quiet: WriteLog writes
  // nothing during the tick. An error raised by the tick ends it and goes on
  // to the caller; the tick counts as played.
  bool PlayTick(bool quiet = false);
  // Shows tick t of the history (clamped to 0..Latest()): from the last
  // snapshot before it, or from the tick shown when that is nearer, by playing
  // the ticks between again.
  void Show(uint64_t t);
  // How many snapshots are kept.
  size_t Snapshots() const { return snapshots_.size(); }
  // Drops the ticks after the shown one, so that new ticks follow it.
  void Branch();

 private:
  TKeySource &keys_;
  TRecorder *recorder_;
  TGameHistory history_;
  TTimeline timeline_;
  uint64_t shown_ = 0;
  bool ended_ = false;
  uint64_t snapshotTicks_;
  std::map<uint64_t, std::unique_ptr<TGameSnapshot>> snapshots_;  // by tick
};
