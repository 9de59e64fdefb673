#pragma once
// A scripted game without any window or display: the game starts as the
// windowed one does, then every tick of the script is played with its keys;
// the game's messages go to its log sink (log.txt, as the windowed game
// writes it).
#include <cstdint>
#include <string>

#include "game/start.h"
#include "objects/game.h"
#include "replay/script.h"

class TTraceWriter;

struct THeadlessResult {
  uint64_t Ticks = 0;
  int Errors = 0;  // ticks ended by an error (reported on stderr)
};

// log: where the messages go (nullptr: nowhere). trace: the state of every
// object after the start (tick 0) and after every tick, or nullptr.
THeadlessResult RunHeadless(const TScript &script, TLogSink *log, TTraceWriter *trace = nullptr,
                            const TLineup &lineup = {});
