#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>

#include "game_fixture.h"
#include "log/cp1251.h"
#include "log/writelog.h"

class LogBatch : public TGameTest {};

// A batched log file writes log.txt in blocks: the same bytes as one message
// at a time, all of them once the file object goes, and failures reported as
// usual.
TEST_F(LogBatch, SameBytesAsSingleMessagesAndEverythingAtTheEnd) {
  auto message = [](int i) { return "Игрок \"Игрок-человек\" был ранен " + std::to_string(i); };
  std::filesystem::create_directory("single");
  std::filesystem::current_path("single");
  for (int i = 0; i < 5000; ++i) game.WriteLog(message(i));
  const std::string single = LogBytes();
  std::filesystem::current_path("..");

  {
    TLogFile batch("log.txt", true);
    TGameLog log(&memo_, &batch, NoonClock);
    sinks_.Log = &log;
    for (int i = 0; i < 5000; ++i) game.WriteLog(message(i));
    const size_t before = LogBytes().size();
    EXPECT_GT(before, 0u);             // full blocks went out during the run
    EXPECT_LT(before, single.size());  // the rest waits for the end
    EXPECT_EQ(before % 2, 0u);
    EXPECT_EQ(LogBytes().substr(before - 2), "\r\n");  // blocks hold whole lines
    sinks_.Log = &log_;
  }
  EXPECT_EQ(LogBytes(), single);
  EXPECT_EQ(memo_.Lines().size(), 129u);
}

TEST_F(LogBatch, WhatIsGatheredIsWrittenWhenTheFileGoesByAnException) {
  try {
    TLogFile batch("log.txt", true);
    batch.WriteLog("before the error");
    throw std::runtime_error("a failed run");
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(LogBytes(), "before the error\r\n");
  game.WriteLog("after it, at once");
  EXPECT_EQ(LogBytes(), "before the error\r\nafter it, at once\r\n");
}

TEST_F(LogBatch, FlushWritesWhatIsGatheredAndAFailedBlockIsReportedOnceAndTheNextOneRecovers) {
  std::filesystem::create_symlink("/dev/full", "log.txt");
  TLogFile batch("log.txt", true);
  testing::internal::CaptureStderr();
  batch.WriteLog("lost");
  EXPECT_FALSE(batch.Failing());  // nothing written yet
  batch.Flush();
  EXPECT_TRUE(batch.Failing());
  std::filesystem::remove("log.txt");
  batch.WriteLog("kept");
  EXPECT_EQ(LogBytes(), "");
  batch.Flush();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(batch.Failing());
  EXPECT_TRUE(batch.Incomplete());
  EXPECT_EQ(LogBytes(), "kept\r\n");
  const std::string path = (dir_ / "log.txt").string();
  EXPECT_EQ(err, "skirmo: cannot write " + path + ": No space left on device; the messages that miss it are lost\n"
                 "skirmo: writing " + path + " works again\n");
}

// Lines written again are copied from the lines converted before: whatever
// the order, the lengths (around the eight bytes hashed at a time), lines
// that differ in one byte only or share a place, each is the conversion of
// its own text.
TEST_F(LogBatch, ALineWrittenAgainIsTheConversionOfItsOwnText) {
  std::vector<std::string> texts = {"", "a", "abcdefg", "abcdefgh", "abcdefghi", "Бот0", "Бот1", "Бот0 ", "Снаряд",
                                    "Снаряд\xE2\x84\x96", "\xF0\x9F\x98\x80 x", "\xD0", "Игрок \"Игрок-человек\" был ранен"};
  for (int i = 0; i < 200; ++i) texts.push_back("Автомат \"Атака\" перешёл из состояния " + std::to_string(i % 7) +
                                                " в состояние " + std::to_string(i));
  std::string want;
  {
    TLogFile file("log.txt", true);
    for (int round = 0; round < 3; ++round)
      for (size_t k = 0; k < texts.size(); ++k) {
        const std::string &text = texts[(k * 7 + static_cast<size_t>(round)) % texts.size()];
        file.WriteLog(text);
        want += ToCp1251(text) + "\r\n";
      }
  }
  EXPECT_EQ(LogBytes(), want);
}

// A file-size limit cuts a block short: the whole lines that fit stay, each
// with its CR LF, and the part of a line after them is taken back out; the
// failure is reported once. (In a child: the limit is the process's.)
TEST_F(LogBatch, ABlockCutShortByAFileSizeLimitKeepsItsWholeLines) {
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    // 9 lines of 11 bytes and a byte of the tenth.
    lim.rlim_cur = 100;
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
    std::string reports;
    {
      TLogFile batch("log.txt", true);
      batch.Report = [&reports](const std::string &text) { reports += text + "\n"; };
      for (int i = 10; i < 30; ++i) batch.WriteLog("line " + std::to_string(i) + "!!");
      batch.Flush();
      if (!batch.Incomplete()) _exit(11);
    }
    if (reports.find("File too large") == std::string::npos || reports.find("partial") != std::string::npos) _exit(12);
    if (std::count(reports.begin(), reports.end(), '\n') != 1) _exit(13);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: setrlimit failed, 11: not incomplete, 12: report text, 13: reports";
  std::string expected;
  for (int i = 10; i < 19; ++i) expected += "line " + std::to_string(i) + "!!\r\n";
  EXPECT_EQ(LogBytes(), expected);
}
