// The one safe writer of whole files: what it refuses to replace (checked
// before a run and again at the end), how it writes (a temporary file beside
// the target, renamed over it only when complete, nothing left behind), and
// what it says when a file cannot be saved, in the words of its kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/safe_write.h"
#include "game_fixture.h"
#include "test_files.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The names in the current folder.
std::vector<std::string> Names(const fs::path &folder = ".") {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

constexpr auto ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto ReadAndSearch = ReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

class SafeWrite : public ::testing::Test {
 protected:
  TTestFolder folder_;
};

// Every target that may not be replaced, with why; nothing is left behind
// and every file stays as it was. The mode bits are held for root too (the
// checks run as root in the CI).
TEST_F(SafeWrite, TargetsThatMayNotBeReplacedAreRefusedWithTheReason) {
  WriteFile("kept", "kept\n");
  WriteFile("read-only", "kept\n");
  fs::permissions("read-only", ReadOnly);
  WriteFile("plain", "a file\n");
  fs::create_directory("folder");
  fs::create_directory("closed");
  fs::permissions("closed", ReadAndSearch);
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_symlink("kept", "link");
  fs::create_symlink("nowhere", "dangling");
  fs::create_hard_link("kept", "same");
  const std::string link = "a symbolic link; name the file it points to (an output is never written through a link)";
  const std::vector<TRunFile> inputs = {{"kept", "the bot file kept, which the run reads"},
                                        {"log.txt", "log.txt, which the run appends to"}};
  const std::pair<std::string, std::string> cases[] = {
      {"missing/f", "cannot create a file in missing: No such file or directory"},
      {"plain/f", "cannot create a file in plain: Not a directory"},
      {"closed/f", "cannot create a file in closed: Permission denied"},
      {"f", ""},
      {"folder", "Is a directory"},
      {"folder/", "Is a directory"},
      {".", "Is a directory"},
      {"fifo", "a FIFO, not a regular file"},
      {"/dev/null", "a character device, not a regular file"},
      {"read-only", "Permission denied (the file is not writable)"},
      {"link", link},
      {"dangling", link},
      {"kept", "the same file as the bot file kept, which the run reads"},
      {"same", "the same file as the bot file kept, which the run reads"},
      {"./log.txt", "the same file as log.txt, which the run appends to"},
      {"folder/../log.txt", "the same file as log.txt, which the run appends to"},
  };
  const auto before = Names();
  for (const auto &[path, reason] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(CheckOutputFile(path, inputs), reason);
    if (reason.empty() || reason.starts_with("the same file")) continue;
    EXPECT_EQ(WriteFileSafely(path, "new\n"), reason) << "refused at writing too";
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(fs::is_empty("folder") && fs::is_empty("closed"));
    EXPECT_EQ(ReadFile("kept"), "kept\n");
    EXPECT_EQ(ReadFile("read-only"), "kept\n");
  }
  // The folder that refuses is named as it is, the current one in full.
  fs::permissions(".", ReadAndSearch);
  EXPECT_EQ(CheckOutputFile("f"), "cannot create a file in the current folder (" + folder_.Path().string() +
                                      "): Permission denied");
  fs::permissions(".", fs::perms::owner_all);
  fs::permissions("closed", fs::perms::owner_all);
}

// A folder on the way that may not be searched is named, not the file or
// the folder below it; a file the user may not write is refused as such (root
// may search any folder and write any file: as the user nobody).
TEST_F(SafeWrite, PermissionDeniedNamesTheFolderThatRefuses) {
  AsUnprivileged([] {
    WriteFile("read-only", "kept\n");
    fs::permissions("read-only", ReadOnly);
    EXPECT_EQ(CheckOutputFile("read-only"), "Permission denied (the file is not writable)");
    EXPECT_EQ(WriteFileSafely("read-only", "new\n"), "Permission denied (the file is not writable)");
    EXPECT_EQ(ReadFile("read-only"), "kept\n");
    fs::create_directories("outer/inner");
    fs::permissions("outer", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(CheckOutputFile("outer/inner/t.csv"), "cannot create a file in outer: Permission denied");
    fs::permissions("outer", fs::perms::owner_all);
    fs::permissions("outer/inner", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(CheckOutputFile("outer/inner/t.csv"), "cannot create a file in outer/inner: Permission denied");
    fs::permissions("outer/inner", fs::perms::owner_all);
  });
}

// In a folder with the sticky bit (as /tmp) another user's file may be
// writable and still not be replaced: the kernel lets only its owner (or the
// folder's) rename over it. The check knows it before anything is written,
// and what it lets through the kernel allows. It needs another user's file,
// which only root can make: as root the body runs as the user nobody.
TEST_F(SafeWrite, AnotherUsersFileInAStickyFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user, which only root can make";
  fs::create_directory("sticky");
  ASSERT_EQ(chmod("sticky", 01777), 0);
  WriteFile("sticky/theirs", "kept\n");
  ASSERT_EQ(chmod("sticky/theirs", 0666), 0);
  // A sticky folder of nobody's own, with root's file in it.
  fs::create_directory("own");
  ASSERT_EQ(chmod("own", 01777), 0);
  ASSERT_EQ(chown("own", UnprivilegedId, UnprivilegedId), 0);
  WriteFile("own/theirs", "old\n");
  ASSERT_EQ(chmod("own/theirs", 0666), 0);
  AsUnprivileged([] {
    const std::string refused =
        "Operation not permitted (another user's file in a folder with the sticky bit: only its owner may replace it)";
    EXPECT_EQ(CheckOutputFile("sticky/theirs"), refused);
    EXPECT_EQ(WriteFileSafely("sticky/theirs", "new\n"), refused);
    EXPECT_EQ(ReadFile("sticky/theirs"), "kept\n");
    // The kernel agrees: a rename over it fails.
    WriteFile("sticky/mine", "mine\n");
    EXPECT_NE(rename("sticky/mine", "sticky/theirs"), 0);
    EXPECT_EQ(errno, EPERM);
    // One's own file there, a new name there, and any file in a sticky folder
    // of one's own are replaced.
    EXPECT_EQ(WriteFileSafely("sticky/mine", "new\n"), "");
    EXPECT_EQ(ReadFile("sticky/mine"), "new\n");
    EXPECT_EQ(WriteFileSafely("sticky/fresh", "new\n"), "");
    EXPECT_EQ(WriteFileSafely("own/theirs", "new\n"), "");
    EXPECT_EQ(ReadFile("own/theirs"), "new\n");
    EXPECT_EQ(Names("sticky"), (std::vector<std::string>{"fresh", "mine", "theirs"}));
  });
}

// Written whole or not at all: the target is replaced by a complete file,
// keeps its permissions, and no temporary file stays; a name as long as a
// folder takes (254 bytes) is written as well.
TEST_F(SafeWrite, ATargetIsReplacedWholeAndNothingElseStays) {
  WriteFile("t.csv", "old\n");
  fs::permissions("t.csv", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(WriteFileSafely("t.csv", "new\n"), "");
  EXPECT_EQ(ReadFile("t.csv"), "new\n");
  EXPECT_EQ(fs::status("t.csv").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  const std::string longest(254, 'n');
  EXPECT_EQ(WriteFileSafely(longest, "long\n"), "");
  EXPECT_EQ(ReadFile(longest), "long\n");
  fs::create_directory("sub");
  EXPECT_EQ(WriteFileSafely("sub/" + longest, "deep\n"), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{longest, "sub", "t.csv"}));
  EXPECT_EQ(Names("sub"), std::vector<std::string>{longest});

  // Streamed in many pieces, as a trace is.
  TSafeFile file;
  ASSERT_EQ(file.Open("t.csv"), "");
  std::string all;
  for (int i = 0; i < 20000; ++i) {
    const std::string row = std::to_string(i) + ",row\n";
    file.Write(row);
    all += row;
  }
  EXPECT_EQ(ReadFile("t.csv"), "new\n") << "the target is untouched until the end";
  EXPECT_EQ(Names().size(), 4u) << "the temporary file beside it";
  EXPECT_EQ(file.Commit(), "");
  EXPECT_TRUE(ReadFile("t.csv") == all);
  EXPECT_EQ(Names().size(), 3u);
  EXPECT_EQ(file.Commit(), "") << "committed once";
}

// The temporary file is made anew whatever lies at its name: a symbolic link
// planted there (to a file, or to nowhere) is not followed and a file there
// is not written over; the next name is tried. When every name is taken,
// nothing is written.
TEST_F(SafeWrite, NothingPlantedAtTheTemporaryNameIsFollowedOrWrittenOver) {
  WriteFile("victim", "kept\n");
  fs::create_symlink("victim", ".skirmo-planted0.tmp");
  fs::create_symlink("nowhere", ".skirmo-planted1.tmp");
  WriteFile(".skirmo-planted2.tmp", "someone's\n");
  const std::vector<std::string> planted = Names();
  int calls = 0;
  {
    TSafeFile file([&calls] { return "planted" + std::to_string(calls++); });
    ASSERT_EQ(file.Open("t.csv"), "");
    EXPECT_EQ(calls, 4) << "three names taken";
    file.Write("rows\n");
    EXPECT_EQ(file.Commit(), "");
  }
  EXPECT_EQ(ReadFile("t.csv"), "rows\n");
  EXPECT_FALSE(fs::is_symlink("t.csv"));
  EXPECT_EQ(ReadFile("victim"), "kept\n");
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_EQ(ReadFile(".skirmo-planted2.tmp"), "someone's\n");
  EXPECT_EQ(fs::read_symlink(".skirmo-planted0.tmp"), "victim");
  std::vector<std::string> names = planted;
  names.push_back("t.csv");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(Names(), names);

  TSafeFile taken([] { return std::string("planted0"); });
  EXPECT_EQ(taken.Open("u.csv"),
            "cannot create a file in the current folder (" + folder_.Path().string() + "): File exists");
  EXPECT_EQ(ReadFile("victim"), "kept\n");
  EXPECT_EQ(Names(), names);
}

// What the target became while the file was written is checked again: a
// folder, a FIFO or a link put in its place is not replaced, and the
// temporary file goes; a file never committed goes too.
TEST_F(SafeWrite, ATargetChangedWhileWritingIsNotReplaced) {
  const std::pair<std::string, std::function<void()>> changes[] = {
      {"Is a directory", [] { fs::create_directory("t.csv"); }},
      {"a FIFO, not a regular file", [] { mkfifo("t.csv", 0644); }},
      {"a symbolic link; name the file it points to (an output is never written through a link)",
       [] { fs::create_symlink("elsewhere", "t.csv"); }},
  };
  for (const auto &[reason, change] : changes) {
    SCOPED_TRACE(reason);
    TSafeFile file;
    ASSERT_EQ(file.Open("t.csv"), "");
    file.Write("rows\n");
    change();
    EXPECT_EQ(file.Commit(), reason);
    EXPECT_EQ(Names(), std::vector<std::string>{"t.csv"});
    fs::remove("t.csv");
  }
  {
    TSafeFile file;
    ASSERT_EQ(file.Open("t.csv"), "");
    file.Write("rows\n");
  }
  EXPECT_TRUE(Names().empty()) << "a file never committed is thrown away";
}

// When the target fails, the bytes go to a file of their own in $TMPDIR, and
// the message names the kind of file, the target and where the bytes are (or
// why they are lost).
TEST_F(SafeWrite, WhatCannotBeSavedGoesToAFileOfItsOwnAndTheMessageNamesItsKind) {
  fs::create_directory("tmp");
  std::optional<TScopedEnv> tmp;
  tmp.emplace("TMPDIR", (fs::current_path() / "tmp").string());
  const TOutputKind csv{"CSV", "skirmo-tournament-XXXXXX.csv"};
  const std::string told = SaveOrFallback("t.csv/", "rows\n", csv);
  const std::vector<std::string> kept = Names("tmp");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].starts_with("skirmo-tournament-") && kept[0].ends_with(".csv") && kept[0].size() == 28)
      << kept[0];
  const std::string where = (fs::current_path() / "tmp" / kept[0]).string();
  EXPECT_EQ(told, "the CSV was not saved to t.csv/: Is a directory; it is in " + where);
  EXPECT_EQ(ReadFile(where), "rows\n");
  EXPECT_EQ(fs::status(where).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  tmp.reset();
  tmp.emplace("TMPDIR", "no/such/tmp");
  EXPECT_EQ(SaveOrFallback("t.csv/", "rows\n", csv),
            "the CSV was not saved to t.csv/: Is a directory; nor to a file of its own: cannot create "
            "no/such/tmp/skirmo-tournament-XXXXXX.csv: No such file or directory; the CSV is lost");
  EXPECT_EQ(SaveOrFallback("missing/t.txt", "rows\n", TOutputKind{"trace"}),
            "the trace was not saved to missing/t.txt: cannot create a file in missing: No such file or directory")
      << "a kind without a file of its own";
  EXPECT_EQ(SaveOrFallback("t.csv", "rows\n", csv), "");
  EXPECT_EQ(ReadFile("t.csv"), "rows\n");
}

// A full disk (a device that takes no byte) at the end: the reason is the
// system's, and the target is not replaced.
TEST_F(SafeWrite, AWriteThatFailsLeavesTheTargetAsItWas) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile("t.csv", "old\n");
  // The temporary file is the one written; it is made a link to /dev/full
  // under the writer's feet.
  TSafeFile file;
  ASSERT_EQ(file.Open("t.csv"), "");
  std::string temporary;
  for (const std::string &name : Names())
    if (name != "t.csv") temporary = name;
  ASSERT_TRUE(temporary.starts_with(".skirmo-") && temporary.ends_with(".tmp") && temporary.size() == 20) << temporary;
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  // The writer's descriptor is the lowest one past those of the test: put
  // /dev/full in its place.
  for (int fd = 3; fd < 64; ++fd) {
    char target[256] = {};
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = readlink(self.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)).ends_with("/" + temporary)) dup2(full, fd);
  }
  close(full);
  file.Write(std::string(100000, 'x'));
  EXPECT_EQ(file.Commit(), "cannot write: No space left on device");
  EXPECT_EQ(ReadFile("t.csv"), "old\n");
  EXPECT_EQ(Names(), std::vector<std::string>{"t.csv"});
}

}  // namespace
