#pragma once
// A CSV trace of a game: one row per live object after start-up (tick 0) and
// after every tick, in slot order. Positions are printed with %.17g, so they
// read back to the same double.
#include <cstdint>
#include <cstdio>
#include <string>

class TTraceWriter {
 public:
  // Opens path for writing; throws std::runtime_error with the reason.
  explicit TTraceWriter(const std::string &path);
  ~TTraceWriter();
  void WriteTick(uint64_t tick);
  // Flushes and closes; returns "" or the reason of a failure.
  std::string Close();

 private:
  std::string path_;
  FILE *file_;
};

// The CSV row of the object in slot for the given tick (no line end).
std::string TraceRow(uint64_t tick, int slot);
