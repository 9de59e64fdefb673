// A whole headless game against a log.txt that cannot be written, from the
// start or from the middle of the run on: the game must play exactly as with
// a good file, the window must keep every message, the failure and the
// recovery must each be reported once, and the file must hold whole lines
// only. (Single WriteLog calls against a broken file are covered with
// WriteLog's own tests.)
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "aggressive_script.h"
#include "game/game.h"
#include "game_fixture.h"
#include "log/cp1251.h"
#include "log/memo.h"
#include "log/writelog.h"
#include "replay/headless.h"

namespace {

namespace fs = std::filesystem;

const std::string Earlier = "earlier run\r\n";
const std::string Stamp = "12:00:00 - ";

void WriteFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The reports of WriteLog itself, as opposed to the game's messages.
bool IsReport(const std::string &text) { return text.starts_with("cannot write ") || text.starts_with("writing "); }

// Keeps every line the window is given (the window itself keeps only the last
// 129) and calls BeforeMessage(k) as the k-th game message (from 0) arrives,
// which is before WriteLog touches the file for it.
class TFaultMemo : public TStringMemo {
 public:
  void AddLine(const std::string &utf8) override {
    const std::string text = utf8.substr(Stamp.size());
    if (!IsReport(text) && BeforeMessage) BeforeMessage(messages_);
    if (!IsReport(text)) ++messages_;
    All.push_back(text);
    TStringMemo::AddLine(utf8);
  }
  std::vector<std::string> All;
  std::function<void(size_t)> BeforeMessage;

 private:
  size_t messages_ = 0;
};

struct TRun {
  std::string Trace, Log, Err;
  std::vector<std::string> Memo;  // every line shown, without the time
  THeadlessResult Result;
};

// The file bytes of a list of messages.
std::string FileBytes(const std::vector<std::string> &messages, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < messages.size(); ++i) out += ToCp1251(messages[i]) + "\r\n";
  return out;
}

class LogFaults : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    script_ = AggressiveScript(7, 3000);
    // The game with a good log.txt.
    WriteFile("log.txt", Earlier);
    good_ = Play({});
    fs::remove("log.txt");
    ASSERT_EQ(good_.Result.Errors, 0);
    ASSERT_EQ(good_.Err, "");
    ASSERT_FALSE(good_.Trace.empty());
    ASSERT_GT(good_.Memo.size(), 600u) << "too quiet a game to break its log in the middle";
    ASSERT_EQ(good_.Log, Earlier + FileBytes(good_.Memo, 0, good_.Memo.size()));
  }

  TRun Play(std::function<void(size_t)> beforeMessage) {
    ResetGame();
    SetLogClock([] { return std::string("12:00:00"); });
    TFaultMemo memo;
    memo.BeforeMessage = std::move(beforeMessage);
    SetLogMemo(&memo);
    TRun run;
    testing::internal::CaptureStderr();
    run.Result = RunHeadless(script_, "trace.csv");
    run.Err = testing::internal::GetCapturedStderr();
    SetLogMemo(nullptr);
    run.Memo = memo.All;
    run.Trace = ReadFile("trace.csv");
    fs::remove("trace.csv");
    if (fs::is_regular_file("log.txt")) run.Log = ReadFile("log.txt");
    return run;
  }

  std::string LogPath() const { return (fs::current_path() / "log.txt").string(); }

  // The game played as with a good file; the window shows every message,
  // with the failure reported right after message failAt (if any) and the
  // recovery right after message mendAt (if any), each once, on stderr too.
  void ExpectPlayedThrough(const TRun &run, size_t failAt, const std::string &reason, size_t mendAt = SIZE_MAX) {
    EXPECT_EQ(run.Result.Errors, 0);
    EXPECT_EQ(run.Result.Ticks, good_.Result.Ticks);
    EXPECT_TRUE(run.Trace == good_.Trace) << "the game played differently";
    std::vector<std::string> messages, reports;
    std::vector<size_t> reportAfter;  // the number of messages before each report
    for (const auto &line : run.Memo) {
      if (IsReport(line)) {
        reports.push_back(line);
        reportAfter.push_back(messages.size());
      } else {
        messages.push_back(line);
      }
    }
    EXPECT_TRUE(messages == good_.Memo) << "the window lost or changed messages";
    const size_t expected = (failAt != SIZE_MAX) + (mendAt != SIZE_MAX);
    ASSERT_EQ(reports.size(), expected) << testing::PrintToString(reports);
    std::vector<std::string> errLines;
    std::istringstream err(run.Err);
    for (std::string l; std::getline(err, l);) errLines.push_back(l);
    ASSERT_EQ(errLines.size(), expected) << run.Err;
    if (failAt != SIZE_MAX) {
      EXPECT_EQ(reportAfter[0], failAt + 1);
      EXPECT_EQ(reports[0], "cannot write " + LogPath() + ": " + reason +
                                "; messages are kept in the log window only until it works again");
      EXPECT_EQ(errLines[0], "skirmo: " + reports[0]);
    }
    if (mendAt != SIZE_MAX) {
      EXPECT_EQ(reportAfter[1], mendAt + 1);
      EXPECT_EQ(reports[1], "writing " + LogPath() + " works again");
      EXPECT_EQ(errLines[1], "skirmo: " + reports[1]);
    }
  }

  TScript script_;
  TRun good_;
};

