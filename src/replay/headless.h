#pragma once
// A scripted game without any window or display: the game starts as the
// windowed one does, then every tick of the script is played with its keys;
// the game's messages go to its log sink (log.txt, as the windowed game
// writes it).
#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include "game/frame.h"
#include "game/start.h"
#include "objects/game.h"
#include "replay/script.h"

class TTraceWriter;

struct THeadlessResult {
  uint64_t Ticks = 0;
  uint64_t Errors = 0;  // ticks ended by an error (reported on stderr)
  bool Stopped = false;  // ended by stop before the script's last tick
};

// The errors that ended ticks, told without a flood: the first error of each
// text is said at once ("skirmo: tick N: Integer overflow"); the same text
// again is only counted, and End says how many more ticks it ended and the
// last of them. An error that the game's rules raise every tick from some
// tick on (a counter at its limit) thus costs two lines, however long the
// game goes on.
class TTickErrorReport {
 public:
  explicit TTickErrorReport(std::ostream &out) : out_(out) {}
  void Add(const TTickError &e);
  // The repeats, in the order their errors were first said. Said once.
  void End();
  uint64_t Errors() const { return errors_; }

 private:
  struct TRepeats {
    size_t Order = 0;
    uint64_t First = 0, Last = 0, More = 0;
  };
  std::ostream &out_;
  std::map<std::string, TRepeats> seen_;
  uint64_t errors_ = 0;
  bool ended_ = false;
};

// log: where the messages go (nullptr: nowhere). trace: the state of every
// object after the start (tick 0) and after every tick, or nullptr. errors:
// where the errors that end ticks are told (TTickErrorReport; std::cerr when
// nullptr). started, when given, sees the game once it has started, before
// its first tick (a test sets a counter near its limit there). stop, when
// given, is looked at after every tick: once it is set (by a signal) the
// game ends after the tick played (Stopped).
THeadlessResult RunHeadless(const TScript &script, TLogSink *log, TTraceWriter *trace = nullptr,
                            const TLineup &lineup = {}, std::ostream *errors = nullptr,
                            const std::function<void(TGame &)> &started = {},
                            const std::atomic<bool> *stop = nullptr);
