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
  // Save, and when that fails a fallback file (WriteFallbackFile) so that the
  // game is not lost. Returns "" when path was written, else what the user is
  // told: why path failed, and where the recording is (or why it is nowhere).
  std::string SaveOrFallback(const std::string &path) const;

 private:
  TScript script_;
};

// Writes text to path safely (temporary file, flushed, then renamed over path).
// Returns "" or the reason of the failure; path is untouched on failure.
std::string WriteFileAtomically(const std::string &path, const std::string &text);

// Whether WriteFileAtomically can write path: path is no folder, and its
// folder takes a new file (one is created and removed again). Returns "" or
// the reason, as the system words it ("No such file or directory").
std::string CheckWritable(const std::string &path);

// Writes text to a new file of its own, $TMPDIR/skirmo-recording-XXXXXX.txt
// (/tmp without TMPDIR), created so that it replaces nothing. Returns "" and
// sets path, or the reason of the failure (no file is left then).
std::string WriteFallbackFile(const std::string &text, std::string &path);
