/*
 * Saves a recording by passing RecordingOutput to the three-argument SaveOrFallback.
 */
#include "replay/recorder.h"

std::string SaveOrFallback(const std::string &path, const std::string &text) {
  return SaveOrFallback(path, text, RecordingOutput);
}
