#pragma once
// Saving a recording (the script of a game as played): safely, so that an
// old file is replaced only by a complete one, and when that fails in a file
// of its own, so that the game is not lost (base/safe_write.h).
#include <string>

#include "base/safe_write.h"

// A recording as messages name it, and its file of its own.
inline constexpr TOutputKind RecordingOutput{"recording", "skirmo-recording-XXXXXX.txt"};

// Writes the text to path, and when that fails to a fallback file. Returns ""
// when path was written, else what the user is told: why path failed, and
// where the recording is (or why it is nowhere).
std::string SaveOrFallback(const std::string &path, const std::string &text);
