// The real program where an audit found the tests thin: the clock behind
// --time (its fraction, and a value too small for the clock's grain that must
// still stop the run), two signals in a row (the first decides), and the last
// seed of the range (taken, and one past it refused).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Status = -1;
  std::string Out, Err;
  double Seconds = 0;
};

class AuditEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skirmo-audit-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "b.bot") << ReadFile(SKIRMO_DATA_DIR "/bots/turret.bot");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs skirmo in the folder; then, when given, the shell's commands with
  // $pid the program's (it is killed after 60 s whatever happens; the guard
  // that kills it holds none of the test's descriptors, so that nobody
  // waits for it).
  TRun Skirmo(const std::string &args, const std::string &then = "") {
    const std::string d = "'" + dir_.string() + "/";
    const std::string command = "cd " + d + "' && { env --default-signal=INT,HUP,TERM " SKIRMO_EXE " " + args + " >" + d + "out.txt' 2>" + d +
                                "err.txt' </dev/null & pid=$!; ( exec >/dev/null 2>&1 </dev/null; sleep 60; kill -KILL $pid ) & guard=$!; " +
                                then + " wait $pid; echo \"status $?\" >" + d + "status.txt'; kill $guard 2>/dev/null; }";
    const auto start = std::chrono::steady_clock::now();
    std::system(command.c_str());
    TRun run;
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string status = ReadFile(dir_ / "status.txt");
    if (status.starts_with("status ")) run.Status = std::stoi(status.substr(7));
    run.Out = ReadFile(dir_ / "out.txt");
    run.Err = ReadFile(dir_ / "err.txt");
    return run;
  }

  fs::path dir_;

 private:
  static inline int counter_ = 0;
};

// Waits until the run says how many games it plays: its signals are caught
// from then on (a signal while it is loaded ends it as any program).
const char *const Started = "n=0; until grep -q ' games of ' err.txt 2>/dev/null || [ $n -gt 400 ]; do sleep 0.05; "
                            "n=$((n + 1)); done; ";

// Games enough for hours: only the clock or a signal ends the run.
const std::string Endless = "--tournament builtin b.bot --games 100000000 --ticks 3000 --jobs 2";

TEST_F(AuditEdges, TheClockOfTimeKeepsItsFractionAndATinyValueStillStops) {
  // 0.6 s: not 0 (the fraction dropped), not 1 (rounded up).
  TRun run = Skirmo(Endless + " --time 0.6");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("The table is partial: stopped after --time 0.6 s after "), std::string::npos) << run.Out;
  EXPECT_GE(run.Seconds, 0.55);
  EXPECT_LT(run.Seconds, 30.0);
  // Below a microsecond, the clock's grain: it still runs out at once.
  run = Skirmo(Endless + " --time 0.0000001");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Out.find("The table is partial: stopped after --time 1e-07 s after "), std::string::npos) << run.Out;
  EXPECT_LT(run.Seconds, 30.0) << "the clock never ran out";
  // A whole number of seconds and a fraction: 1.3.
  run = Skirmo(Endless + " --time 1.3");
  EXPECT_NE(run.Out.find("stopped after --time 1.3 s after "), std::string::npos) << run.Out;
  EXPECT_GE(run.Seconds, 1.25);
}

TEST_F(AuditEdges, OfTwoSignalsInARowTheFirstDecides) {
  for (const auto &[first, second, status, words] :
       {std::tuple{"TERM", "INT", 143, "SIGTERM"}, std::tuple{"INT", "TERM", 130, "Ctrl+C (SIGINT)"},
        std::tuple{"HUP", "TERM", 129, "SIGHUP"}}) {
    SCOPED_TRACE(std::string(first) + " then " + second);
    // The second 50 ms after the first, while the run may still be ending
    // (sent closer, on a loaded machine each may wait for a thread of its
    // own and be handled in either order).
    // Half a second after the start, so that games have finished however
    // loaded the machine is, and the table says after how many. On a
    // loaded machine the shell's two kills may reach the run in an order
    // of their own: up to three tries, and one must show the first signal
    // deciding both the status and the words.
    TRun run;
    const std::string said = std::string("The table is partial: stopped by ") + words + " after ";
    for (int attempt = 0; attempt < 3; ++attempt) {
      run = Skirmo(Endless + " --csv t.csv",
                   std::string(Started) + "sleep 0.5; kill -" + first + " $pid; sleep 0.05; kill -" + second + " $pid;");
      if (run.Status == status && run.Out.find(said) != std::string::npos) break;
    }
    EXPECT_EQ(run.Status, status) << run.Err;
    EXPECT_NE(run.Out.find(said), std::string::npos) << run.Out;
  }
}

TEST_F(AuditEdges, TheLastSeedOfTheRangeIsPlayedAndOnePastItRefused) {
  // Two pairs from 4294967294: the seeds 4294967294 and 4294967295.
  TRun run = Skirmo("--tournament builtin b.bot --games 4 --ticks 10 --seed 4294967294 --jobs 1 --csv t.csv");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string csv = ReadFile(dir_ / "t.csv");
  EXPECT_NE(csv.find("\n3,4294967295,10,b.bot,builtin,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find(",0,10,"), std::string::npos) << "a seed wrapped to 0";
  // One more pair would need seed 2^32.
  for (const std::string &mode : {std::string("--tournament builtin b.bot"), std::string("--sprt 0 10 builtin b.bot")}) {
    run = Skirmo(mode + " --games 6 --ticks 10 --seed 4294967294 --jobs 1 --csv t2.csv");
    EXPECT_EQ(run.Status, 2) << mode;
    EXPECT_EQ(run.Err, "skirmo: --seed 4294967294: 3 seeds from it run past 4294967295\n") << mode;
    EXPECT_FALSE(fs::exists(dir_ / "t2.csv")) << mode;
  }
  // The last seed alone.
  run = Skirmo("--tournament builtin b.bot --games 2 --ticks 10 --seed 4294967295 --jobs 1 --csv t.csv");
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(ReadFile(dir_ / "t.csv").find("\n1,4294967295,10,b.bot,builtin,"), std::string::npos);
}

}  // namespace
