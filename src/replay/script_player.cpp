/*
 * Steps through a script's runs, passing over empty ones, and counts the ticks handed out.
 */
#include "replay/script_player.h"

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
