// The one reader of text files: what it opens (only a regular file, never
// waiting on a FIFO, never reading a device), how much it reads (one byte
// past the limit at most), how it cuts a text into numbered lines (byte-order
// mark, CR LF, a CR alone, NUL, long lines, the size of a text from another
// file), and how a message quotes a part of a line.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/textfile.h"
#include "game_fixture.h"
#include "unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr TTextKind Small{"small file", 16, 8, TTextKind::CrRefused};

void WriteFile(const std::string &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadRefusal(const std::string &path, const TTextKind &kind = Small) {
  try {
    ReadTextFile(path, kind);
  } catch (const ETextError &e) {
    return e.what();
  }
  return "read";
}

// The lines of a text as "NUMBER:TEXT|END" each, or the message that
// refused it.
std::string LinesOf(const std::string &text, const TTextKind &kind = Small,
                    const std::vector<size_t> *numbers = nullptr) {
  std::string out;
  try {
    TTextLines lines(text, kind, "f.txt", numbers);
    for (TTextLine line; lines.Next(line);) {
      out += std::to_string(line.Number) + ":" + std::string(line.Text) + "|";
      for (char ch : line.End) out += ch == '\r' ? "CR" : "LF";
      out += " ";
    }
    out += "last " + std::to_string(lines.LastNumber());
  } catch (const ETextError &e) {
    return e.what();
  }
  return out;
}

class TextFiles : public ::testing::Test {
 protected:
  TTestFolder folder_;
};

TEST_F(TextFiles, OnlyARegularFileIsOpenedAndNothingWaitsOrReadsWithoutEnd) {
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_symlink("fifo", "fifo-link");
  fs::create_symlink("/dev/zero", "zero-link");
  fs::create_directory("folder");
  // A socket in the folder (a name short enough for sun_path).
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = "sock";
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"missing", "missing: cannot open: No such file or directory"},
      {"folder", "folder: cannot open: Is a directory"},
      {"fifo", "fifo: cannot open: a FIFO; a small file must be a regular file"},
      {"fifo-link", "fifo-link: cannot open: a symbolic link to a FIFO; a small file must be a regular file"},
      {"/dev/zero", "/dev/zero: cannot open: a character device; a small file must be a regular file"},
      {"zero-link", "zero-link: cannot open: a symbolic link to a character device; a small file must be a regular file"},
      {"sock", "sock: cannot open: a socket; a small file must be a regular file"},
  };
  for (const auto &[path, error] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadRefusal(path), error);
  }
  close(sock);
}

TEST_F(TextFiles, AFileIsReadWholeUpToItsLimitAndNoFurther) {
  WriteFile("exact", std::string(16, 'x'));
  WriteFile("one more", std::string(17, 'x'));
  WriteFile("new\nline \"name\"", "bytes");
  EXPECT_EQ(ReadTextFile("exact", Small), std::string(16, 'x'));
  EXPECT_EQ(ReadRefusal("one more"), "one more: too large for a small file (more than 16 bytes)");
  EXPECT_EQ(ReadTextFile("new\nline \"name\"", Small), "bytes") << "any byte a path can hold";
  // A file whose size says nothing (the system's own, as those of /proc) is
  // read only to one byte past the limit.
  EXPECT_EQ(ReadRefusal("/proc/self/maps"), "/proc/self/maps: too large for a small file (more than 16 bytes)");
  TFileId id, again;
  ReadTextFile("exact", Small, &id);
  fs::create_hard_link("exact", "same");
  ReadTextFile("same", Small, &again);
  EXPECT_EQ(id, again) << "a file is known by its device and inode";
  ReadTextFile("new\nline \"name\"", Small, &again);
  EXPECT_FALSE(id == again);
}

// "Permission denied" on the way to a file is a folder's answer, and the
// message names that folder; a file that may not be read is named alone
// (root may read anything: as the user nobody).
TEST_F(TextFiles, PermissionDeniedNamesTheFolderThatRefuses) {
  AsUnprivileged([this] {
    fs::create_directories("outer/inner");
    WriteFile("outer/inner/f.txt", "text");
    WriteFile("closed.txt", "text");
    fs::permissions("closed.txt", fs::perms::none);
    fs::permissions("outer", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadRefusal("outer/inner/f.txt"), "outer/inner/f.txt: cannot open: the folder outer: Permission denied");
    fs::permissions("outer", fs::perms::owner_all);
    fs::permissions("outer/inner", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadRefusal("outer/inner/f.txt"),
              "outer/inner/f.txt: cannot open: the folder outer/inner: Permission denied");
    fs::permissions("outer/inner", fs::perms::owner_all);
    EXPECT_EQ(ReadRefusal("closed.txt"), "closed.txt: cannot open: Permission denied");
  });
}

