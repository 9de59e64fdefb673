#pragma once
// A CSV trace of a game: one row per live object after start-up (tick 0) and
// after every tick, in slot order. Positions are printed with %.17g, so they
// read back to the same double.
#include <cstdint>
#include <string>

#include "base/safe_write.h"
#include "objects/game.h"

// A trace as messages name it (base/safe_write.h).
inline constexpr TOutputKind TraceOutput{"trace"};

// The trace is written as the game goes to a temporary file beside path,
// which replaces path at Close, when it is complete.
class TTraceWriter {
 public:
  // Checks path and creates the temporary file; throws std::runtime_error
  // "PATH: cannot create: reason" when it cannot.
  explicit TTraceWriter(const std::string &path);
  TTraceWriter(const TTraceWriter &) = delete;
  TTraceWriter &operator=(const TTraceWriter &) = delete;
  // The rows of the game as it stands, after tick game.Ticks.
  void WriteTick(const TGame &game);
  // Writes what is left and puts the file in place of path; returns "" or
  // "the trace was not saved to PATH: reason" (path is left as it was then,
  // and the trace is lost: it has no file of its own). A trace never closed
  // is thrown away.
  std::string Close();

 private:
  std::string path_;
  TSafeFile file_;
};

// The CSV row of the object in slot for the given tick (no line end). A bot's
// columns monster and attack hold the state of its top automaton and the
// states of the others, in the order of the bot, joined by '/' (the built-in
// bot's: the Monster and the Attack automaton); empty for a bot that has no
// enemy and so runs no automaton.
std::string TraceRow(const TGame &game, uint64_t tick, int slot);
