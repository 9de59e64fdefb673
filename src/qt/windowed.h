#pragma once
// The program with its windows: the application object, the main window
// (which starts the game), the log window under it, and the event loop until
// the main window closes. Returns the exit status.
//
// Where no display can be opened it prints one line on stderr,
// "skirmo: cannot open a display: <reason>", and the process exits with
// status 1.
#include <cstdint>
#include <optional>

#include "game/start.h"
#include "replay/script.h"

class TFrameStats;
class TLogFile;

struct TWindowedRun {
  uint32_t Seed = 0;
  TLineup Lineup;
  const TScript *Replay = nullptr;  // the keys of every tick come from here
  TLogFile *LogFile = nullptr;      // log.txt (not owned), or nullptr
  TFrameStats *Stats = nullptr;
  // The seed came from the clock: say it on stderr once the display is open,
  // so that the arena can be had again with --seed.
  bool AnnounceSeed = false;
  bool ShowAutomata = false;  // the Automata window from the start
  // The replay is a game of two bots to its tick limit, as a tournament
  // plays it (--versus A B --seed S --ticks T): its end says who won.
  bool Match = false;
  // Open paused right after this tick (--at); the ticks up to it are played
  // without a word to the log window or log.txt.
  std::optional<uint64_t> At;
  // Set when the windows close: the game as finally played (its seed and the
  // keys of every tick), when a game was started.
  std::optional<TScript> *Recording = nullptr;
};

int RunWindowed(const char *programName, const TWindowedRun &run);
