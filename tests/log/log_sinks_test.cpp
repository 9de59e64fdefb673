// The log sinks as objects of their own: a TLogFile reports its own failures
// and recoveries, a TGameLog writes the memo line before the file and passes
// the file's reports on, and two files never mix their lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "log/writelog.h"
#include "objects/game.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class LogSinks : public ::testing::Test {
 protected:
  std::string Here(const std::string &name) const { return (fs::current_path() / name).string(); }

  TTestFolder folder_;
};

// A folder that is missing makes the file unwritable; making it mends it.
TEST_F(LogSinks, FileReportsItsFailureOnceWithFullPathReasonAndLostTextAndOnceItsRecovery) {
  const struct {
    std::string Path;  // as given to the file
    std::string Full;  // as its reports name it
  } cases[] = {
      {"missing/log.txt", Here("missing/log.txt")},
      {Here("missing/log.txt"), Here("missing/log.txt")},  // absolute: as it is
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Path);
    fs::remove_all("missing");
    TLogFile file(c.Path);
    std::vector<std::string> reports;
    file.Report = [&](const std::string &text) { reports.push_back(text); };
    file.Lost = "they wait elsewhere";
    EXPECT_EQ(file.FullPath(), c.Full);

    file.WriteLog("one");
    file.WriteLog("two");
    file.WriteLog("three");
    EXPECT_EQ(reports,
              std::vector<std::string>{"cannot write " + c.Full + ": No such file or directory; they wait elsewhere"});
    EXPECT_TRUE(file.Failing());

    fs::create_directory("missing");
    file.WriteLog("four");
    file.WriteLog("five");
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), "writing " + c.Full + " works again");
    EXPECT_FALSE(file.Failing());
    EXPECT_TRUE(file.Incomplete());
    EXPECT_EQ(ReadFile("missing/log.txt"), "four\r\nfive\r\n");
  }
}

TEST_F(LogSinks, FileAloneReportsOnStderrThatTheMessagesAreLost) {
  fs::create_directory("log.txt");
  TLogFile file;
  testing::internal::CaptureStderr();
  file.WriteLog("one");
  file.WriteLog("two");
  fs::remove("log.txt");
  file.WriteLog("three");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "skirmo: cannot write " + Here("log.txt") + ": Is a directory; the messages that miss it are lost\n"
            "skirmo: writing " + Here("log.txt") + " works again\n");
  EXPECT_EQ(ReadFile("log.txt"), "three\r\n");
}

// A memo that notes, with each line, what log.txt held when the line came.
class TWatchingMemo : public TStringMemo {
 public:
  void AddLine(const std::string &utf8) override {
    TStringMemo::AddLine(utf8);
    FileThen.push_back(fs::is_regular_file("log.txt") ? ReadFile("log.txt") : "(no file)");
  }
  std::vector<std::string> FileThen;
};

TEST_F(LogSinks, GameLogWritesTheMemoLineBeforeTheFileAndPassesTheFileReportsOn) {
  TWatchingMemo memo;
  TLogFile file;
  {
    TGameLog log(&memo, &file, NoonClock);
    log.WriteLog("one");
    log.WriteLog("two");
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"Program Log", "12:00:00 - one", "12:00:00 - two"}));
    EXPECT_EQ(memo.FileThen, (std::vector<std::string>{"(no file)", "one\r\n"}));
    EXPECT_EQ(ReadFile("log.txt"), "one\r\ntwo\r\n");

    // The file's report comes after the line of the message that failed.
    fs::remove("log.txt");
    fs::create_directory("log.txt");
    testing::internal::CaptureStderr();
    log.WriteLog("three");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string report = "cannot write " + Here("log.txt") +
                               ": Is a directory; the log window shows the messages (its last 129 lines) until it "
                               "works again";
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"Program Log", "12:00:00 - one", "12:00:00 - two",
                                                      "12:00:00 - three", "12:00:00 - " + report}));
    EXPECT_EQ(err, "skirmo: " + report + "\n");
  }
  // The log has gone, the file stays: its reports go to stderr alone.
  fs::remove("log.txt");
  testing::internal::CaptureStderr();
  file.WriteLog("four");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "skirmo: writing " + Here("log.txt") + " works again\n");
  EXPECT_EQ(memo.Lines().size(), 5u);
  EXPECT_EQ(ReadFile("log.txt"), "four\r\n");
}

TEST_F(LogSinks, GameLogWithoutAMemoOrWithoutAFileWritesTheOtherAlone) {
  TStringMemo memo;
  TGameLog memoOnly(&memo, nullptr, NoonClock);
  memoOnly.WriteLog("shown");
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"Program Log", "12:00:00 - shown"}));
  EXPECT_FALSE(fs::exists("log.txt"));

  TLogFile file;
  TGameLog fileOnly(nullptr, &file, NoonClock);
  fileOnly.WriteLog("kept");
  EXPECT_EQ(ReadFile("log.txt"), "kept\r\n");
}

// Two games in one process, each with a log file of its own, one written a
// message at a time and one in blocks, or both in blocks.
TEST_F(LogSinks, TwoFilesNeverMixTheirLines) {
  for (bool bothBatched : {false, true}) {
    SCOPED_TRACE(bothBatched ? "both batched" : "one batched");
    fs::remove_all("a");
    fs::remove_all("b");
    fs::create_directory("a");
    fs::create_directory("b");
    std::string expectedA, expectedB;
    {
      TLogFile fileA("a/log.txt", bothBatched), fileB("b/log.txt", true);
      TGame a, b;
      const TGameSinks sinksA{&fileA, nullptr}, sinksB{&fileB, nullptr};
      const TLentSinks lentA(a, sinksA), lentB(b, sinksB);
      for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        a.WriteLog("Игрок \"A\" был ранен " + n);
        b.WriteLog("Игрок \"B\" столкнулся со стеной " + n);
        expectedA += "\xC8\xE3\xF0\xEE\xEA \"A\" \xE1\xFB\xEB \xF0\xE0\xED\xE5\xED " + n + "\r\n";
        expectedB += "\xC8\xE3\xF0\xEE\xEA \"B\" \xF1\xF2\xEE\xEB\xEA\xED\xF3\xEB\xF1\xFF \xF1\xEE "
                     "\xF1\xF2\xE5\xED\xEE\xE9 " + n + "\r\n";
      }
    }
    EXPECT_EQ(ReadFile("a/log.txt"), expectedA);
    EXPECT_EQ(ReadFile("b/log.txt"), expectedB);
  }
}

}  // namespace
