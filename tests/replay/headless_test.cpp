#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ranges>
#include <sstream>

#include "base/canvas.h"
#include "null_canvas.h"
#include "game/frame.h"
#include "game/start.h"
#include "game_fixture.h"
#include "game_state.h"
#include "objects/gameobject.h"
#include "replay/headless.h"
#include "replay/history.h"
#include "replay/recorder.h"
#include "replay/trace.h"
#include "world/arena.h"
#include "world/keys.h"

namespace {

// A busy game: turning, stepping and firing, with idle stretches in which the
// bot looks around and attacks.
TScript BusyScript(uint32_t seed) {
  TScript s;
  s.Seed = seed;
  const unsigned pattern[] = {KeyUp | KeyFire, KeyLeft | KeyFire, 0, KeyRight | KeyUp, KeyFire, 0};
  for (int i = 0; i < 60; ++i) s.Runs.push_back({static_cast<uint64_t>(5 + i % 17), pattern[i % 6]});
  return s;
}

std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Runs the script headless with a log file and a trace of its own; returns
// the trace's bytes.
std::string RunWithTrace(const TScript &script, TLogSink *log, const std::string &tracePath) {
  TTraceWriter trace(tracePath);
  const THeadlessResult result = RunHeadless(script, log, &trace);
  EXPECT_EQ(result.Ticks, script.TickCount());
  EXPECT_EQ(result.Errors, 0);
  EXPECT_EQ(trace.Close(), "");
  return ReadFile(tracePath);
}

}  // namespace

class Headless : public TGameTest {};

