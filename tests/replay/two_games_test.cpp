// Two games in one process at the same time, each on a thread of its own
// (run alone with ctest -L soak): a game is one value with its own generator,
// registry, bots' memories and log, so each plays exactly as it does alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "aggressive_script.h"
#include "game_fixture.h"
#include "log/writelog.h"
#include "replay/headless.h"
#include "replay/trace.h"

namespace {

struct TPlayed {
  THeadlessResult Result;
  std::string Trace, Log, Failure;
};

// The game of the script as skirmo --headless plays it, its log and trace
// written to files named after tag.
TPlayed Play(const TScript &script, const std::string &tag) {
  TPlayed played;
  {
    TLogFile log(tag + "-log.txt", true);
    TTraceWriter trace(tag + "-trace.csv");
    played.Result = RunHeadless(script, &log, &trace);
    log.Flush();
    if (log.Incomplete()) played.Failure = tag + "-log.txt lacks messages";
    if (const std::string reason = trace.Close(); !reason.empty()) played.Failure = reason;
  }
  played.Trace = ReadFile(tag + "-trace.csv");
  played.Log = ReadFile(tag + "-log.txt");
  return played;
}

TEST(TwoGames, PlayedAtOnceOnTwoThreadsEachIsByteForByteTheGameAlone) {
  TTestFolder folder;
  constexpr uint64_t Ticks = 25000;
  const TScript scripts[2] = {AggressiveScript(101, Ticks), AggressiveScript(2026, Ticks)};

  TPlayed alone[2], together[2];
  for (int i = 0; i < 2; ++i) alone[i] = Play(scripts[i], "alone" + std::to_string(i));
  {
    std::thread first([&] { together[0] = Play(scripts[0], "together0"); });
    std::thread second([&] { together[1] = Play(scripts[1], "together1"); });
    first.join();
    second.join();
  }

  EXPECT_NE(alone[0].Log, alone[1].Log) << "two different games";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("game " + std::to_string(i));
    EXPECT_EQ(alone[i].Failure, "");
    EXPECT_EQ(together[i].Failure, "");
    EXPECT_EQ(alone[i].Result.Ticks, Ticks);
    EXPECT_EQ(alone[i].Result.Errors, 0);
    EXPECT_EQ(together[i].Result.Ticks, Ticks);
    EXPECT_EQ(together[i].Result.Errors, 0);
    EXPECT_GT(alone[i].Log.size(), 100000u) << "a busy game";
    // Compared as booleans: a difference of megabytes is no message to print.
    EXPECT_TRUE(together[i].Log == alone[i].Log) << "the log differs from the game's alone";
    EXPECT_TRUE(together[i].Trace == alone[i].Trace) << "the trace differs from the game's alone";
  }
}

}  // namespace
