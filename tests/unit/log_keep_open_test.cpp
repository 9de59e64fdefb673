#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game_fixture.h"
#include "log/writelog.h"

class LogKeptOpen : public TGameTest {};

// A run without windows keeps log.txt open between messages: the bytes are
// those of the per-message open and close, each message is in the file at
// once, and a failure makes the next message open the file afresh.
TEST_F(LogKeptOpen, SameBytesAtOnceAndReopensAfterAFailure) {
  std::filesystem::create_directory("per-message");
  std::filesystem::current_path("per-message");
  for (int i = 0; i < 3; ++i) WriteLog("Игрок \"Игрок-человек\" был ранен " + std::to_string(i));
  const std::string perMessage = LogBytes();
  std::filesystem::current_path("..");

  KeepLogFileOpen(true);
  for (int i = 0; i < 3; ++i) {
    WriteLog("Игрок \"Игрок-человек\" был ранен " + std::to_string(i));
    EXPECT_EQ(LogBytes().size(), perMessage.size() / 3 * (i + 1)) << "message " << i << " not in the file at once";
  }
  EXPECT_EQ(LogBytes(), perMessage);

  // The disk fills: log.txt now leads to /dev/full. The kept file still works
  // until it is closed; after a failure the path is opened afresh.
  KeepLogFileOpen(false);
  std::filesystem::remove("log.txt");
  std::filesystem::create_symlink("/dev/full", "log.txt");
  KeepLogFileOpen(true);
  testing::internal::CaptureStderr();
  WriteLog("lost");
  EXPECT_TRUE(LogFileFailing());
  std::filesystem::remove("log.txt");
  WriteLog("kept");
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(LogFileFailing());
  EXPECT_EQ(LogBytes(), "kept\r\n");
  KeepLogFileOpen(false);
}
