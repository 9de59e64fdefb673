#include <gtest/gtest.h>

#include "app/cmdline.h"

TEST(CommandLine, NoArgumentsIsThePlainGame) {
  const TOptions o = ParseCommandLine({});
  EXPECT_FALSE(o.Seed);
  EXPECT_TRUE(o.Record.empty() && o.Replay.empty() && o.Headless.empty() && o.Trace.empty());
  EXPECT_FALSE(o.Help || o.Version || o.Stats || o.Automata || o.Dot);
}

TEST(CommandLine, OptionsWithSeparateAndJoinedValues) {
  const TOptions a = ParseCommandLine({"--seed", "4294967295", "--record=out.txt"});
  EXPECT_EQ(a.Seed, 4294967295u);
  EXPECT_EQ(a.Record, "out.txt");
  const TOptions b = ParseCommandLine({"--headless", "g.txt", "--trace=t.csv", "--stats"});
  EXPECT_EQ(b.Headless, "g.txt");
  EXPECT_EQ(b.Trace, "t.csv");
  EXPECT_TRUE(b.Stats);
  EXPECT_EQ(ParseCommandLine({"--seed=0"}).Seed, 0u);
  EXPECT_EQ(ParseCommandLine({"--seed", "000000000042"}).Seed, 42u) << "leading zeros, as in scripts";
  const TOptions c = ParseCommandLine({"--automata", "--replay", "g.txt", "--stats"});
  EXPECT_TRUE(c.Automata && c.Stats);
  EXPECT_EQ(c.Replay, "g.txt");
  EXPECT_EQ(ParseCommandLine({"--replay", "g.txt", "--at", "0"}).At, 0u);
  EXPECT_EQ(ParseCommandLine({"--replay=g.txt", "--at=10000000000"}).At, 10000000000u);
  EXPECT_FALSE(ParseCommandLine({"--replay", "g.txt"}).At);
  // --dot prints and exits, like --version: the rest is not looked at.
  EXPECT_TRUE(ParseCommandLine({"--dot", "--record", "a", "--replay", "b"}).Dot);
}

TEST(CommandLine, BadCommandLinesSayWhat) {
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
      {{"--record", "a", "--replay", "b"}, "--record, --replay and --headless cannot be combined"},
      {{"--trace", "t.csv"}, "--trace needs --headless"},
      {{"--seed", "1", "--headless", "g"}, "--seed cannot be combined with a script: the script holds the seed"},
      {{"--seed", "1", "--replay", "g"}, "--seed cannot be combined with a script: the script holds the seed"},
      {{"--replay", "g", "--seed=1"}, "--seed cannot be combined with a script: the script holds the seed"},
      {{"--at", "5"}, "--at needs --replay"},
      {{"--headless", "g", "--at", "5"}, "--at needs --replay"},
      {{"--replay", "g", "--at", "-1"}, "--at: '-1' is not a tick number in 0..10000000000"},
      {{"--replay", "g", "--at", "10000000001"}, "--at: '10000000001' is not a tick number in 0..10000000000"},
      {{"--replay", "g", "--at"}, "--at: needs a value"},
  };
  for (const auto &[args, error] : cases) {
    SCOPED_TRACE(args.front());
    try {
      ParseCommandLine(args);
      ADD_FAILURE() << "accepted";
    } catch (const ECommandLineError &e) {
      EXPECT_EQ(std::string(e.what()), error);
    }
  }
}
