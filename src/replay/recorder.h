#pragma once
// Records the keys held at every tick of a game, run-length, and saves them as
// an input script.
#include <string>

#include "replay/script.h"

class TRecorder {
 public:
  explicit TRecorder(uint32_t seed) { script_.Seed = seed; }
  void RecordTick(unsigned keys);
  // Drops the ticks after tick t: the game goes on from there on a new branch.
  void Truncate(uint64_t t);
  const TScript &Script() const { return script_; }
  // Writes the script to path through a temporary file in the same folder,
  // which replaces path only once it is complete. Returns "" or the reason.
  std::string Save(const std::string &path) const;

 private:
  TScript script_;
};

// Writes text to path safely (temporary file, flushed, then renamed over path).
// Returns "" or the reason of the failure; path is untouched on failure.
std::string WriteFileAtomically(const std::string &path, const std::string &text);
