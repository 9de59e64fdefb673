#pragma once
// The command line. Without arguments the game starts as it always has: a new
// arena from the clock, the keyboard driving the human player.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct TOptions {
  bool Help = false;
  bool Version = false;
  std::optional<uint32_t> Seed;
  std::string Record;    // --record FILE
  std::string Replay;    // --replay FILE
  std::string Headless;  // --headless FILE
  std::string Trace;     // --trace OUT.csv (with --headless)
  bool Stats = false;    // --stats
  bool Automata = false; // --automata: the Automata window from the start
  bool Dot = false;      // --dot: print the automata as Graphviz DOT and exit
  std::optional<uint64_t> At;  // --at T (with --replay): open paused right after tick T
};

// A command line that cannot be used; what() says which option and why.
struct ECommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TOptions ParseCommandLine(const std::vector<std::string> &args);
std::string UsageText();
std::string VersionText();
