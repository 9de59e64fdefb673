/*
 * Turns the program's arguments into a TOptions, or throws ECommandLineError with a message that
 * names the offending option, and builds the help and version texts. Two tables steer the parsing:
 * one says what each option takes, the other which options may stand together. ParseCommandLine
 * reads the arguments from left to right by the first table, then checks the whole set against the
 * second, and last applies the rules that need several options at once. A replay's length is not
 * known at that point, so the tick of --at is handed on as text and is judged later by AtTick.
 * Nothing here opens a file or looks at whether one exists.
 */
#include "app/cmdline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "base/decimal.h"
#include "bot/words.h"
#include "evolve/search.h"
#include "qt/game_keys.h"
#include "tournament/table.h"

namespace {

// What the program does is chosen by at most one of these options (none: the
// game in its windows); each goes with the options listed, and no other.
struct TMode {
  // The null pointer must be tested before this is compared with a string or joined to a message,
  // since neither std::string nor std::string_view accepts a null character pointer.
  const char *Option;  // nullptr: the game in the windows
  std::vector<const char *> With;
};

// The order of the rows carries meaning. The windows row has to stay last, because
// CheckCombination takes back() as the mode when no mode option was given. Among the others, the
// first row that lists an option is the one named when that option stands alone: "--games 10" by
// itself gives "--games needs --tournament", although --sprt and --evolve list it too. The list is
// built once and never changed, so pointers into it stay valid.
const std::vector<TMode> &Modes() {
  static const std::vector<TMode> modes = {
      {"--bot-text", {}},
      {"--check", {}},
      {"--dot", {"--bot"}},
      {"--tournament", {"--games", "--ticks", "--seed", "--jobs", "--csv", "--list", "--time", "--dry-run"}},
      {"--sprt", {"--games", "--ticks", "--seed", "--jobs", "--csv", "--list", "--time", "--alpha", "--beta", "--dry-run"}},
      // After the tournament: "--csv needs --tournament".
      {"--table", {"--csv"}},
      {"--evolve", {"--from", "--generations", "--population", "--games", "--seed", "--jobs", "--time", "--out", "--keep",
                    "--climb", "--ticks"}},
      // After the search: "--out needs --evolve".
      {"--simplify", {"--out"}},
      {"--headless", {"--trace", "--bot", "--versus", "--stats"}},
      {"--replay", {"--at", "--bot", "--versus", "--stats", "--automata"}},
      {nullptr, {"--seed", "--record", "--bot", "--versus", "--stats", "--automata", "--ticks", "--at", "--edit"}},
  };
  return modes;
}

bool Goes(const TMode &mode, const std::string &option) {
  // One side is a std::string, so == compares the characters and not the addresses of the
  // literals.
  return std::any_of(mode.With.begin(), mode.With.end(), [&](const char *o) { return option == o; });
}

// Returns a pointer into the static table, valid for the whole run, or nullptr when no row has
// exactly this name. The caller must have cut off any "=value" first.
const TOptionRow *OptionNamed(const std::string &name) {
  for (const TOptionRow &row : OptionTable())
    if (row.Name == name) return &row;
  return nullptr;
}

// Refuses options that cannot go together, naming both: two modes, or an
// option of another mode than the one chosen. Nothing is done silently in
// place of what was asked.
void CheckCombination(const std::vector<std::string> &given) {
  // Stays null when no mode option was given. The first pass must look at all the options before
  // the second judges any of them, since the mode may come last, as in "--games 10 --tournament a
  // b".
  const TMode *mode = nullptr;
  for (const std::string &option : given)
    for (const TMode &m : Modes())
      if (m.Option && option == m.Option) {
        // The option met second is named first: "--check f --dot" gives "--dot cannot be combined
        // with --check".
        if (mode) throw ECommandLineError(option + " cannot be combined with " + mode->Option);
        mode = &m;
      }
  // From here chosen is usable in either case, while mode still tells whether there is an Option
  // that can be put in a message.
  const TMode &chosen = mode ? *mode : Modes().back();
  for (const std::string &option : given) {
    if ((chosen.Option && option == chosen.Option) || Goes(chosen, option)) continue;
    // The windows row lists --seed, so that mode has already gone on to the next option and
    // chosen.Option is not null in these comparisons. This has to come before the general refusal
    // below, which would not say where the seed comes from.
    if (option == "--seed" && (chosen.Option == std::string_view("--replay") ||
                               chosen.Option == std::string_view("--headless")))
      throw ECommandLineError("--seed cannot be combined with a script: the script holds the seed");
    if (mode) throw ECommandLineError(option + " cannot be combined with " + mode->Option);
    // The game in the windows: name the mode that the option belongs to.
    for (const TMode &m : Modes())
      if (m.Option && Goes(m, option)) throw ECommandLineError(option + " needs " + m.Option);
  }
}

// The limit is the largest uint32_t, so an accepted value loses nothing in the cast.
uint32_t ParseSeed(const std::string &text) {
  uint64_t v = 0;
  if (ParseDecimal(text, 4294967295u, v) != TDecimal::Ok)
    throw ECommandLineError("--seed: '" + text + "' is not a number in 0..4294967295");
  return static_cast<uint32_t>(v);
}

// A decimal number with an optional sign and fraction ("-5", "0.05", "+10.5").
bool ParseReal(const std::string &text, double &v) {
  // The text is walked by hand because strtod alone would also take exponents, hexadecimal, "inf",
  // "nan" and leading blanks. Here "1e5" stops at the 'e' and is refused, as i is then 1 and not
  // the size 3.
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  // Counts the digits on both sides of the point together, so "5." and ".5" pass with one digit
  // each, while "+" and "." have none and are refused.
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i != text.size() || digits > 30) return false;
  // The whole text is known to be a number by now, so no end pointer is needed to see where strtod
  // stopped.
  v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v);
}

}  // namespace

