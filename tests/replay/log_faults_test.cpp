// A whole headless game against a log.txt that cannot be written, from the
// start or from the middle of the run on: the game must play exactly as with
// a good file, the window must keep every message, the failure and the
// recovery must each be reported once, the file must hold whole lines only,
// and it must say that it lacks messages. Written a message at a time, as the
// windows do, and in blocks, as a run without windows does. (Single messages
// against a broken file are covered with the log file's own tests.)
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
#include "game_fixture.h"
#include "log/cp1251.h"
#include "log/memo.h"
#include "log/writelog.h"
#include "replay/headless.h"
#include "replay/trace.h"
#include "unprivileged.h"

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
  bool Incomplete = false, Failing = false;  // the log file's, after the run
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

  // The game in its window's log: each message a memo line, then a line
  // of log.txt.
  TRun Play(std::function<void(size_t)> beforeMessage) {
    TFaultMemo memo;
    memo.BeforeMessage = std::move(beforeMessage);
    TLogFile file("log.txt");
    TRun run;
    {
      TGameLog log(&memo, &file, NoonClock);
      TTraceWriter trace("trace.csv");
      testing::internal::CaptureStderr();
      run.Result = RunHeadless(script_, &log, &trace);
      run.Err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(trace.Close(), "");
    }
    run.Incomplete = file.Incomplete();
    run.Failing = file.Failing();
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
                                "; the log window shows the messages (its last 129 lines) until it works again");
      EXPECT_EQ(errLines[0], "skirmo: " + reports[0]);
    }
    if (mendAt != SIZE_MAX) {
      EXPECT_EQ(reportAfter[1], mendAt + 1);
      EXPECT_EQ(reports[1], "writing " + LogPath() + " works again");
      EXPECT_EQ(errLines[1], "skirmo: " + reports[1]);
    }
    // The file lacks messages once one has missed it, also when writing works again.
    EXPECT_EQ(run.Incomplete, failAt != SIZE_MAX);
    EXPECT_EQ(run.Failing, failAt != SIZE_MAX && mendAt == SIZE_MAX);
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

// Root may write any file: as the user nobody.
TEST_F(LogFaults, NoPermissionLeavesTheFileAsItWas) {
  AsUnprivileged([this] {
    WriteFile("log.txt", Earlier);
    fs::permissions("log.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ExpectPlayedThrough(Play({}), 0, "Permission denied");
    EXPECT_EQ(ReadFile("log.txt"), Earlier);
  });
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
    TLogFile file("log.txt");
    TGameLog log(&memo, &file, NoonClock);
    // stderr goes into the pipe too: a pipe knows no file size limit.
    dup2(fds[1], 2);
    const THeadlessResult r = RunHeadless(script_, &log);
    std::string out = "limited " + std::to_string(limited) + "\nerrors " + std::to_string(r.Errors) + "\n" +
                      "incomplete " + std::to_string(file.Incomplete()) + "\nfailing " +
                      std::to_string(file.Failing()) + "\n";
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
    else if (line.starts_with("incomplete "))
      run.Incomplete = line == "incomplete 1";
    else if (line.starts_with("failing "))
      run.Failing = line == "failing 1";
    else
      ASSERT_EQ(line, "limited 1") << "the file size limit could not be set";
  }
  ExpectPlayedThrough(run, FillAt, "File too large", FreeAt);
  EXPECT_EQ(ReadFile("log.txt"), Earlier + FileBytes(good_.Memo, 0, FillAt) + FileBytes(good_.Memo, FreeAt, SIZE_MAX));
}

// Hands every message on to a sink and calls BeforeMessage(k) as the k-th
// message (from 0) arrives, before the sink has it.
class THookedSink : public TLogSink {
 public:
  explicit THookedSink(TLogSink &to) : to_(to) {}
  void WriteLog(const std::string &message) override {
    if (BeforeMessage) BeforeMessage(messages_);
    ++messages_;
    to_.WriteLog(message);
  }
  std::function<void(size_t)> BeforeMessage;