TEST_F(Headless, SameScriptGivesTheSameTraceAndLog) {
  const TScript script = BusyScript(2024);
  std::string traces[2], logs[2];
  for (int i = 0; i < 2; ++i) {
    TLogFile log("log-" + std::to_string(i) + ".txt");
    traces[i] = RunWithTrace(script, &log, "trace-" + std::to_string(i) + ".csv");
    logs[i] = ReadFile("log-" + std::to_string(i) + ".txt");
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_GT(logs[0].size(), 1000u);  // the game really happened
}

TEST_F(Headless, RecordedGameReplaysToTheSameLogBytes) {
  // Play with keys held tick by tick, as the window does (it hands the game
  // the bits of the keys held), keeping the keys of every tick in the game's
  // history, which is its recording.
  const TScript script = BusyScript(77);
  TGameHistory history(script.Seed);
  StartGame(game, script.Seed);
  TNullCanvas canvas;
  for (const auto &run : script.Runs)
    for (uint64_t i = 0; i < run.Count; ++i) {
      history.Record(run.Keys);
      PlayTick(game, run.Keys, sinks_);
      DrawScene(game, canvas, ClientWidth, ClientHeight);
    }
  game.FreeAllObjects();
  ASSERT_EQ(SaveOrFallback("game.txt", FormatScript(history.Script())), "");
  const std::string played = LogBytes();
  ASSERT_FALSE(played.empty());
  TLogFile replayed("replayed.txt");
  const THeadlessResult r = RunHeadless(LoadScript("game.txt"), &replayed);
  EXPECT_EQ(r.Ticks, script.TickCount());
  EXPECT_EQ(r.Errors, 0);
  EXPECT_EQ(ReadFile("replayed.txt"), played);
}

TEST_F(Headless, TraceRowsPerTickInSlotOrder) {
  TScript script;
  script.Seed = 5;
  script.Runs = {{9, KeyFire}, {1, 0}};
  const auto rows = Lines(RunWithTrace(script, nullptr, "t.csv"));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], "tick,slot,class,name,x,y,direction,lives,reload,turn,monster,attack");
  EXPECT_EQ(rows[1].rfind("0,0,human,Игрок-человек,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2].rfind("0,1,cpu,Бот0,", 0), 0u) << rows[2];
  // Tick 9 fires the first missile (number 1), appended in slot 2; missiles
  // leave lives, reload, turn, monster and attack empty.
  bool missile = false;
  for (const auto &row : rows)
    if (row.rfind("9,2,missile,Снаряд1,", 0) == 0) {
      missile = true;
      EXPECT_EQ(row.substr(row.size() - 5), ",,,,,");
    }
  EXPECT_TRUE(missile);
  // x and y read back to the stored doubles.
  std::istringstream fields(rows[1]);
  std::string f[12];
  for (auto &x : f) std::getline(fields, x, ',');
  EXPECT_EQ(f[4], std::to_string(static_cast<int>(std::stod(f[4]))));  // placed on whole pixels
  EXPECT_EQ(f[7], "4");
  EXPECT_EQ(f[8], "0");
}

// A position that takes all 17 significant digits comes back from the trace
// as the very same double; so do the positions of a busy game, missiles in
// flight among them.
TEST_F(Headless, TracePositionsReadBackBitForBit) {
  StartGame(game, 5);
  auto expectRoundTrip = [&](int slot) {
    const TGameObject *o = game.GameObjects[static_cast<size_t>(slot)];
    std::istringstream fields(TraceRow(game, 7, slot));
    std::string f[12];
    for (auto &x : f) std::getline(fields, x, ',');
    EXPECT_EQ(std::bit_cast<uint64_t>(std::strtod(f[4].c_str(), nullptr)), std::bit_cast<uint64_t>(o->X))
        << f[4] << " for " << o->X;
    EXPECT_EQ(std::bit_cast<uint64_t>(std::strtod(f[5].c_str(), nullptr)), std::bit_cast<uint64_t>(o->Y))
        << f[5] << " for " << o->Y;
  };
  game.GameObjects[0]->X = 0.1 + 0.2;  // 0.30000000000000004
  game.GameObjects[0]->Y = std::nextafter(200.7, 0.0);
  game.GameObjects[1]->X = 123.45678901234567;
  game.GameObjects[1]->Y = 1.0 / 3.0;
  expectRoundTrip(0);
  expectRoundTrip(1);

  int missiles = 0;
  for (const unsigned keys : BusyScript(5).Runs | std::views::transform(&TScriptRun::Keys)) {
    for (int i = 0; i < 5; ++i) {
      PlayTick(game, keys, sinks_);
      game.ForEachSlot([&](int slot, TGameObject *o) {
        missiles += o->AsPlayer() == nullptr;
        expectRoundTrip(slot);
      });
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(missiles, 50);
}

// Without a window, the game starts as the windowed one does (the same
// start), and start-up writes nothing.
TEST_F(Headless, StartsLikeTheWindowedGameAndWritesNothingAtStartUp) {
  TScript script;
  script.Seed = 99;
  const auto rows = Lines(RunWithTrace(script, &log_, "t.csv"));
  EXPECT_EQ(LogBytes(), "");
  EXPECT_TRUE(Messages().empty());
  StartGame(game, 99);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()), TraceRows(game, 0));
}

// The messages of a game, in memory.
class TMessages : public TLogSink {
 public:
  void WriteLog(const std::string &message) override { Text += message + "\n"; }
  std::string Text;
};

// A trace whose file stops taking bytes (a full disk, here a file size limit)
// does not stop the game: it plays to its end, the log is the game's as
// without a trace, the failure is told by Close, and the old trace is left as
// it was, with no temporary file beside it. The limit binds every file of the
// process, so the game runs in a child that reports through a pipe.
TEST_F(Headless, ATraceThatCannotBeWrittenLetsTheGamePlayToItsEnd) {
  const TScript script = BusyScript(31);
  TMessages plain;
  RunHeadless(script, &plain);
  ASSERT_GT(plain.Text.size(), 1000u);
  std::ofstream("t.csv") << "an older trace\n";

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit low{};
    getrlimit(RLIMIT_FSIZE, &low);
    low.rlim_cur = 16 * 1024;
    std::string out;
    if (setrlimit(RLIMIT_FSIZE, &low) != 0) {
      out = "no limit\n";
    } else {
      TMessages log;
      TTraceWriter trace("t.csv");
      const THeadlessResult result = RunHeadless(script, &log, &trace);
      const std::string first = trace.Close(), second = trace.Close();
      out = "ticks " + std::to_string(result.Ticks) + "\nerrors " + std::to_string(result.Errors) + "\nclose " + first +
            "\nagain " + second + "\n" + log.Text;
    }
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[65536];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  const std::string head = "ticks " + std::to_string(script.TickCount()) +
                           "\nerrors 0\nclose the trace was not saved to t.csv: cannot write: File too large\nagain \n";
  ASSERT_EQ(got.substr(0, head.size()), head);
  EXPECT_TRUE(got.substr(head.size()) == plain.Text) << "the game played otherwise";
  EXPECT_EQ(ReadFile("t.csv"), "an older trace\n");
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"t.csv"}) << "no temporary file left";
}
