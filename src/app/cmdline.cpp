#include "app/cmdline.h"

#include <algorithm>
#include <string_view>

#include "base/decimal.h"
#include "qt/game_keys.h"

namespace {

// What the program does is chosen by at most one of these options (none: the
// game in its windows); each goes with the options listed, and no other.
struct TMode {
  const char *Option;  // nullptr: the game in the windows
  std::vector<const char *> With;
};

const std::vector<TMode> &Modes() {
  static const std::vector<TMode> modes = {
      {"--bot-text", {}},
      {"--check", {}},
      {"--table", {}},
      {"--dot", {"--bot"}},
      {"--tournament", {"--games", "--ticks", "--seed", "--jobs", "--csv", "--list"}},
      {"--headless", {"--trace", "--bot", "--versus", "--stats"}},
      {"--replay", {"--at", "--bot", "--versus", "--stats", "--automata"}},
      {nullptr, {"--seed", "--record", "--bot", "--versus", "--stats", "--automata"}},
  };
  return modes;
}

bool Goes(const TMode &mode, const std::string &option) {
  return std::any_of(mode.With.begin(), mode.With.end(), [&](const char *o) { return option == o; });
}

bool KnownOption(const std::string &name) {
  if (name == "--help" || name == "--version") return true;
  for (const TMode &mode : Modes())
    if ((mode.Option && name == mode.Option) || Goes(mode, name)) return true;
  return false;
}

// Refuses options that cannot go together, naming both: two modes, or an
// option of another mode than the one chosen. Nothing is done silently in
// place of what was asked.
void CheckCombination(const std::vector<std::string> &given) {
  const TMode *mode = nullptr;
  for (const std::string &option : given)
    for (const TMode &m : Modes())
      if (m.Option && option == m.Option) {
        if (mode) throw ECommandLineError(option + " cannot be combined with " + mode->Option);
        mode = &m;
      }
  const TMode &chosen = mode ? *mode : Modes().back();
  for (const std::string &option : given) {
    if ((chosen.Option && option == chosen.Option) || Goes(chosen, option)) continue;
    if (option == "--seed" && (chosen.Option == std::string_view("--replay") ||
                               chosen.Option == std::string_view("--headless")))
      throw ECommandLineError("--seed cannot be combined with a script: the script holds the seed");
    if (mode) throw ECommandLineError(option + " cannot be combined with " + mode->Option);
    // The game in the windows: name the mode that the option belongs to.
    for (const TMode &m : Modes())
      if (m.Option && Goes(m, option)) throw ECommandLineError(option + " needs " + m.Option);
  }
}

uint32_t ParseSeed(const std::string &text) {
  uint64_t v = 0;
  if (ParseDecimal(text, 4294967295u, v) != TDecimal::Ok)
    throw ECommandLineError("--seed: '" + text + "' is not a number in 0..4294967295");
  return static_cast<uint32_t>(v);
}

}  // namespace

TOptions ParseCommandLine(const std::vector<std::string> &args) {
  TOptions o;
  std::optional<std::string> seedText, atText;
  std::vector<std::string> given;  // the options, in the order given
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name.rfind("--", 0) == 0) {
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    if (name == "-h") name = "--help";
    if (KnownOption(name)) {
      // An option given twice would leave one of its values unused, unseen.
      if (std::find(given.begin(), given.end(), name) != given.end())
        throw ECommandLineError(name + ": given twice");
      given.push_back(name);
    }
    auto take = [&]() -> std::string {
      if (!value) {
        if (i + 1 >= args.size()) throw ECommandLineError(name + ": needs a value");
        value = args[++i];
      }
      if (value->empty()) throw ECommandLineError(name + ": needs a value");
      return *value;
    };
    auto flag = [&](bool &f) {
      if (value) throw ECommandLineError(name + ": takes no value");
      f = true;
    };
    // The values up to the next option.
    auto many = [&](size_t least) {
      std::vector<std::string> values;
      if (value) values.push_back(*value);
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) values.push_back(args[++i]);
      for (const std::string &v : values)
        if (v.empty()) throw ECommandLineError(name + ": an empty value");
      if (values.size() < least)
        throw ECommandLineError(name + ": needs " + (least == 1 ? "a value" : std::to_string(least) + " values"));
      return values;
    };
    auto count = [&](uint64_t least, uint64_t limit) {
      const std::string text = take();
      uint64_t v = 0;
      if (ParseDecimal(text, limit, v) != TDecimal::Ok || v < least)
        throw ECommandLineError(name + ": '" + text + "' is not a number in " + std::to_string(least) + ".." +
                                std::to_string(limit));
      return v;
    };
    if (name == "--help") flag(o.Help);
    else if (name == "--version") flag(o.Version);
    else if (name == "--stats") flag(o.Stats);
    else if (name == "--automata") flag(o.Automata);
    else if (name == "--dot") flag(o.Dot);
    else if (name == "--seed") seedText = take();
    else if (name == "--record") o.Record = take();
    else if (name == "--replay") o.Replay = take();
    else if (name == "--headless") o.Headless = take();
    else if (name == "--trace") o.Trace = take();
    else if (name == "--at") atText = take();
    else if (name == "--bot") o.Bot = take();
    else if (name == "--bot-text") flag(o.BotText);
    else if (name == "--check") o.Check = take();
    else if (name == "--versus") {
      o.Versus = many(2);
      if (o.Versus.size() > 2) throw ECommandLineError("--versus: takes two bots, found " + std::to_string(o.Versus.size()));
    }
    else if (name == "--tournament") o.Tournament = many(2);
    else if (name == "--games") {
      o.Games = count(2, 1000000000);
      if (o.Games % 2 != 0)
        throw ECommandLineError("--games: " + std::to_string(o.Games) +
                                " is odd: every seed is played twice, with the sides swapped");
    }
    else if (name == "--ticks") o.Ticks = count(1, 1000000000);
    else if (name == "--jobs") o.Jobs = static_cast<unsigned>(count(1, 1024));
    else if (name == "--csv") o.Csv = take();
    else if (name == "--list") flag(o.List);
    else if (name == "--table") o.Table = many(1);
    else throw ECommandLineError("unknown option '" + args[i] + "' (see skirmo --help)");
  }
  if (o.Help || o.Version) return o;
  CheckCombination(given);
  if (!o.Versus.empty() && !o.Bot.empty())
    throw ECommandLineError("--versus names both bots: --bot cannot be added");
  if (seedText) o.Seed = ParseSeed(*seedText);
  if (atText) o.At = *atText;
  return o;
}