// A new option needs a row here and a branch in ParseCommandLine, and its place in Modes().
// Without the row it is reported as unknown; with the row but no branch, giving it ends in the
// logic_error after the last branch.
const std::vector<TOptionRow> &OptionTable() {
  using enum TTakes;
  // The number after Values is only a lower bound. The upper bounds of --versus and --sprt are
  // checked in their branches, while --tournament, --table and --evolve take as many values as
  // follow.
  static const std::vector<TOptionRow> table = {
      {"--seed", Value},        {"--record", Value},      {"--replay", Value},     {"--at", Value},
      {"--headless", Value},    {"--trace", Value},       {"--bot", Value},        {"--versus", Values, 2},
      {"--ticks", Value},       {"--bot-text", Nothing},  {"--check", Value},      {"--dot", Nothing},
      {"--automata", Nothing},  {"--stats", Nothing},     {"--tournament", Values, 2},
      {"--sprt", Values, 4},    {"--alpha", Value},       {"--beta", Value},       {"--games", Value},
      {"--jobs", Value},        {"--time", Value},        {"--csv", Value},        {"--list", Nothing},
      {"--dry-run", Nothing},
      {"--table", Values, 1},   {"--evolve", Values, 1},  {"--out", Value},        {"--from", Value},
      {"--generations", Value}, {"--population", Value},  {"--keep", Value},       {"--help", Nothing},
      {"--version", Nothing},   {"--edit", Value},        {"--climb", Value},       {"--simplify", Value},
  };
  return table;
}

