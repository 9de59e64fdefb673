#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "game_fixture.h"
#include "log/writelog.h"

class LogBatch : public TGameTest {};

// A batch run writes log.txt in blocks: the same bytes as one message at a
// time, all of them once the batch ends, and failures reported as usual.
TEST_F(LogBatch, SameBytesAsSingleMessagesAndEverythingAtTheEnd) {
  auto message = [](int i) { return "Игрок \"Игрок-человек\" был ранен " + std::to_string(i); };
  std::filesystem::create_directory("single");
  std::filesystem::current_path("single");
  for (int i = 0; i < 5000; ++i) WriteLog(message(i));
  const std::string single = LogBytes();
  std::filesystem::current_path("..");

  {
    TBatchedLogWrites batch;
    for (int i = 0; i < 5000; ++i) WriteLog(message(i));
    const size_t before = LogBytes().size();
    EXPECT_GT(before, 0u);             // full blocks went out during the run
    EXPECT_LT(before, single.size());  // the rest waits for the end
    EXPECT_EQ(before % 2, 0u);
    EXPECT_EQ(LogBytes().substr(before - 2), "\r\n");  // blocks hold whole lines
  }
  EXPECT_EQ(LogBytes(), single);
  EXPECT_EQ(memo_.Lines().size(), 129u);
}

TEST_F(LogBatch, WhatIsGatheredIsWrittenWhenTheBatchEndsByAnException) {
  try {
    TBatchedLogWrites batch;
    WriteLog("before the error");
    throw std::runtime_error("a failed run");
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(LogBytes(), "before the error\r\n");
  WriteLog("after it, at once");
  EXPECT_EQ(LogBytes(), "before the error\r\nafter it, at once\r\n");
}

TEST_F(LogBatch, AFailedBlockIsReportedOnceAndTheNextOneRecovers) {
  std::filesystem::create_symlink("/dev/full", "log.txt");
  testing::internal::CaptureStderr();
  {
    TBatchedLogWrites batch;
    WriteLog("lost");
    EXPECT_FALSE(LogFileFailing());  // nothing written yet
  }
  EXPECT_TRUE(LogFileFailing());
  std::filesystem::remove("log.txt");
  {
    TBatchedLogWrites batch;
    WriteLog("kept");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(LogFileFailing());
  EXPECT_EQ(LogBytes(), "kept\r\n");
  EXPECT_NE(err.find("cannot write " + (dir_ / "log.txt").string() + ": No space left on device"), std::string::npos)
      << err;
  EXPECT_NE(err.find("works again"), std::string::npos) << err;
}
