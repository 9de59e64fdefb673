#include "watch/playback.h"

#include <algorithm>

#include "game/frame.h"
#include "log/writelog.h"
#include "replay/key_mask.h"
#include "replay/recorder.h"

TPlayback::TPlayback(uint32_t seed, TKeySource &keys, TRecorder *recorder)
    : keys_(keys), recorder_(recorder), history_(seed) {}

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
  return true;
}

void TPlayback::Show(uint64_t t) {
  t = std::min(t, Latest());
  if (t == shown_) return;
  if (t > shown_)
    PlayQuietly(history_, shown_, t);
  else
    ReplayFromStart(history_, t);
  shown_ = t;
}

void TPlayback::Branch() {
  if (AtLatest()) return;
  history_.Truncate(shown_);
  timeline_.Truncate(shown_);
  if (recorder_) recorder_->Truncate(shown_);
  keys_.Seek(shown_);
  ended_ = false;
}
