/*
 * Plays ticks forward and shows earlier ones by restoring a snapshot and replaying the recorded
 * key masks. PlayTick extends history, timeline, recording and snapshots; Branch cuts them back to
 * shown_, so a new tick follows the one on display. Show changes the game's state and shown_ and
 * leaves the records whole.
 */
#include "watch/playback.h"

#include <algorithm>

#include "game/frame.h"
#include "log/writelog.h"
#include "replay/key_mask.h"
#include "replay/recorder.h"

TPlayback::TPlayback(uint32_t seed, TKeySource &keys, TRecorder *recorder, uint64_t every)
    : keys_(keys), recorder_(recorder), history_(seed), snapshotTicks_(std::max<uint64_t>(every, 1)) {
  snapshots_[0] = std::make_unique<TGameSnapshot>();
}

TPlayback::~TPlayback() = default;

bool TPlayback::PlayTick(bool quiet) {
  Branch();
  if (!keys_.NextTick()) {
    ended_ = true;
    return false;
  }
  const unsigned mask = CurrentKeyMask();
  history_.Record(mask);
  if (recorder_) recorder_->RecordTick(mask);
  shown_ = history_.Ticks();
  // The destructor closes the timeline's tick even when TickObjects throws, so ticks replayed
  // later add nothing to it.
  struct TTickScope {
    TTimeline &timeline;
    ~TTickScope() { timeline.EndTick(); }
  } scope{timeline_};
  timeline_.BeginTick(shown_);
  if (quiet) {
    TQuietLog silence;
    TickObjects();
  } else {
    TickObjects();
  }
  // After a whole tick only: one that an error cut short is not taken.
  if (shown_ % snapshotTicks_ == 0) snapshots_[shown_] = std::make_unique<TGameSnapshot>();
  return true;
}

void TPlayback::Show(uint64_t t) {
  t = std::min(t, Latest());
  if (t == shown_) return;
  // The last snapshot up to t; there is always the one of tick 0.
  const auto snapshot = std::prev(snapshots_.upper_bound(t));
  // With snapshots at 0 and 1000 and tick 1500 shown, going to 1700 plays on from 1500, while
  // going to 1200 restores 1000 first.
  if (t < shown_ || snapshot->first > shown_) {
    snapshot->second->Restore();
    shown_ = snapshot->first;
  }
  PlayQuietly(history_, shown_, t);
  shown_ = t;
}

void TPlayback::Branch() {
  if (AtLatest()) return;
  history_.Truncate(shown_);
  snapshots_.erase(snapshots_.upper_bound(shown_), snapshots_.end());
  timeline_.Truncate(shown_);
  if (recorder_) recorder_->Truncate(shown_);
  keys_.Seek(shown_);
  ended_ = false;
}
