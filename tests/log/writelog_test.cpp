// A game's log: the memo lines, the exact bytes of log.txt, and what happens
// when log.txt cannot be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "game_fixture.h"
#include "log/writelog.h"
#include "test_files.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;

// UTF-8 of one code point below U+0800 (all Cyrillic letters are).
std::string Utf8(char32_t cp) {
  if (cp < 0x80) return std::string(1, static_cast<char>(cp));
  return {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
}

void WriteFile(const std::string &bytes) {
  std::ofstream out("log.txt", std::ios::binary);
  out << bytes;
}

int CountLines(const std::string &text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

class WriteLogTest : public TGameTest {
 protected:
  std::string LogPath() const { return (fs::current_path() / "log.txt").string(); }
  void WriteLog(const std::string &message) { game.WriteLog(message); }
};

TEST_F(WriteLogTest, FileGetsTheBareMessageInWindows1251WithCrLfAfterEarlierContent) {
  WriteFile("earlier run\r\n");
  WriteLog("Игрок \"Игрок-человек\" был ранен");
  WriteLog("ёЁ 0");
  WriteLog("");
  EXPECT_EQ(LogBytes(),
            "earlier run\r\n"
            "\xC8\xE3\xF0\xEE\xEA \"\xC8\xE3\xF0\xEE\xEA-\xF7\xE5\xEB\xEE\xE2\xE5\xEA\" \xE1\xFB\xEB \xF0\xE0\xED\xE5\xED\r\n"
            "\xB8\xA8 0\r\n"
            "\r\n");
  // The memo keeps the UTF-8 text behind the time.
  ASSERT_EQ(memo_.Lines().size(), 4u);
  EXPECT_EQ(memo_.Lines()[1], "12:00:00 - Игрок \"Игрок-человек\" был ранен");
  EXPECT_EQ(memo_.Lines()[2], "12:00:00 - ёЁ 0");
  EXPECT_EQ(memo_.Lines()[3], "12:00:00 - ");
}

TEST_F(WriteLogTest, EveryCyrillicLetterIsOneByte) {
  std::string text, expected;
  for (char32_t cp = 0x0410; cp <= 0x044F; ++cp) {  // А..я
    text += Utf8(cp);
    expected += static_cast<char>(0xC0 + (cp - 0x0410));
  }
  text += Utf8(0x0401) + Utf8(0x0451);  // Ё ё
  expected += "\xA8\xB8";
  WriteLog(text);
  EXPECT_EQ(LogBytes(), expected + "\r\n");
}

TEST_F(WriteLogTest, CharacterOutsideTheCodePageBecomesOneQuestionMark) {
  WriteLog("a\xE2\x82\xAC" "b\xCE\xA9" "c");  // a€bΩc: the euro sign is in Windows-1251, omega is not
  EXPECT_EQ(LogBytes(), "a\x88" "b?c\r\n");
}

TEST_F(WriteLogTest, MissingFileIsCreatedAndReopenedForEveryMessage) {
  ASSERT_FALSE(fs::exists("log.txt"));
  WriteLog("one");
  EXPECT_EQ(LogBytes(), "one\r\n");
  // Nothing is kept open: a file removed between two messages comes back
  // with the new message only.
  fs::remove("log.txt");
  WriteLog("two");
  EXPECT_EQ(LogBytes(), "two\r\n");
  EXPECT_FALSE(file_.Failing());
  EXPECT_EQ(memo_.Lines(), (std::vector<std::string>{"Program Log", "12:00:00 - one", "12:00:00 - two"}));
}

// The real clock, which every other test replaces: the locale's time of day
// (%X) in the local time zone, before " - " in the memo line. The zone is
// set far from UTC, so that a time taken in UTC shows.
TEST_F(WriteLogTest, RealClockWritesTheLocalTimeOfDay) {
  const TScopedEnv zone("TZ", "XXT-7:30");
  // The texts of the seconds around the call: it must be one of them.
  auto around = [](const std::function<std::string()> &f, std::vector<std::string> &expected) {
    const std::time_t before = std::time(nullptr);
    const std::string text = f();
    const std::time_t after = std::time(nullptr);
    for (std::time_t t = before; t <= after; ++t) {
      std::tm local{};
      localtime_r(&t, &local);
      char buf[64];
      ASSERT_GT(std::strftime(buf, sizeof buf, "%X", &local), 0u);
      expected.push_back(buf);
    }
    EXPECT_NE(std::find(expected.begin(), expected.end(), text), expected.end())
        << text << " is none of " << testing::PrintToString(expected);
  };
  std::vector<std::string> expected;
  around(LocalTimeText, expected);

  // A game log made without a clock of its own uses it.
  TLogFile file("log.txt");
  TGameLog log(&memo_, &file);
  sinks_.Log = &log;
  expected.clear();
  around([this] {
    WriteLog("ход");
    const std::string line = memo_.Lines().back();
    EXPECT_TRUE(line.ends_with(" - ход")) << line;
    return line.substr(0, line.size() - std::string(" - ход").size());
  }, expected);
  EXPECT_EQ(LogBytes(), "\xF5\xEE\xE4\r\n");  // the file has no time
}

TEST_F(WriteLogTest, MemoKeepsAtMost129LinesDroppingTheOldestFirst) {
  for (int i = 1; i <= 128; ++i) WriteLog(std::string("m").append(std::to_string(i)));
  ASSERT_EQ(memo_.LineCount(), 129);
  EXPECT_EQ(memo_.Lines().front(), "Program Log");
  EXPECT_EQ(memo_.Lines().back(), "12:00:00 - m128");

  WriteLog("m129");
  ASSERT_EQ(memo_.LineCount(), 129);
  EXPECT_EQ(memo_.Lines().front(), "12:00:00 - m1");
  EXPECT_EQ(memo_.Lines().back(), "12:00:00 - m129");

  for (int i = 130; i <= 300; ++i) WriteLog(std::string("m").append(std::to_string(i)));
  ASSERT_EQ(memo_.LineCount(), 129);
  for (int k = 0; k < 129; ++k) EXPECT_EQ(memo_.Lines()[k], "12:00:00 - m" + std::to_string(172 + k));
  // The file keeps every message.
  EXPECT_EQ(CountLines(LogBytes()), 300);
}

// ---- log.txt that cannot be written -------------------------------------

class Unwritable : public WriteLogTest {
 protected:
  // What the game's log says when log.txt fails, in the memo and on stderr.
  std::string Failure(const std::string &reason) const {
    return "cannot write " + LogPath() + ": " + reason +
           "; the log window shows the messages (its last 129 lines) until it works again";
  }
  std::string Recovery() const { return "writing " + LogPath() + " works again"; }

  // Breaks log.txt, writes three messages, mends it and writes two more. The
  // failure must be reported once, naming the path and the reason, and the
  // recovery once, each in the memo and on stderr; every message keeps its
  // memo line; the failed messages leave nothing in the file.
  void Check(const std::string &reason, const std::function<void()> &breakIt, const std::function<void()> &mend,
             const std::string &bytesBefore) {
    EXPECT_FALSE(file_.Incomplete());
    breakIt();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(WriteLog("first"));
    EXPECT_NO_THROW(WriteLog("second"));
    EXPECT_NO_THROW(WriteLog("third"));
    const std::string failErr = testing::internal::GetCapturedStderr();

    const auto &lines = memo_.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "12:00:00 - first");
    EXPECT_EQ(lines[2], "12:00:00 - " + Failure(reason));
    EXPECT_EQ(lines[3], "12:00:00 - second");
    EXPECT_EQ(lines[4], "12:00:00 - third");
    EXPECT_EQ(failErr, "skirmo: " + Failure(reason) + "\n");
    EXPECT_TRUE(file_.Failing());
    EXPECT_TRUE(file_.Incomplete());

    mend();
    testing::internal::CaptureStderr();
    WriteLog("fourth");
    WriteLog("fifth");
    const std::string mendErr = testing::internal::GetCapturedStderr();

    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[5], "12:00:00 - fourth");
    EXPECT_EQ(lines[6], "12:00:00 - " + Recovery());
    EXPECT_EQ(lines[7], "12:00:00 - fifth");
    EXPECT_EQ(mendErr, "skirmo: " + Recovery() + "\n");
    EXPECT_FALSE(file_.Failing());
    EXPECT_TRUE(file_.Incomplete()) << "the lost messages are still lost";
    EXPECT_EQ(LogBytes(), bytesBefore + "fourth\r\nfifth\r\n");
    // What was lost belongs to this file object: the log of the next run
    // starts whole.
    EXPECT_FALSE(TLogFile("log.txt").Incomplete());
  }
};

