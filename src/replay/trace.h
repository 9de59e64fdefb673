#pragma once
// A CSV trace of a game: one row per live object after start-up (tick 0) and
// after every tick, in slot order. Positions are printed with %.17g, so they
// read back to the same double.
#include <cstdint>
#include <cstdio>
#include <string>

#include "objects/game.h"

class TTraceWriter {
 public:
  // Creates path (replacing what is there); throws std::runtime_error with
  // the reason when it cannot.
  explicit TTraceWriter(const std::string &path);
  ~TTraceWriter();
  TTraceWriter(const TTraceWriter &) = delete;
  TTraceWriter &operator=(const TTraceWriter &) = delete;
  // The rows of the game as it stands, after tick game.Ticks.
  void WriteTick(const TGame &game);
  // Flushes and closes; returns "" or the reason of a failure.
  std::string Close();

 private:
  std::string path_;
  FILE *file_;
  int error_ = 0;  // the first failure's errno
};

// The CSV row of the object in slot for the given tick (no line end). A bot's
// columns monster and attack hold the state of its top automaton and the
// states of the others, in the order of the bot, joined by '/' (the built-in
// bot's: the Monster and the Attack automaton); empty for a bot that has no
// enemy and so runs no automaton.
std::string TraceRow(const TGame &game, uint64_t tick, int slot);