// Throws ECommandLineError at the first thing that is wrong. For "--seed=5 --versus a b --ticks
// 100" the loop gathers the names --seed, --versus and --ticks, no mode is found, so the windows
// row allows all three, --ticks passes because Versus is filled, and Seed becomes 5 at the end.
TOptions ParseCommandLine(const std::vector<std::string> &args) {
  TOptions o;
  // --help (-h) and --version print and exit wherever they stand, whatever
  // else is given: nothing else is looked at.
  for (const std::string &arg : args) {
    // Only the exact words count here. "--help=x" does not match, goes on to the loop and is
    // refused there because the option takes no value.
    if (arg == "--help" || arg == "-h") o.Help = true;
    if (arg == "--version") o.Version = true;
  }
  // The other fields keep their defaults, and wrong arguments go unreported: "--bogus --help"
  // returns with Help set. A caller has to look at these two flags before the rest.
  if (o.Help || o.Version) return o;
  // Both are held as text until the options have been checked together, so "--replay f --seed x"
  // is told that the script holds the seed and not that x is no number.
  std::optional<std::string> seedText, atText;
  // Tells a --games 100 that was typed from the default of 100, which --sprt replaces with a
  // larger one.
  bool gamesGiven = false;
  std::vector<std::string> given;  // the options, in the order given
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    if (name.rfind("--", 0) == 0) {
      // Splits at the first '=', so a value may hold others: "--csv=a=b.csv" gives the name --csv
      // and the value "a=b.csv". The rest of the loop sees the bare name, in the table lookup and
      // in the test for duplicates alike.
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
    }
    if (name == "-h") name = "--help";
    const TOptionRow *row = OptionNamed(name);
    if (!row) throw ECommandLineError("unknown option '" + args[i] + "' (see skirmo --help)");
    {
      // An option given twice would leave one of its values unused, unseen.
      if (std::find(given.begin(), given.end(), name) != given.end())
        throw ECommandLineError(name + ": given twice");
      given.push_back(name);
    }
    // Gives the text after '=' or else the next argument, moving i past it so that the loop does
    // not read it as an option. The next argument is taken whatever it begins with. "--csv="
    // counts as a value that is empty and is refused, without reaching for the next argument.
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
      // For "--tournament=a b c --games 10" this collects a, b and c and leaves i on c. Only two
      // dashes end the list, so a negative number such as the -5 in "--sprt -5 5 a b" is read as a
      // value.
      std::vector<std::string> values;
      if (value) values.push_back(*value);
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) values.push_back(args[++i]);
      for (const std::string &v : values)
        if (v.empty()) throw ECommandLineError(name + ": an empty value");
      if (values.size() < least)
        throw ECommandLineError(name + ": needs " + (least == 1 ? "a value" : std::to_string(least) + " values"));
      return values;
    };
    // With open set, the two bounds themselves are refused: --alpha takes 0.05 but neither 0 nor
    // 0.5. The caller passes what, as --sprt has to say which of its two numbers is wrong.
    auto real = [&](const std::string &what, const std::string &text, double least, double most, bool open) {
      double v = 0;
      if (!ParseReal(text, v) || v < least || v > most || (open && (v == least || v == most))) {
        // to_string writes six decimals, so 0.5 comes as "0.500000" and is cut to "0.5", and 2000
        // comes as "2000.000000" and is cut to "2000." and then "2000". The point stops the
        // cutting before it reaches the zeros of the whole part.
        auto shown = [](double d) {
          std::string t = std::to_string(d);
          t.erase(t.find_last_not_of('0') + 1);
          if (t.back() == '.') t.pop_back();
          return t;
        };
        throw ECommandLineError(what + ": '" + text + "' is not a number " + (open ? "between " : "in ") +
                                shown(least) + (open ? " and " : "..") + shown(most));
      }
      return v;
    };
    // Both bounds are allowed. ParseDecimal is given only the upper one, so the lower one is
    // tested here, and either failure gives the same message with the full range.
    auto count = [&](const std::string &text, uint64_t least, uint64_t limit) {
      uint64_t v = 0;
      if (ParseDecimal(text, limit, v) != TDecimal::Ok || v < least)
        throw ECommandLineError(name + ": '" + text + "' is not a number in " + std::to_string(least) + ".." +
                                std::to_string(limit));
      return v;
    };
    // What the option takes, as the table says: nothing, a value, or the
    // values up to the next option.
    std::string one;
    std::vector<std::string> values;
    // All arguments of the option are consumed here, before the branches below store them. Those
    // branches can therefore use one or values without touching i.
    switch (row->Takes) {
      case TTakes::Nothing: {
        // The flag is thrown away: the call is made only to refuse "--list=x". The field itself is
        // set in the option's branch.
        bool unused = false;
        flag(unused);
        break;
      }
      case TTakes::Value: one = take(); break;
      case TTakes::Values: values = many(row->Least); break;
    }
    if (name == "--help") o.Help = true;
    else if (name == "--version") o.Version = true;
    else if (name == "--stats") o.Stats = true;
    else if (name == "--automata") o.Automata = true;
    else if (name == "--dot") o.Dot = true;
    else if (name == "--seed") seedText = one;
    else if (name == "--record") o.Record = one;
    else if (name == "--replay") o.Replay = one;
    else if (name == "--headless") o.Headless = one;
    else if (name == "--trace") o.Trace = one;
    else if (name == "--at") atText = one;
    else if (name == "--bot") o.Bot = one;
    else if (name == "--edit") o.Edit = one;
    else if (name == "--bot-text") o.BotText = true;
    else if (name == "--check") o.Check = one;
    else if (name == "--simplify") o.Simplify = one;
    else if (name == "--versus") {
      o.Versus = values;
      // Fewer than two were already refused by the table's lower bound, so Versus holds either no
      // bots or exactly two.
      if (o.Versus.size() > 2) throw ECommandLineError("--versus: takes two bots, found " + std::to_string(o.Versus.size()));
    }
    else if (name == "--tournament") o.Tournament = values;
    else if (name == "--sprt") {
      const std::vector<std::string> &v = values;
      // Together with the table's lower bound of 4 this leaves exactly four values, which the
      // indexes v[0] to v[3] below rely on.
      if (v.size() > 4) throw ECommandLineError("--sprt: takes ELO0 ELO1 and two bots, found " + std::to_string(v.size()) + " values");
      o.Sprt = true;
      o.Elo0 = real("--sprt: ELO0", v[0], -2000, 2000, false);
      o.Elo1 = real("--sprt: ELO1", v[1], -2000, 2000, false);
      // Equal values are refused too, as the test would have nothing to tell apart.
      if (o.Elo0 >= o.Elo1)
        throw ECommandLineError("--sprt: ELO0 " + v[0] + " is not below ELO1 " + v[1] +
                                " (the test asks whether A is ELO1 stronger or only ELO0)");
      o.SprtBots = {v[2], v[3]};
    }
    else if (name == "--alpha") o.Alpha = real("--alpha", one, 0, 0.5, true);
    else if (name == "--beta") o.Beta = real("--beta", one, 0, 0.5, true);
    else if (name == "--time") o.Time = real("--time", one, 0, 1e9, true);
    else if (name == "--games") {
      gamesGiven = true;
      // The range is checked before the parity, so 1 is reported as out of range and 3 as odd.
      o.Games = count(one, 2, 1000000000);
      if (o.Games % 2 != 0)
        throw ECommandLineError("--games: " + std::to_string(o.Games) +
                                " is odd: every seed is played twice, with the sides swapped");
    }
    else if (name == "--ticks") {
      o.Ticks = count(one, 1, 1000000000);
      // Ticks has a default of 3000, so this flag is the only sign that a length was asked for.
      // The check after the loop needs it to refuse --ticks in the windows without --versus.
      o.TicksGiven = true;
    }
    else if (name == "--jobs") o.Jobs = static_cast<unsigned>(count(one, 1, 1024));
    else if (name == "--csv") o.Csv = one;
    else if (name == "--list") o.List = true;
    else if (name == "--dry-run") o.DryRun = true;
    else if (name == "--table") o.Table = values;
    else if (name == "--evolve") o.Evolve = values;
    else if (name == "--from") {
      o.From = one;
      o.FromGiven = true;
    }
    else if (name == "--generations") o.Generations = count(one, 1, 1000000000);
    else if (name == "--population") {
      const std::string &text = one;
      uint64_t v = 0;
      // Only text that is no number or is above the limit fails here. 0 and 1 get through to the
      // next check, which can then explain why a search needs at least two bots.
      if (ParseDecimal(text, 100000, v) != TDecimal::Ok)
        throw ECommandLineError("--population: '" + text + "' is not a number in 2..100000");
      if (v < 2)
        throw ECommandLineError("--population: " + text +
                                " is too few: the search keeps the best bots and needs room for a child of them "
                                "(at least 2)");
      o.Population = v;
    }
    else if (name == "--out") o.Out = one;
    else if (name == "--keep") o.Keep = one;
    else if (name == "--climb") o.Climb = one;
    else throw std::logic_error(name + " is in the table of options but read nowhere");
  }
  if (o.Help || o.Version) return o;
  // The checks below count on this having passed: at most one mode is set, and each option given
  // belongs to it.
  CheckCombination(given);
  // The test plays until it decides: --games is only the most it plays.
  if (o.Sprt && !gamesGiven) o.Games = 100000;
  if (!o.Evolve.empty()) {
    // Checked here and not by the table of modes, which can only say what may go with --evolve and
    // not what must.
    if (o.Out.empty()) throw ECommandLineError("--evolve needs --out FILE: the file the evolved bot is written to");
    if (o.Games > MaxEvolveGames)
      throw ECommandLineError("--games: " + std::to_string(o.Games) + " is more than --evolve plays: at most " +
                              std::to_string(MaxEvolveGames) + " per candidate and opponent");
  }
  // An empty field here means that the option was not given, because empty values were refused
  // while reading. A new mode has to be added to this condition as well as to Modes(), or the
  // rules for the windows would be applied to it.
  const bool windows = o.Evolve.empty() && o.Tournament.empty() && !o.Sprt && o.Table.empty() && o.Replay.empty() && o.Headless.empty() &&
                       o.Check.empty() && o.Simplify.empty() && !o.BotText && !o.Dot;
  // Without two bots a game in the windows has no use for the length, so it is refused and not
  // ignored. The other modes that list --ticks are not touched by this.
  if (windows && o.TicksGiven && o.Versus.empty()) throw ECommandLineError("--ticks needs --versus");
  if (!o.Edit.empty() && !o.Bot.empty())
    throw ECommandLineError("--edit names the bot: --bot cannot be added");
  if (!o.Edit.empty() && !o.Versus.empty())
    throw ECommandLineError("--versus names both bots: --edit cannot be added");
  // Applies to --replay and --headless as well, where both options are allowed one at a time.
  if (!o.Versus.empty() && !o.Bot.empty())
    throw ECommandLineError("--versus names both bots: --bot cannot be added");
  // Has to come before the check of --at, which looks at o.Seed.
  if (seedText) o.Seed = ParseSeed(*seedText);
  if (atText) {
    // In the windows, a game of two bots on a known seed: nobody's keys but
    // theirs, so the ticks up to T are those of any other run of it.
    if (windows && (o.Versus.empty() || !o.Seed)) throw ECommandLineError("--at needs --replay, or --versus with --seed");
    o.At = *atText;
  }
  return o;
}

