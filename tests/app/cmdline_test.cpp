/*
 * Calls the command-line parser directly with lists of words, the program's own name left out, and
 * compares what comes back with fixed values. An accepted line yields a TOptions whose fields are
 * read one by one; a refused one must throw ECommandLineError, and its text is compared whole, so
 * a reworded message has to be changed here too. The tick given to --at passes two stages,
 * ParseCommandLine keeping the text and AtTick turning it into a number once a length is known.
 * The last two tests search the text of UsageText for options, keys and bot file words. The tests
 * share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "app/cmdline.h"

#include <algorithm>
#include <sstream>
#include <string>

TEST(CommandLine, NoArgumentsIsThePlainGame) {
  const TOptions o = ParseCommandLine({});
  EXPECT_FALSE(o.Seed);
  EXPECT_TRUE(o.Record.empty() && o.Replay.empty() && o.Headless.empty() && o.Trace.empty());
  EXPECT_FALSE(o.Help || o.Version || o.Stats || o.Automata || o.Dot);
}

TEST(CommandLine, OptionsWithSeparateAndJoinedValues) {
  // 4294967295 is 2^32 - 1, the largest seed taken; the table of bad command lines holds
  // 4294967296, one past it. The two options also cover both ways to give a value, as the next
  // word and after an equals sign.
  const TOptions a = ParseCommandLine({"--seed", "4294967295", "--record=out.txt"});
  EXPECT_EQ(a.Seed, 4294967295u);
  EXPECT_EQ(a.Record, "out.txt");
  const TOptions b = ParseCommandLine({"--headless", "g.txt", "--trace=t.csv", "--stats"});
  EXPECT_EQ(b.Headless, "g.txt");
  EXPECT_EQ(b.Trace, "t.csv");
  EXPECT_TRUE(b.Stats);
  // Zero is a seed like the others, the low end of 0..4294967295, and must not be taken for a
  // missing value.
  EXPECT_EQ(ParseCommandLine({"--seed=0"}).Seed, 0u);
  // Twelve digits, two more than the largest seed has: the range is a matter of the value, so a
  // limit on the length of the text would wrongly refuse this.
  EXPECT_EQ(ParseCommandLine({"--seed", "000000000042"}).Seed, 42u) << "leading zeros, as in scripts";
  const TOptions c = ParseCommandLine({"--automata", "--replay", "g.txt", "--stats"});
  EXPECT_TRUE(c.Automata && c.Stats);
  EXPECT_EQ(c.Replay, "g.txt");
  // --at is read against the replay's length once the replay is loaded.
  EXPECT_EQ(ParseCommandLine({"--replay", "g.txt", "--at", "0"}).At, "0");
  // Parsing takes -1 although no replay has such a tick: the text is kept as it is, and AtTick
  // refuses it later. A check of the range in the parser would break this line.
  EXPECT_EQ(ParseCommandLine({"--replay=g.txt", "--at=-1"}).At, "-1");
  EXPECT_FALSE(ParseCommandLine({"--replay", "g.txt"}).At);
  // Both ends belong to the range: with 300 ticks, 0 and 300 are taken, and 301 is refused in the
  // test of AtTick below.
  EXPECT_EQ(AtTick("0", 300, "g.txt"), 0u);
  EXPECT_EQ(AtTick("00300", 300, "g.txt"), 300u) << "the last tick, leading zeros as in scripts";
  // --help (-h) and --version print and exit wherever they stand: the rest
  // is not looked at, not even what would be refused.
  const std::pair<std::vector<std::string>, bool> help[] = {
      {{"--help", "--record", "a", "--replay", "b"}, true},
      {{"--version", "--tournament", "a", "b", "--dot"}, false},
      {{"--help", "--bogus"}, true},
      {{"--bogus", "-h"}, true},
      {{"--seed", "x", "--help"}, true},
      {{"-h", "--help"}, true},
      {{"--tournament", "a", "--version"}, false},
      {{"--games", "3", "--tournament", "a", "b", "--version"}, false},
  };
  // Exactly one of the two flags must be set in each case. The cases hold words that would be
  // refused alone, such as the seed x or a tournament with one bot, so the search for help and
  // version has to win over those errors. No case mixes --help with --version, so which of them
  // would win is not fixed here.
  for (const auto &[args, isHelp] : help) {
    SCOPED_TRACE(args.front() + " ... " + args.back());
    const TOptions o = ParseCommandLine(args);
    EXPECT_EQ(o.Help, isHelp);
    EXPECT_EQ(o.Version, !isHelp);
  }
}

TEST(CommandLine, BadCommandLinesSayWhat) {
  // Each row pairs a command line with its exact message. The word after an option that needs a
  // value is its value even when it starts with a dash: --seed -1 is a number out of range, not a
  // seed without a value. An empty joined value, as in --record=, counts as none. The rows with a
  // seed and a script come in both orders, since the refusal must not depend on which stands
  // first.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate' (see skirmo --help)"},
      {{"game.txt"}, "unknown option 'game.txt' (see skirmo --help)"},
      {{"--seed"}, "--seed: needs a value"},
      {{"--seed", "-1"}, "--seed: '-1' is not a number in 0..4294967295"},
      {{"--seed", "4294967296"}, "--seed: '4294967296' is not a number in 0..4294967295"},
      {{"--seed", "12x"}, "--seed: '12x' is not a number in 0..4294967295"},
      {{"--record="}, "--record: needs a value"},
      {{"--stats=1"}, "--stats: takes no value"},
      {{"--dot=svg"}, "--dot: takes no value"},
      {{"--automata", "--headless", "g"}, "--automata cannot be combined with --headless"},
      {{"--record", "a", "--replay", "b"}, "--record cannot be combined with --replay"},
      {{"--trace", "t.csv"}, "--trace needs --headless"},
      {{"--seed", "1", "--headless", "g"}, "--seed cannot be combined with a script: the script holds the seed"},
      {{"--seed", "1", "--replay", "g"}, "--seed cannot be combined with a script: the script holds the seed"},
      {{"--replay", "g", "--seed=1"}, "--seed cannot be combined with a script: the script holds the seed"},
      {{"--at", "5"}, "--at needs --replay, or --versus with --seed"},
      {{"--headless", "g", "--at", "5"}, "--at cannot be combined with --headless"},
      {{"--versus", "a", "b", "--at", "5"}, "--at needs --replay, or --versus with --seed"},
      {{"--ticks", "5"}, "--ticks needs --versus"},
      {{"--versus", "a", "b", "--headless", "g", "--ticks", "5"}, "--ticks cannot be combined with --headless"},
      {{"--replay", "g", "--at"}, "--at: needs a value"},
  };
  for (const auto &[args, error] : cases) {
    SCOPED_TRACE(args.front());
    try {
      ParseCommandLine(args);
      // Reached only when the parser returned without throwing. The failure is not fatal, so the
      // remaining rows still run; an exception of another type is not caught here and ends the
      // test as failed.
      ADD_FAILURE() << "accepted";
    } catch (const ECommandLineError &e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
}

TEST(CommandLine, AtIsATickOfTheReplayAndARefusalNamesItsLength) {
  // One below the range, one above it, a word that is no number, and nothing at all: all four get
  // the same message, with the text quoted as it was given.
  for (const char *text : {"-1", "301", "x", ""}) {
    SCOPED_TRACE(text);
    try {
      AtTick(text, 300, "game.txt");
      ADD_FAILURE() << "accepted";
    } catch (const ECommandLineError &e) {
      EXPECT_EQ(std::string(e.what()), "--at: '" + std::string(text) +
                                           "' is not a tick of game.txt, which has 300 ticks (0 opens it at its "
                                           "start, 300 at its last tick)");
    }
  }
}

TEST(CommandLine, BotsVersusAndTournaments) {
  const TOptions bot = ParseCommandLine({"--bot", "a.bot", "--record", "r.txt"});
  EXPECT_EQ(bot.Bot, "a.bot");
  EXPECT_TRUE(ParseCommandLine({"--bot-text"}).BotText);
  EXPECT_EQ(ParseCommandLine({"--check", "a.bot"}).Check, "a.bot");
  EXPECT_EQ(ParseCommandLine({"--simplify", "a.bot", "--out", "b.bot"}).Simplify, "a.bot");
  const TOptions versus = ParseCommandLine({"--versus", "a.bot", "builtin", "--seed", "5"});
  EXPECT_EQ(versus.Versus, (std::vector<std::string>{"a.bot", "builtin"}));
  EXPECT_EQ(versus.Seed, 5u);
  // --tournament takes the words up to the next option, here three bots ending at --games, while a
  // single bot is refused further down. The names are kept in the order given.
  const TOptions t = ParseCommandLine({"--tournament", "a.bot", "b.bot", "builtin", "--games", "10", "--ticks=500",
                                       "--jobs", "3", "--csv", "t.csv", "--list", "--seed", "9"});
  EXPECT_EQ(t.Tournament, (std::vector<std::string>{"a.bot", "b.bot", "builtin"}));
  EXPECT_EQ(t.Games, 10u);
  EXPECT_EQ(t.Ticks, 500u);
  EXPECT_EQ(t.Jobs, 3u);
  EXPECT_EQ(t.Csv, "t.csv");
  EXPECT_TRUE(t.List);
  EXPECT_EQ(t.Seed, 9u);
  // The defaults of a tournament. Games and Ticks get numbers, but Jobs stays unset, so code that
  // uses it must handle the missing value.
  const TOptions defaults = ParseCommandLine({"--tournament", "a.bot", "b.bot"});
  EXPECT_EQ(defaults.Games, 100u);
  EXPECT_EQ(defaults.Ticks, 3000u);
  EXPECT_FALSE(defaults.Jobs) << "every core";
  EXPECT_EQ(ParseCommandLine({"--table", "a.csv", "b.csv"}).Table, (std::vector<std::string>{"a.csv", "b.csv"}));
  EXPECT_EQ(ParseCommandLine({"--tournament", "a.bot", "b.bot", "--time", "2.5"}).Time, 2.5);
  // A game of two bots as a tournament played it: its length, and a moment.
  const TOptions game = ParseCommandLine({"--versus", "a.bot", "b.bot", "--seed", "3", "--ticks", "500", "--at", "120"});
  EXPECT_EQ(game.Ticks, 500u);
  // Ticks holds 3000 by default, so its value alone cannot tell whether the option was given;
  // TicksGiven can.
  EXPECT_TRUE(game.TicksGiven);
  EXPECT_EQ(game.At, "120");
  // The sequential test: its hypotheses, bots and error rates.
  const TOptions sprt = ParseCommandLine({"--sprt", "-5", "10.5", "a.bot", "b.bot", "--alpha", "0.01", "--beta=0.1"});
  EXPECT_TRUE(sprt.Sprt);
  EXPECT_EQ(sprt.Elo0, -5);
  EXPECT_EQ(sprt.Elo1, 10.5);
  EXPECT_EQ(sprt.SprtBots, (std::vector<std::string>{"a.bot", "b.bot"}));
  // Doubles are compared exactly here, so the parser has to round 0.01 to the same double as the
  // compiler does for the literal.
  EXPECT_EQ(sprt.Alpha, 0.01);
  EXPECT_EQ(sprt.Beta, 0.1);
  // The default of Games depends on the mode: 100000 here against 100 for a tournament. A number
  // given with --games replaces it, as the 50 below shows.
  EXPECT_EQ(sprt.Games, 100000u) << "the most it plays";
  const TOptions sprtDefaults = ParseCommandLine({"--sprt", "0", "5", "a.bot", "b.bot", "--games", "50"});
  EXPECT_EQ(sprtDefaults.Alpha, 0.05);
  EXPECT_EQ(sprtDefaults.Beta, 0.05);
  EXPECT_EQ(sprtDefaults.Games, 50u);

  // Limits worded "between" leave out their ends, so --alpha 0.5 and --time 0 are refused. The
  // form counts as well: 1e3 would be 1000, well inside the range, yet an exponent is not taken.
  // Since every ordered comparison with nan is false, a check that only asks whether a value is
  // too low or too high would let it through. Seven games lie within 2..1000000000 but make three
  // pairs with one game left over, hence a message of their own.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--versus", "a.bot"}, "--versus: needs 2 values"},
      {{"--versus", "a", "b", "c"}, "--versus: takes two bots, found 3"},
      {{"--versus", "a", "b", "--bot", "c"}, "--versus names both bots: --bot cannot be added"},
      {{"--tournament", "a.bot"}, "--tournament: needs 2 values"},
      {{"--tournament", "a", "b", "--games", "7"}, "--games: 7 is odd: every seed is played twice, with the sides swapped"},
      {{"--tournament", "a", "b", "--games", "0"}, "--games: '0' is not a number in 2..1000000000"},
      {{"--tournament", "a", "b", "--ticks", "0"}, "--ticks: '0' is not a number in 1..1000000000"},
      {{"--tournament", "a", "b", "--jobs", "x"}, "--jobs: 'x' is not a number in 1..1024"},
      {{"--tournament", "a", "b", "--record", "r"}, "--record cannot be combined with --tournament"},
      {{"--sprt", "0", "5", "a", "b", "--bot", "r"}, "--bot cannot be combined with --sprt"},
      {{"--tournament", "a", "b", "--alpha", "0.1"}, "--alpha cannot be combined with --tournament"},
      {{"--tournament", "a", "b", "--sprt", "0", "5", "a", "b"}, "--sprt cannot be combined with --tournament"},
      {{"--tournament", "a", "b", "--time", "0"}, "--time: '0' is not a number between 0 and 1000000000"},
      {{"--tournament", "a", "b", "--time", "1e3"}, "--time: '1e3' is not a number between 0 and 1000000000"},
      {{"--sprt", "0", "5", "a"}, "--sprt: needs 4 values"},
      {{"--sprt", "0", "5", "a", "b", "c"}, "--sprt: takes ELO0 ELO1 and two bots, found 5 values"},
      {{"--sprt", "5", "0", "a", "b"},
       "--sprt: ELO0 5 is not below ELO1 0 (the test asks whether A is ELO1 stronger or only ELO0)"},
      {{"--sprt", "x", "0", "a", "b"}, "--sprt: ELO0: 'x' is not a number in -2000..2000"},
      {{"--sprt", "0", "nan", "a", "b"}, "--sprt: ELO1: 'nan' is not a number in -2000..2000"},
      {{"--sprt", "0", "5", "a", "b", "--alpha", "0.5"}, "--alpha: '0.5' is not a number between 0 and 0.5"},
      {{"--sprt", "0", "5", "a", "b", "--beta", "-0.1"}, "--beta: '-0.1' is not a number between 0 and 0.5"},
      {{"--games", "10"}, "--games needs --tournament"},
      {{"--csv=t.csv"}, "--csv needs --tournament"},
      {{"--alpha", "0.1"}, "--alpha needs --sprt"},
      {{"--table"}, "--table: needs a value"},
  };
  for (const auto &[args, error] : refused) {
    SCOPED_TRACE(args.front());
    try {
      ParseCommandLine(args);
      ADD_FAILURE() << "accepted";
    } catch (const ECommandLineError &e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
}

// Options that cannot go together are refused, naming both: two things to do
// at once, or an option of another mode than the one chosen; nothing is left
// undone without a word.
TEST(CommandLine, OptionsThatCannotGoTogetherAreRefusedNamingBoth) {
  // The order of the names in a message does not simply follow the command line: --record is named
  // first both when it stands before --replay and when it stands after --dot. An option whose mode
  // is absent gets "needs" instead, as --list alone or --jobs beside --versus. Giving an option
  // twice is refused for flags too, and across both spellings, as in --seed 1 --seed=2.
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"--table", "x.csv", "--tournament", "a", "b", "--csv", "out.csv"}, "--tournament cannot be combined with --table"},
      {{"--check", "x.bot", "--tournament", "a", "b"}, "--tournament cannot be combined with --check"},
      {{"--tournament", "a", "b", "--dot"}, "--dot cannot be combined with --tournament"},
      {{"--dot", "--record", "a"}, "--record cannot be combined with --dot"},
      {{"--dot", "--versus", "a", "b"}, "--versus cannot be combined with --dot"},
      {{"--bot-text", "--bot", "a.bot"}, "--bot cannot be combined with --bot-text"},
      {{"--table", "a.csv", "--jobs", "2"}, "--jobs cannot be combined with --table"},
      {{"--check", "a.bot", "--seed", "3"}, "--seed cannot be combined with --check"},
      {{"--simplify", "a.bot", "--check", "b.bot"}, "--check cannot be combined with --simplify"},
      {{"--simplify", "a.bot", "--games", "2"}, "--games cannot be combined with --simplify"},
      {{"--headless", "g", "--replay", "h"}, "--replay cannot be combined with --headless"},
      {{"--headless", "g", "--record", "r"}, "--record cannot be combined with --headless"},
      {{"--replay", "g", "--list"}, "--list cannot be combined with --replay"},
      {{"--list"}, "--list needs --tournament"},
      {{"--jobs", "2", "--versus", "a", "b"}, "--jobs needs --tournament"},
      {{"--bot", "a.bot", "--bot", "b.bot"}, "--bot: given twice"},
      {{"--seed", "1", "--seed=2"}, "--seed: given twice"},
      {{"--automata", "--automata"}, "--automata: given twice"},
      {{"--help=x"}, "--help: takes no value"},
  };
  for (const auto &[args, error] : refused) {
    SCOPED_TRACE(args.front() + " ... " + args.back());
    try {
      ParseCommandLine(args);
      ADD_FAILURE() << "accepted";
    } catch (const ECommandLineError &e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
  // What goes together still does.
  EXPECT_EQ(ParseCommandLine({"--dot", "--bot", "a.bot"}).Bot, "a.bot");
  EXPECT_EQ(ParseCommandLine({"--replay", "g", "--at", "3", "--automata", "--stats"}).At, "3");
  // --versus may stand beside --headless, although adding --ticks to that pair is refused in the
  // table of bad command lines.
  EXPECT_EQ(ParseCommandLine({"--headless", "g", "--trace", "t.csv", "--versus", "a", "b"}).Trace, "t.csv");
}

TEST(CommandLine, TheHelpNamesEveryOptionAndEveryWatchingKey) {
  const std::string help = UsageText();
  // The space after --bot matters: without it, --bot-text alone would satisfy the search and a
  // help that lost --bot would pass.
  for (const char *option : {"--seed", "--record", "--replay", "--at", "--headless", "--trace", "--bot ", "--versus",
                             "--bot-text", "--check", "--dot", "--automata", "--stats", "--tournament", "--games",
                             "--ticks", "--jobs", "--csv", "--list", "--table", "--help", "--version", "--sprt",
                             "--alpha", "--beta", "--time"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // The one-letter keys are searched with a space on each side, since a bare capital could be
  // found inside some other word of the help.
  for (const char *key : {"F2", "F3", "F4", "F5", " P ", " N ", " B ", " G ", "Escape"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
  // The options the help names without a value are taken as it says.
  for (const char *option : {"--seed=1", "--stats", "--automata", "--dot", "--bot-text", "--version", "--help"})
    EXPECT_NO_THROW(ParseCommandLine({option})) << option;
}

// The help names every word a bot file may bind an input to and its events,
// from the same table the reader reads by, in lines of at most 80 columns.
TEST(CommandLine, TheHelpNamesTheBotFilesWords) {
  const std::string help = UsageText();
  const size_t at = help.find("A bot file's inputs: ");
  // Must stop the test, not just record a failure: substr throws std::out_of_range when it starts
  // at npos.
  ASSERT_NE(at, std::string::npos) << help;
  // Cuts out the part from the heading up to the reference that closes it, searched from the
  // heading on so that an earlier mention does not count. If the reference is not found, the count
  // is still huge and substr gives the rest of the help.
  const std::string words = help.substr(at, help.find("(docs/bots.md).", at) - at);
  std::string flat = words;
  // A phrase of several words, such as the one for After, may be broken over two lines; one space
  // for each newline lets it match. The copy is changed and the original kept, because the line
  // lengths are measured on that one.
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  // The comma or semicolon is part of what is searched: it marks where the word ends, so a longer
  // word with the same beginning does not pass for it.
  for (const char *word : {"Unhurt,", "EnemyInSight,", "EnemyNear,", "Reloaded,", "Turning,", "Blocked,", "true,",
                           "false,", "EnemyLeft,", "EnemyRight,", "ClearShot,", "After N (N 1..1000000);",
                           "its events: e0 to e9 and e1024"})
    EXPECT_NE(flat.find(word), std::string::npos) << word << " in: " << flat;
  std::istringstream lines(words);
  // getline drops the newline, so a line of exactly 80 characters passes and one of 81 fails.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}
