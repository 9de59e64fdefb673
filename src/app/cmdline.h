#pragma once
// The command line. Without arguments the game starts as it always has: a new
// arena from the clock, the keyboard driving the human player.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bot/builtin.h"

struct TOptions {
  // The word the commands the program prints begin with (ProgramWord); not
  // from the command line.
  std::string Program = "skirmo";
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
  std::string Edit;      // --edit FILE: the bot of FILE (when it reads) and the bot editor with it
  bool BotText = false;  // --bot-text: print the built-in bot's file and exit
  std::string Check;     // --check FILE: check a bot file and explain it
  std::string Simplify;  // --simplify BOT: the bot with what can never happen taken out
  // --versus A B: two bots, no human; "builtin" names the built-in bot.
  std::vector<std::string> Versus;
  // --tournament BOT BOT [BOT ...] with its numbers.
  std::vector<std::string> Tournament;
  // --sprt ELO0 ELO1 A B: pairs of A against B until the test decides
  // whether A is ELO1 stronger or only ELO0 (SprtBots: A and B).
  bool Sprt = false;
  double Elo0 = 0, Elo1 = 0;
  std::vector<std::string> SprtBots;
  double Alpha = 0.05, Beta = 0.05;  // --alpha, --beta
  // --games N: per matchup, even (default: 100; with --sprt, the most it plays)
  uint64_t Games = 100;
  // --ticks T: a game's length in a tournament; with --versus, the tick at
  // which the game stops (none: it never ends).
  uint64_t Ticks = 3000;
  bool TicksGiven = false;
  std::optional<double> Time;    // --time SECONDS: stop a tournament after that long
  std::optional<unsigned> Jobs;  // --jobs J; every core without it
  std::string Csv;               // --csv FILE
  bool List = false;             // --list: every game and its command
  // --dry-run: the bots, the numbers and the outputs checked as the run
  // would, and nothing played or written.
  bool DryRun = false;
  std::vector<std::string> Table;  // --table CSV [CSV ...]
  // --evolve OPPONENT [OPPONENT ...]: search for a bot that beats them.
  std::vector<std::string> Evolve;
  std::string From = "builtin";  // --from BOT: the bot the search starts from
  bool FromGiven = false;
  uint64_t Generations = 100;    // --generations G
  uint64_t Population = 32;      // --population P
  std::string Out;               // --out FILE: the evolved bot
  std::string Keep;              // --keep DIR: the best bot of every generation
  std::string Climb;             // --climb FILE.csv: a row a generation
};

// A command line that cannot be used; what() says which option and why.
struct ECommandLineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every option the command line knows, once: its name and what it takes. The
// parser reads options by it, and tests hold --help and the manual's list of
// options to it.
enum class TTakes { Nothing, Value, Values };
struct TOptionRow {
  std::string_view Name;  // "--seed"
  TTakes Takes;
  size_t Least = 0;       // Values: at least this many
};
const std::vector<TOptionRow> &OptionTable();

TOptions ParseCommandLine(const std::vector<std::string> &args);
// The tick of --at, which must lie within a replay of `ticks` ticks; script
// names the replay in the message.
uint64_t AtTick(const std::string &text, uint64_t ticks, const std::string &script);
std::string UsageText();
std::string VersionText();
