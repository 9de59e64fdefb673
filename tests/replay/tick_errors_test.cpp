// An error that the game's rules raise on every tick from some tick on (the
// human player's reload count at its limit, about 2^31 idle ticks in) is told
// once and then counted, not once a tick; the ticks it ends stay the game's
// own (the objects after the failing one are not ticked in them), the same
// every time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "log/writelog.h"
#include "objects/humanplayer.h"
#include "replay/headless.h"
#include "replay/script.h"
#include "replay/trace.h"

namespace {

// A log that keeps its lines.
class TLines : public TLogSink {
 public:
  void WriteLog(const std::string &line) override { Text += line + "\n"; }
  std::string Text;
};

struct TNearTheEdge {
  std::string Errors, Log;
  THeadlessResult Result;
  int32_t BotReload = -1;  // at the end
};

// Ten idle ticks of seed 7, the human player's reload count `below` short of
// its limit when the game starts.
TNearTheEdge PlayNearTheEdge(int32_t below) {
  TScript script;
  script.Seed = 7;
  script.Runs.push_back({10, 0});
  TNearTheEdge out;
  std::ostringstream errors;
  TLines log;
  // The bot's reload count at the end, from the trace's last row of it (the
  // game and its objects are gone when the run returns).
  const std::filesystem::path trace =
      std::filesystem::temp_directory_path() / ("skirmo-tick-errors-" + std::to_string(getpid()) + ".csv");
  {
    TTraceWriter writer(trace.string());
    out.Result = RunHeadless(script, &log, &writer, {}, &errors, [&](TGame &game) {
      auto *human = dynamic_cast<THumanPlayer *>(game.GameObjectAt(0));
      ASSERT_TRUE(human && dynamic_cast<TCPUPlayer *>(game.GameObjectAt(1)));
      human->ReloadCount = std::numeric_limits<int32_t>::max() - below;
    });
    EXPECT_EQ(writer.Close(), "");
  }
  std::ifstream rows(trace);
  for (std::string row; std::getline(rows, row);) {
    std::vector<std::string> fields;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (fields.size() > 8 && fields[2] == "cpu") out.BotReload = std::stoi(fields[8]);
  }
  std::filesystem::remove(trace);
  out.Errors = errors.str();
  out.Log = log.Text;
  return out;
}

TEST(TickErrors, ACounterAtItsLimitIsToldOnceAndCounted) {
  // Ticks 1 to 3 raise the count to its limit; ticks 4 to 10 fail.
  const TNearTheEdge edge = PlayNearTheEdge(3);
  EXPECT_EQ(edge.Errors,
            "skirmo: tick 4: Integer overflow\n"
            "skirmo: Integer overflow (first at tick 4) ended 6 more ticks, the last at tick 10\n");
  EXPECT_EQ(edge.Result.Errors, 7u);
  EXPECT_EQ(edge.Result.Ticks, 10u);
  // The same game every time, to the byte.
  const TNearTheEdge again = PlayNearTheEdge(3);
  EXPECT_EQ(again.Log, edge.Log);
  EXPECT_EQ(again.Errors, edge.Errors);
  // One failing tick: said, nothing to count.
  const TNearTheEdge once = PlayNearTheEdge(9);
  EXPECT_EQ(once.Errors, "skirmo: tick 10: Integer overflow\n");
  EXPECT_EQ(once.Result.Errors, 1u);
  // None at all.
  const TNearTheEdge none = PlayNearTheEdge(10);
  EXPECT_EQ(none.Errors, "");
  EXPECT_EQ(none.Result.Errors, 0u);
}

TEST(TickErrors, TheObjectsAfterTheFailingOneRestInTheTicksItEnds) {
  // From the first failing tick on the bot (slot 1, after the human player)
  // is never ticked: what it wrote up to then is all the log holds of it.
  const TNearTheEdge failing = PlayNearTheEdge(0);  // every tick fails
  EXPECT_EQ(failing.Result.Errors, 10u);
  EXPECT_EQ(failing.Errors,
            "skirmo: tick 1: Integer overflow\n"
            "skirmo: Integer overflow (first at tick 1) ended 9 more ticks, the last at tick 10\n");
  EXPECT_EQ(failing.BotReload, 0) << "the bot was ticked after the error";
  const TNearTheEdge whole = PlayNearTheEdge(10);
  EXPECT_EQ(whole.BotReload, 10);
  // The start's lines are the same; a game whose ticks all play whole writes
  // at least as much.
  EXPECT_LE(failing.Log.size(), whole.Log.size());
  EXPECT_EQ(whole.Log.compare(0, failing.Log.size(), failing.Log), 0) << "the failing game wrote other lines";
}

TEST(TickErrors, EachTextIsToldOnceInTheOrderFirstSeen) {
  std::ostringstream out;
  TTickErrorReport report(out);
  report.Add({5, "Integer overflow"});
  report.Add({6, "Range check error"});
  report.Add({6, "Integer overflow"});
  report.Add({9, "Integer overflow"});
  EXPECT_EQ(out.str(), "skirmo: tick 5: Integer overflow\nskirmo: tick 6: Range check error\n");
  report.End();
  report.End();  // said once
  EXPECT_EQ(out.str(),
            "skirmo: tick 5: Integer overflow\nskirmo: tick 6: Range check error\n"
            "skirmo: Integer overflow (first at tick 5) ended 2 more ticks, the last at tick 9\n");
  EXPECT_EQ(report.Errors(), 4u);
  std::ostringstream one;
  TTickErrorReport single(one);
  single.Add({3, "Integer overflow"});
  single.Add({4, "Integer overflow"});
  single.End();
  EXPECT_EQ(one.str(),
            "skirmo: tick 3: Integer overflow\n"
            "skirmo: Integer overflow (first at tick 3) ended 1 more tick, the last at tick 4\n");
}

}  // namespace