// The last tick itself is allowed: for a replay of 3000 ticks, 0 and 3000 are accepted and 3001 is
// refused. The same bound serves the parse and the message.
uint64_t AtTick(const std::string &text, uint64_t ticks, const std::string &script) {
  uint64_t t = 0;
  if (ParseDecimal(text, ticks, t) != TDecimal::Ok)
    throw ECommandLineError("--at: '" + text + "' is not a tick of " + script + ", which has " +
                            Counted(ticks, "tick") + " (0 opens it at its start, " + std::to_string(ticks) +
                            " at its last tick)");
  return t;
}

namespace {

// The words a bot file binds its inputs to and the events its rules name, from
// the vocabulary itself, wrapped as the help's lines are.
std::string BotWordsHelp() {
  std::string words;
  for (const TSourceWord &w : SourceWords) {
    // Tests the text so far and not an index, so the comma goes before each word but the first.
    if (!words.empty()) words += ", ";
    words += w.Word;
    if (w.Source == TSource::After) words += " N (N 1..1000000)";
  }
  std::string text = "A bot file's inputs: " + words + "; its events: " + EventRangeText() + " and " +
                     EventName(TickEvent) + " (docs/bots.md).\n";
  // Wrapped at 80 columns, between words.
  std::string out, line;
  // The word being read is kept apart from the line, since whether it still fits is known only
  // once its end is reached.
  std::string word;
  // Runs one step past the end, where a line end is made up, so that a last word would be written
  // out even if the text did not end in one.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : '\n';
    if (c != ' ' && c != '\n') {
      word += c;
      continue;
    }
    // The 1 is the space that would join them: a line of 75 characters still takes a word of 4,
    // making 80, but a word of 5 starts a new line. A word longer than 80 is not broken and gets a
    // line to itself.
    if (!line.empty() && line.size() + 1 + word.size() > 80) {
      out += line + "\n";
      line.clear();
    }
    // Empty words come from two separators in a row and add nothing, so repeated spaces shrink to
    // one.
    if (!word.empty()) line += (line.empty() ? "" : " ") + word;
    word.clear();
    if (c == '\n' && !line.empty()) {
      out += line + "\n";
      line.clear();
    }
  }
  return out;
}

}  // namespace

