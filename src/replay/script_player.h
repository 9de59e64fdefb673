#pragma once
// Hands out the keys of a script tick by tick.
#include <cstdint>

#include "replay/script.h"

class TScriptPlayer {
 public:
  explicit TScriptPlayer(const TScript &script) : script_(script) {}
  // The keys of the next tick; false when the script has no more ticks.
  bool Next(unsigned &keys);
  uint64_t Played() const { return played_; }

 private:
  const TScript &script_;
  size_t run_ = 0;
  uint64_t inRun_ = 0;
  uint64_t played_ = 0;
};