 private:
  TLogSink &to_;
  size_t messages_ = 0;
};

// A run without windows writes log.txt in blocks of 64 KiB and once more at
// the end. While the disk is full, the block written then is lost whole: the
// file keeps the blocks before and after it, whole lines only; the failure and
// the recovery are each reported once, and the file says that it lacks
// messages.
TEST_F(LogFaults, ABatchedBlockThatFailsIsLostWholeAndReportedOnce) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const TScript script = AggressiveScript(8, 20000);
  struct TBatchRun {
    std::string Trace, Log, Err;
    std::vector<std::string> Reports;
    bool Incomplete, Failing;
  };
  auto play = [&](bool batched, std::function<void(size_t)> beforeMessage) {
    WriteFile("log.txt", Earlier);
    TBatchRun run;
    {
      TLogFile file("log.txt", batched);
      file.Report = [&](const std::string &text) { run.Reports.push_back(text); };
      THookedSink sink(file);
      sink.BeforeMessage = std::move(beforeMessage);
      TTraceWriter trace("trace.csv");
      testing::internal::CaptureStderr();
      const THeadlessResult result = RunHeadless(script, &sink, &trace);
      file.Flush();
      run.Err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(result.Errors, 0);
      EXPECT_EQ(trace.Close(), "");
      run.Incomplete = file.Incomplete();
      run.Failing = file.Failing();
    }
    run.Trace = ReadFile("trace.csv");
    run.Log = ReadFile("log.txt");
    fs::remove("log.txt");
    return run;
  };

  const TBatchRun single = play(false, {});
  const TBatchRun good = play(true, {});
  EXPECT_EQ(good.Log, single.Log) << "blocks hold the bytes of single messages";
  EXPECT_TRUE(good.Reports.empty());
  EXPECT_FALSE(good.Incomplete);

  // The lines of the good game, and the blocks they are written in: a block
  // goes out as soon as it holds 64 KiB, inside the message that fills it.
  std::vector<std::string> lines;
  for (size_t pos = Earlier.size(); pos < single.Log.size();) {
    const size_t end = single.Log.find("\r\n", pos) + 2;
    lines.push_back(single.Log.substr(pos, end - pos));
    pos = end;
  }
  struct TBlock {
    std::string Bytes;
    size_t Last;  // the message whose writing sent it out
  };
  std::vector<TBlock> blocks(1);
  for (size_t k = 0; k < lines.size(); ++k) {
    blocks.back().Bytes += lines[k];
    blocks.back().Last = k;
    if (blocks.back().Bytes.size() >= 64 * 1024) blocks.emplace_back();
  }
  ASSERT_GE(blocks.size(), 4u) << "too quiet a game for blocks to fail in the middle";

  // The disk is full while the second block goes out.
  const size_t fillAt = blocks[0].Last + 1, freeAt = blocks[1].Last + 1;
  const TBatchRun run = play(true, [&](size_t k) {
    if (k == fillAt) {
      fs::rename("log.txt", "log.kept");
      fs::create_symlink("/dev/full", "log.txt");
    } else if (k == freeAt) {
      fs::remove("log.txt");
      fs::rename("log.kept", "log.txt");
    }
  });
  EXPECT_TRUE(run.Trace == single.Trace) << "the game played differently";
  std::string expected = Earlier;
  for (size_t b = 0; b < blocks.size(); ++b)
    if (b != 1) expected += blocks[b].Bytes;
  EXPECT_TRUE(run.Log == expected) << "the file lost other than the failed block, or kept part of it";
  EXPECT_EQ(run.Reports, (std::vector<std::string>{"cannot write " + LogPath() +
                                                       ": No space left on device; the messages that miss it are lost",
                                                   "writing " + LogPath() + " works again"}));
  EXPECT_EQ(run.Err, "") << "the reports go where the file's Report says";
  EXPECT_TRUE(run.Incomplete);
  EXPECT_FALSE(run.Failing);
}

}  // namespace