// The key list and the bot words are produced by the functions called in between, so those parts
// follow their own tables. The options and their defaults are typed out by hand: a changed default
// in TOptions, or the 100000 games set for --sprt in ParseCommandLine, has to be changed here too.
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
         "  --at T                 with --replay, or --versus with --seed: open the game\n"
         "                         paused right after tick T\n"
         "  --headless FILE        run a recorded game without any window, as fast as possible\n"
         "  --trace OUT.csv        with --headless: write every object's state after every tick\n"
         "  --bot FILE             the bot of FILE plays instead of the built-in one (with a\n"
         "                         replay or --headless: instead of the recording's bot)\n"
         "  --versus A B           two bots play, no human: bot files, or builtin\n"
         "  --ticks T              with --versus: the game stops, paused, at tick T\n"
         "  --bot-text             print the built-in bot as a bot file and exit\n"
         "  --check FILE           check a bot file: its errors, or what can never happen in it\n"
         "  --simplify BOT         print the bot (a file, or builtin) with what can never happen\n"
         "                         in it taken out, or write it to --out FILE\n"
         "  --dot                  print the bot's automata (--bot FILE's, or the built-in\n"
         "                         one's) as a Graphviz graph and exit\n"
         "  --automata             show the Automata window from the start (F2)\n"
         "  --edit FILE            play against the bot of FILE with the bot editor open\n"
         "                         (F6): the game is played again as you type\n"
         "  --stats                print frame statistics on stderr at exit\n"
         "\n"
         "  --tournament BOT BOT [BOT ...]\n"
         "                         every pair of bots plays pairs of games (a seed twice,\n"
         "                         the sides swapped) on many seeds; prints their ratings\n"
         "                         and each matchup's Elo difference\n"
         "  --sprt ELO0 ELO1 A B   pairs of A against B until a sequential test accepts\n"
         "                         ELO1 or ELO0 (A's Elo over B) at its error rates\n"
         "  --alpha P, --beta P    with --sprt: its error rates (default 0.05 each)\n"
         "  --games N              games per pair of bots (even; default 100; with --sprt\n"
         "                         the most it plays, default 100000)\n"
         "  --ticks T              ticks a game (default 3000)\n"
         "  --seed S               the first seed (default 1)\n"
         "  --jobs J               threads (default: every core)\n"
         "  --time SECONDS         stop after that long, every pair of bots as far as the\n"
         "                         others\n"
         "  --csv FILE             one row per game, for a spreadsheet and for --table\n"
         "  --list                 every game and the command that plays it\n"
         "  --dry-run              check the bots, the numbers and the files as the run\n"
         "                         would, and exit without playing or writing\n"
         "  --table CSV [CSV ...]  the table of the games in CSV files (a tournament split\n"
         "                         over machines adds up); with --csv FILE, their rows\n"
         "                         in one CSV, in the order of seeds, numbered anew\n"
         "\n"
         "  --evolve OPPONENT [OPPONENT ...]\n"
         "                         search for a bot that beats the opponents (bot files, or\n"
         "                         builtin): generations of changed bots played against them,\n"
         "                         the best measured at the end on seeds never searched on\n"
         "  --out FILE             with --evolve: where the best bot is written (needed);\n"
         "                         with --simplify: where the simplified bot is written\n"
         "  --from BOT             the bot the search starts from (default builtin)\n"
         "  --generations G        generations (default 100)\n"
         "  --population P         bots in a generation (at least 2, default 32)\n"
         "  --keep DIR             write the best bot of every generation to\n"
         "                         DIR/generation-0001.bot ...\n"
         "  --climb FILE.csv       a CSV row a generation: its best bot's score, the speed\n"
         "                         --games (per bot and opponent), --seed (of the search),\n"
         "                         --ticks, --jobs and --time work as with --tournament\n"
         "\n"
         "  --help                 print this help and exit\n"
         "  --version              print the version and exit\n"
         "\n" +
         BotWordsHelp() +
         "\n"
         "Every game appends its messages to log.txt in the working directory (a\n"
         "tournament or a search writes none).\n"
         "Exit status: 0 on success, 1 when no display can be opened or a file cannot be\n"
         "written, 2 for a bad command line or a bad script, bot file, CSV or output file;\n"
         "--sprt: 0 when ELO1 is accepted, 3 when ELO0 is, 4 when undecided; a\n"
         "tournament, --sprt or --evolve stopped by Ctrl+C, SIGTERM or SIGHUP: 130, 143,\n"
         "129.\n";
}

std::string VersionText() { return "skirmo 1.0.0\n"; }
