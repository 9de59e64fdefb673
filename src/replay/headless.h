#pragma once
// A scripted game without any window or display: start-up as the windowed
// game's, then for every tick of the script the four keys are set and one tick
// pass of the frame loop runs; log.txt is written as the windowed game writes
// it. At the end every object is freed as on closing the main window.
#include <string>

#include "replay/script.h"

struct THeadlessResult {
  uint64_t Ticks = 0;
  int Errors = 0;  // ticks ended by an error (reported on stderr)
};

// tracePath "" for no trace. Throws std::runtime_error when the trace cannot be
// created or written.
THeadlessResult RunHeadless(const TScript &script, const std::string &tracePath);
