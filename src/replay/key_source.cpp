#include "replay/key_source.h"

bool TScriptPlayer::Next(unsigned &keys) {
  while (run_ < script_.Runs.size() && inRun_ >= script_.Runs[run_].Count) {
    ++run_;
    inRun_ = 0;
  }
  if (run_ >= script_.Runs.size()) return false;
  keys = script_.Runs[run_].Keys;
  ++inRun_;
  ++played_;
  return true;
}

bool TScriptPlayer::AtEnd() const {
  // The run handed out from, or a later one, has a tick left (runs of no
  // ticks are passed over).
  for (size_t r = run_; r < script_.Runs.size(); ++r)
    if (script_.Runs[r].Count > (r == run_ ? inRun_ : 0)) return false;
  return true;
}

void TScriptPlayer::Seek(uint64_t t) {
  run_ = 0;
  inRun_ = 0;
  played_ = 0;
  while (run_ < script_.Runs.size() && played_ + script_.Runs[run_].Count <= t) played_ += script_.Runs[run_++].Count;
  if (run_ < script_.Runs.size()) {
    inRun_ = t - played_;
    played_ = t;
  }
}
