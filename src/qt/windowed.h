#pragma once
// The program with its two windows: the application object, the main window
// (which starts the game with the seed), the log window under it, and the
// event loop until the main window closes. Returns the exit status.
//
// Where no display can be opened it prints one line on stderr,
// "skirmo: cannot open a display: <reason>", and the process exits with
// status 1.
#include <cstdint>
#include <optional>

class TFrameStats;
class TRecorder;
struct TScript;

struct TWindowedRun {
  uint32_t Seed = 0;
  const TScript *Replay = nullptr;  // the keys of every tick come from here
  TRecorder *Recorder = nullptr;    // the keys of every tick are taken down here
  TFrameStats *Stats = nullptr;
  // The seed came from the clock: say it on stderr once the display is open,
  // so that the arena can be had again with --seed.
  bool AnnounceSeed = false;
  bool ShowAutomata = false;  // the Automata window from the start
  // Open paused right after this tick of the replay (--at); the ticks up to
  // it are played without a word to the log window or log.txt.
  std::optional<uint64_t> At;
};

int RunWindowed(const char *programName, const TWindowedRun &run);
