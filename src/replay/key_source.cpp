#include "replay/key_source.h"

#include "replay/key_mask.h"
#include "replay/recorder.h"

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

bool TKeyboardKeys::NextTick() {
  if (recorder_) recorder_->RecordTick(CurrentKeyMask());
  ++ticks_;
  return true;
}

bool TScriptKeys::NextTick() {
  unsigned keys;
  if (!player_.Next(keys)) return false;
  ApplyKeyMask(keys);
  return true;
}