uint64_t AtTick(const std::string &text, uint64_t ticks, const std::string &script) {
  uint64_t t = 0;
  if (ParseDecimal(text, ticks, t) != TDecimal::Ok)
    throw ECommandLineError("--at: '" + text + "' is not a tick of " + script + ", which has " +
                            std::to_string(ticks) + " ticks (0 opens it at its start, " + std::to_string(ticks) +
                            " at its last tick)");
  return t;
}

std::string UsageText() {
  return "Usage: skirmo [OPTION]...\n"
         "You (yellow) against a bot (lime) driven by automata on a 16 x 12 arena.\n"
         "\n"
         "Keys, in any window of the game:\n" +
         KeysHelp() +
         "\n"
         "Options:\n"
         "  --seed N               seed the arena with N (0..4294967295) instead of the clock\n"
         "  --record FILE          play and save the game (seed, bots, the keys of every tick)\n"
         "  --replay FILE          play a recorded game back in the windows; the keyboard\n"
         "                         works the windows (P, N, B, F2 ... Escape)\n"
         "  --at T                 with --replay: open it paused right after tick T\n"
         "  --headless FILE        run a recorded game without any window, as fast as possible\n"
         "  --trace OUT.csv        with --headless: write every object's state after every tick\n"
         "  --bot FILE             the bot of FILE plays instead of the built-in one (with a\n"
         "                         replay or --headless: instead of the recording's bot)\n"
         "  --versus A B           two bots play, no human: bot files, or builtin\n"
         "  --bot-text             print the built-in bot as a bot file and exit\n"
         "  --check FILE           check a bot file: its errors, or what can never happen in it\n"
         "  --dot                  print the bot's automata (--bot FILE's, or the built-in\n"
         "                         one's) as a Graphviz graph and exit\n"
         "  --automata             show the Automata window from the start (F2)\n"
         "  --stats                print frame statistics on stderr at exit\n"
         "\n"
         "  --tournament BOT BOT [BOT ...]\n"
         "                         every pair of bots plays games of two bots on many seeds,\n"
         "                         each seed twice with the sides swapped; prints a table\n"
         "  --games N              with --tournament: games per pair (even; default 100)\n"
         "  --ticks T              with --tournament: ticks a game (default 3000)\n"
         "  --seed S               with --tournament: the first seed (default 1)\n"
         "  --jobs J               with --tournament: threads (default: every core)\n"
         "  --csv FILE             with --tournament: one row per game, for a spreadsheet\n"
         "  --list                 with --tournament: every game and the command that plays it\n"
         "  --table CSV [CSV ...]  the table of the games in CSV files (a tournament split\n"
         "                         over machines adds up)\n"
         "\n"
         "  --help                 print this help and exit\n"
         "  --version              print the version and exit\n"
         "\n"
         "Every game appends its messages to log.txt in the working directory (a\n"
         "tournament writes none).\n"
         "Exit status: 0 on success, 1 when no display can be opened or a file cannot be\n"
         "written, 2 for a bad command line or a bad script, bot file or output file,\n"
         "130 for a tournament stopped with Ctrl+C.\n";
}

std::string VersionText() { return "skirmo 1.0.0\n"; }
