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
  // --at T (with --replay): open paused right after tick T; read against the
  // replay's length once it is loaded (AtTick).
  std::optional<std::string> At;
  std::string Bot;       // --bot FILE: the bot in slot 1
  bool BotText = false;  // --bot-text: print the built-in bot's file and exit
  std::string Check;     // --check FILE: check a bot file and explain it
  // --versus A B: two bots, no human; "builtin" names the built-in bot.
  std::vector<std::string> Versus;
  // --tournament BOT BOT [BOT ...] with its numbers.
  std::vector<std::string> Tournament;
  uint64_t Games = 100;  // --games N: per pair, even
  uint64_t Ticks = 3000;  // --ticks T
  std::optional<unsigned> Jobs;  // --jobs J; every core without it
  std::string Csv;               // --csv FILE
  bool List = false;             // --list: every game and its command
  std::vector<std::string> Table;  // --table CSV [CSV ...]
};

// The word that names the built-in bot where a bot file would stand.
inline constexpr const char *BuiltinBotWord = "builtin";

// A command line that cannot be used; what() says which option and why.
struct ECommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TOptions ParseCommandLine(const std::vector<std::string> &args);
// The tick of --at, which must lie within a replay of `ticks` ticks; script
// names the replay in the message.
uint64_t AtTick(const std::string &text, uint64_t ticks, const std::string &script);
std::string UsageText();
std::string VersionText();
