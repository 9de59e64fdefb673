// The real program's exit status and messages when its files fail: a headless
// run whose log.txt or trace could not be written fails, and a --record FILE
// that could not be written is refused before the game starts; so are a seed
// given with a script, and --at beyond the end of the replay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "replay/script.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

struct TRun {
  int Status = -1;
  std::string Err;
};

class ExitStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skirmo-exit-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
    // A short game with many messages.
    std::ofstream(dir_ / "game.txt") << FormatScript(AggressiveScript(7, 3000));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs skirmo with the arguments in the folder run/, without any display.
  TRun Skirmo(const std::string &args) {
    const std::string command = "cd '" + (dir_ / "run").string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                "-u QT_QPA_PLATFORM " SKIRMO_EXE " " + args + " 2>'" + (dir_ / "err.txt").string() +
                                "' </dev/null";
    const int status = std::system(command.c_str());
    TRun run;
    if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    run.Err = ReadFile(dir_ / "err.txt");
    return run;
  }

  // The names in run/.
  std::vector<std::string> RunFolder() const {
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(dir_ / "run")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;

 private:
  static inline int counter_ = 0;
};

TEST_F(ExitStatus, HeadlessRunWithAGoodLogSucceeds) {
  const TRun run = Skirmo("--headless ../game.txt --trace t.csv");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_GT(ReadFile(dir_ / "run" / "log.txt").size(), 1000u);
}

// The game runs to its end and the failure is reported once, as it happens;
// the status says the output is not whole.
TEST_F(ExitStatus, HeadlessRunWhoseLogFailsExits1) {
  const std::string logPath = (fs::canonical(dir_ / "run") / "log.txt").string();
  struct TCase {
    const char *Name;
    std::function<void()> Break;
    std::string Reason;
  };
  const TCase cases[] = {
      {"a folder named log.txt", [&] { fs::create_directory(logPath); }, "Is a directory"},
      {"a full disk", [&] { fs::create_symlink("/dev/full", logPath); }, "No space left on device"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(logPath);
    fs::remove(dir_ / "run" / "t.csv");
    c.Break();
    const TRun run = Skirmo("--headless ../game.txt --trace t.csv");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "skirmo: cannot write " + logPath + ": " + c.Reason +
                           "; the run goes on, and the messages that miss the file are lost (the exit status will be 1)\n");
    // The game ran to its end: the trace has its last tick.
    EXPECT_NE(ReadFile(dir_ / "run" / "t.csv").find("\n3000,"), std::string::npos);
  }
  fs::remove_all(logPath);
}

TEST_F(ExitStatus, HeadlessRunWhoseTraceFailsExits1) {
  const TRun run = Skirmo("--headless ../game.txt --trace /dev/full");
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err, "skirmo: /dev/full: cannot write: No space left on device\n");
  EXPECT_GT(ReadFile(dir_ / "run" / "log.txt").size(), 1000u) << "log.txt is written all the same";
}

// Refused with status 2 before any window is tried (there is no display:
// without the check the program would fail for that, with status 1), and
// nothing is written: no log.txt, no temporary file.
TEST_F(ExitStatus, RecordFileThatCannotBeWrittenIsRefusedAtOnce) {
  std::ofstream(dir_ / "run" / "plain") << "a file, not a folder\n";
  fs::create_directory(dir_ / "run" / "folder");
  const std::pair<std::string, std::string> cases[] = {
      {"/nonexistent/dir/f.txt", "No such file or directory"},
      {"missing/f.txt", "No such file or directory"},
      {"plain/f.txt", "Not a directory"},
      {"folder", "Is a directory"},
      {"folder/", "Is a directory"},
  };
  const auto before = RunFolder();
  for (const auto &[path, reason] : cases) {
    SCOPED_TRACE(path);
    const TRun run = Skirmo("--seed 7 --record " + path);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "skirmo: --record " + path + ": " + reason + "\n");
    EXPECT_EQ(RunFolder(), before);
    EXPECT_TRUE(fs::is_empty(dir_ / "run" / "folder"));
  }
}

// The script holds the seed: another one is refused with status 2 whether the
// script is played in the windows or without them, before anything is run or
// written.
TEST_F(ExitStatus, ASeedWithAScriptIsRefused) {
  for (const std::string mode : {"--replay", "--headless"}) {
    SCOPED_TRACE(mode);
    const TRun run = Skirmo("--seed 3 " + mode + " ../game.txt");
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Err, "skirmo: --seed cannot be combined with a script: the script holds the seed\n");
    EXPECT_TRUE(RunFolder().empty()) << "no log.txt";
  }
}

// --at T opens the replay right after tick T: its last tick is T = the tick
// count (the check passes, and the missing display ends the program); one
// more is refused with status 2, naming the replay's tick count.
TEST_F(ExitStatus, AtTheReplaysLastTickPassesAndOneMoreIsRefused) {
  const TRun last = Skirmo("--replay ../game.txt --at 3000");
  EXPECT_EQ(last.Status, 1);
  EXPECT_TRUE(last.Err.starts_with("skirmo: cannot open a display: ")) << last.Err;

  const TRun beyond = Skirmo("--replay ../game.txt --at 3001");
  EXPECT_EQ(beyond.Status, 2);
  EXPECT_EQ(beyond.Err,
            "skirmo: --at: '3001' is not a tick of ../game.txt, which has 3000 ticks (0 opens it at its start, 3000 "
            "at its last tick)\n");
  EXPECT_TRUE(RunFolder().empty()) << "no log.txt";
}

TEST_F(ExitStatus, RecordFileThatCanBeWrittenPassesTheCheck) {
  // The check passes and leaves nothing behind; then the missing display ends
  // the program as it would without --record.
  const TRun run = Skirmo("--seed 7 --record f.txt");
  EXPECT_EQ(run.Status, 1);
  EXPECT_TRUE(run.Err.starts_with("skirmo: cannot open a display: ")) << run.Err;
  EXPECT_FALSE(fs::exists(dir_ / "run" / "log.txt"));
  for (const auto &name : RunFolder()) EXPECT_EQ(name.find(".skirmo-check"), std::string::npos) << name;
}

TEST_F(ExitStatus, AGameThatNeverStartedLeavesAnEarlierRecordingAsItWas) {
  std::ofstream(dir_ / "run" / "rec.txt") << "seed 1\n50 U\n";
  const TRun run = Skirmo("--seed 3 --record rec.txt");
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("cannot open a display"), std::string::npos) << run.Err;
  EXPECT_EQ(ReadFile(dir_ / "run" / "rec.txt"), "seed 1\n50 U\n");
  EXPECT_EQ(RunFolder(), (std::vector<std::string>{"rec.txt"})) << "no log.txt, no temporary file";
}

}  // namespace