TEST_F(Unwritable, DirectoryNamedLogTxt) {
  Check("Is a directory", [] { fs::create_directory("log.txt"); }, [] { fs::remove("log.txt"); }, "");
}

// A FIFO named log.txt never stops the game: it is opened without waiting
// for a reader, and refused whether one reads it or not (its writes could
// stall the game). The test would hang without that.
TEST_F(Unwritable, FifoNamedLogTxt) {
  Check("a FIFO, not a regular file", [] { ASSERT_EQ(mkfifo("log.txt", 0644), 0); }, [] { fs::remove("log.txt"); },
        "");
  fs::remove("log.txt");
  ASSERT_EQ(mkfifo("log.txt", 0644), 0);
  const int reader = open("log.txt", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TLogFile file("log.txt");
  std::string said;
  file.Report = [&said](const std::string &text) { said += text; };
  file.WriteLog("first");
  EXPECT_EQ(said, "cannot write " + LogPath() + ": a FIFO, not a regular file; the messages that miss it are lost");
  char byte;
  EXPECT_EQ(read(reader, &byte, 1), 0) << "nothing went into the FIFO";
  close(reader);
}

// Root may write any file: as the user nobody.
TEST_F(Unwritable, ReadOnlyFile) {
  AsUnprivileged([this] {
    Check(
        "Permission denied",
        [] {
          WriteFile("old\r\n");
          fs::permissions("log.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        },
        [] { fs::permissions("log.txt", fs::perms::owner_read | fs::perms::owner_write); }, "old\r\n");
  });
}

TEST_F(Unwritable, FullDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Check("No space left on device", [] { fs::create_symlink("/dev/full", "log.txt"); },
        [] { fs::remove("log.txt"); }, "");
}

TEST_F(Unwritable, LineCutShortByAFileSizeLimitIsTakenBack) {
  // The file may grow by 4 more bytes: the write of "abcdefghij\r\n" is cut
  // after "abcd" and the next write fails. The line must not stay half-written.
  WriteFile("0123456789\r\n");
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = 16;
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
    testing::internal::CaptureStderr();
    WriteLog("abcdefghij");
    testing::internal::GetCapturedStderr();
    const auto &lines = memo_.Lines();
    if (lines.size() != 3) _exit(11);
    if (lines[2].find("File too large") == std::string::npos) _exit(12);
    if (lines[2].find("partial") != std::string::npos) _exit(13);
    if (lines[2] != "12:00:00 - " + Failure("File too large")) _exit(14);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "10: setrlimit failed, 11: memo lines, 12: reason, 13: partial line reported, 14: report text";
  EXPECT_EQ(LogBytes(), "0123456789\r\n");
}

}  // namespace
