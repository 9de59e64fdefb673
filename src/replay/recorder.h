#pragma once
// Saving a recording (the script of a game as played): safely, so that an
// old file is replaced only by a complete one, and when that fails in a file
// of its own, so that the game is not lost.
#include <string>

// Writes the text to path (WriteFileAtomically), and when that fails to a
// fallback file (WriteFallbackFile). Returns "" when path was written, else
// what the user is told: why path failed, and where the recording is (or why
// it is nowhere).
std::string SaveOrFallback(const std::string &path, const std::string &text);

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