TEST(TextLines, LineEndsMarksAndNumbers) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "last 1"},
      {"a", "1:a| last 1"},
      {"a\nb\n", "1:a|LF 2:b|LF last 2"},
      {"a\r\nb", "1:a|CRLF 2:b| last 2"},
      {"\n\n", "1:|LF 2:|LF last 2"},
      {"\xEF\xBB\xBF" "a\r\n", "1:a|CRLF last 1"},
      // Only the first mark is skipped: a second one is the text's.
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", "1:\xEF\xBB\xBF" "a| last 1"},
      {"a\n\xEF\xBB\xBF" "b", "1:a|LF 2:\xEF\xBB\xBF" "b| last 2"},
  };
  for (const auto &[text, lines] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(LinesOf(text), lines);
  }
  // The lines of a bot carried by a recording have the recording's numbers.
  const std::vector<size_t> numbers = {7, 8, 12};
  EXPECT_EQ(LinesOf("a\nb\nc", Small, &numbers), "7:a|LF 8:b|LF 12:c| last 12");
}

TEST(TextLines, WhatALineMayNotHold) {
  TTextKind trailing = Small, data = Small;
  trailing.Cr = TTextKind::CrTrailingKept;
  data.Cr = TTextKind::CrData;
  const std::string cr = std::string("f.txt:1: ") + LoneCrReason;
  const struct {
    const char *Name;
    std::string Text;
    const TTextKind &Kind;
    std::string Result;
  } cases[] = {
      {"the longest line", "12345678\r\n", Small, "1:12345678|CRLF last 1"},
      {"one byte more", "ok\n123456789\n", Small, "f.txt:2: line too long (more than 8 bytes)"},
      {"a NUL byte", std::string("a\0b", 3), Small, "f.txt:1: binary data (a NUL byte)"},
      {"lines ended by CR alone", "a\rb\rc\r", Small, cr},
      {"a CR in the middle", "ab\r\ncd\ref\n", Small, "f.txt:2: " + std::string(LoneCrReason)},
      {"a CR at the end, refused", "ab\r\r\n", Small, cr},
      {"a CR at the end, kept", "ab\r\r\n", trailing, "1:ab\r|CRLF last 1"},
      {"a CR before more text, refused also when trailing CRs are kept", "a\rb\n", trailing, cr},
      {"a CR as data", "a\rb\n", data, "1:a\rb|LF last 1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(LinesOf(c.Text, c.Kind), c.Result);
  }
}

// A text that came from another file (a bot carried by a recording) is
// measured as its lines with LF ends, without the last one, so that what a
// file of the limit holds, with or without a last line end, with CR LF ends
// or a byte-order mark, always fits once its lines are written out anew.
TEST(TextLines, TheSizeOfATextIsItsLinesWithLfEndsWithoutTheLast) {
  const std::string sixteen = "1234567\n1234567\n";  // 16 bytes: the limit
  EXPECT_EQ(LinesOf(sixteen), "1:1234567|LF 2:1234567|LF last 2");
  EXPECT_EQ(LinesOf("1234567\n12345678"), "1:1234567|LF 2:12345678| last 2") << "16 bytes and no last end";
  EXPECT_EQ(LinesOf("1234567\n12345678\n"), "1:1234567|LF 2:12345678|LF last 2") << "the last end not counted";
  EXPECT_EQ(LinesOf("\xEF\xBB\xBF" "1234567\r\n12345678\r\n"), "1:1234567|CRLF 2:12345678|CRLF last 2");
  EXPECT_EQ(LinesOf("1234567\n12345678\n1"), "f.txt:3: too large for a small file (more than 16 bytes)");
  EXPECT_EQ(LinesOf(std::string(17, '\n')).substr(0, 8), "1:|LF 2:") << "17 line ends, 16 counted";
  EXPECT_EQ(LinesOf(std::string(18, '\n')), "f.txt:18: too large for a small file (more than 16 bytes)");
}

// A part of a line in a message: never a character cut in two, nothing that
// cannot be shown (a control character, a byte-order mark, a byte that is no
// UTF-8) as itself.
TEST(ShownText, PartsOfLinesAsMessagesQuoteThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"Атака", "Атака"},
      {"tab\there\x7F", "tab?here?"},
      {"\xEF\xBB\xBF" "seed", "?seed"},
      {"a\xFF\xC3", "a??"},
      {"\xC2\x85", "?"},  // a C1 control character
      {"0123456789", "0123456789"},
      {"0123456789A", "0123456789..."},
      {"012345678Ж", "012345678..."},  // Ж takes bytes 10 and 11: it is left out whole
      {"01234567Ж", "01234567Ж"},
  };
  for (const auto &[text, shown] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(ShownText(text, 10), shown);
  }
}

}  // namespace