TEST_F(LogFaults, MissingFileIsCreatedAndNothingIsReported) {
  const TRun run = Play({});
  ExpectPlayedThrough(run, SIZE_MAX, "");
  EXPECT_EQ(run.Log, FileBytes(good_.Memo, 0, good_.Memo.size()));
}

TEST_F(LogFaults, UnwritableFromTheStart) {
  const struct {
    const char *Name;
    std::function<void()> Break;
    const char *Reason;
  } cases[] = {
      {"a directory named log.txt", [] { fs::create_directory("log.txt"); }, "Is a directory"},
      {"a full disk", [] { fs::create_symlink("/dev/full", "log.txt"); }, "No space left on device"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    c.Break();
    ExpectPlayedThrough(Play({}), 0, c.Reason);
    fs::remove_all("log.txt");
  }
}

TEST_F(LogFaults, NoPermissionLeavesTheFileAsItWas) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not apply";
  WriteFile("log.txt", Earlier);
  fs::permissions("log.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectPlayedThrough(Play({}), 0, "Permission denied");
  EXPECT_EQ(ReadFile("log.txt"), Earlier);
}

// The disk fills up while the game runs (log.txt becomes a link to /dev/full
// before message 200) and has room again from message 400 on.
TEST_F(LogFaults, DiskFullInTheMiddleOfTheRunAndFreedAgain) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  constexpr size_t FillAt = 200, FreeAt = 400;
  WriteFile("log.txt", Earlier);
  const TRun run = Play([](size_t k) {
    if (k == FillAt) {
      fs::rename("log.txt", "log.kept");
      fs::create_symlink("/dev/full", "log.txt");
    } else if (k == FreeAt) {
      fs::remove("log.txt");
      fs::rename("log.kept", "log.txt");
    }
  });
  ExpectPlayedThrough(run, FillAt, "No space left on device", FreeAt);
  EXPECT_EQ(run.Log, Earlier + FileBytes(good_.Memo, 0, FillAt) + FileBytes(good_.Memo, FreeAt, SIZE_MAX));
}

// The same with a disk that has a few bytes left: each message of the full
// stretch is written in part, and the part must be taken back. The file size
// limit stands for the disk; it binds every file of the process, so this runs
// in a child without a trace and reports what it saw through a pipe.
TEST_F(LogFaults, LinesCutShortByAFillingDiskAreTakenBack) {
  constexpr size_t FillAt = 200, FreeAt = 400;
  WriteFile("log.txt", Earlier);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    close(fds[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    ResetGame();
    SetLogClock([] { return std::string("12:00:00"); });
    TFaultMemo memo;
    bool limited = false;
    memo.BeforeMessage = [&](size_t k) {
      if (k == FillAt) {
        rlimit low = saved;
        low.rlim_cur = static_cast<rlim_t>(fs::file_size("log.txt") + 5);
        limited = setrlimit(RLIMIT_FSIZE, &low) == 0;
      } else if (k == FreeAt) {
        setrlimit(RLIMIT_FSIZE, &saved);
      }
    };
    SetLogMemo(&memo);
    // stderr goes into the pipe too: a pipe knows no file size limit.
    dup2(fds[1], 2);
    const THeadlessResult r = RunHeadless(script_, "");
    SetLogMemo(nullptr);
    std::string out = "limited " + std::to_string(limited) + "\nerrors " + std::to_string(r.Errors) + "\n";
    for (const auto &line : memo.All) out += "memo " + line + "\n";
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

  TRun run;
  run.Trace = good_.Trace;  // not written: the limit would bind the trace as well
  run.Result.Ticks = good_.Result.Ticks;
  std::istringstream in(got);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("skirmo: "))
      run.Err += line + "\n";
    else if (line.starts_with("memo "))
      run.Memo.push_back(line.substr(5));
    else if (line.starts_with("errors "))
      run.Result.Errors = std::stoi(line.substr(7));
    else
      ASSERT_EQ(line, "limited 1") << "the file size limit could not be set";
  }
  ExpectPlayedThrough(run, FillAt, "File too large", FreeAt);
  EXPECT_EQ(ReadFile("log.txt"), Earlier + FileBytes(good_.Memo, 0, FillAt) + FileBytes(good_.Memo, FreeAt, SIZE_MAX));
}

}  // namespace
