#pragma once
// Text files as the program reads them (bot files, scripts and recordings,
// tournament CSVs), all in one way: only a regular file is opened, and never
// in a way that can block (a FIFO or a device is refused, also through a
// symbolic link); at most the kind's limit is read; a UTF-8 byte-order mark
// at the start is no part of the text; a line ends with LF or CR LF; a NUL
// byte and an overlong line are refused. Messages name the file and the line
// ("FILE: cannot open: reason", "FILE:LINE: reason") and say what kind of
// file was expected.
#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A text file that cannot be used; what() is the whole message.
struct ETextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A kind of text file and its limits.
struct TTextKind {
  // What messages call it, after "a": "bot file", "script", "CSV".
  const char *Noun;
  // The most bytes a file may hold. A text that did not come from a file of
  // its own (a bot carried by a recording) is measured as its lines with LF
  // ends, without the last one: never more than the file it was read from.
  size_t MaxBytes;
  // The most bytes a line may hold, its end not counted.
  size_t MaxLine;
  // What a CR that ends no CR LF is: refused; refused unless only CRs follow
  // it on its line (they stay in the line, for the parser to trim); or data,
  // for the parser to judge (a CSV's quoted field may hold one).
  enum TCr { CrRefused, CrTrailingKept, CrData } Cr = CrRefused;
  // When a kind's lines differ in length by what they are: the most bytes
  // this line may hold (at most MaxLine).
  size_t (*LineLimit)(std::string_view line) = nullptr;
};

// Which file a path is: its device and inode.
struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const TFileId &) const = default;
};

// The whole text of the file at path, read as its kind says; an ETextError
// when it cannot be opened, is no regular file, is larger than the kind's
// limit (at most one byte past it is read) or cannot be read. id, when given,
// is set to the file read.
std::string ReadTextFile(const std::string &path, const TTextKind &kind, TFileId *id = nullptr);

// A line of a text: its bytes without the line end, its number, and its end
// as it was ("\n", "\r\n", or "" for a last line without one).
struct TTextLine {
  std::string_view Text;
  size_t Number = 0;
  std::string_view End;
};

// The lines of a text, one at a time, checked as the kind says. A byte-order
// mark at the start is skipped. file is what messages name; numbers, when
// given, are the numbers of the text's lines in turn (the text came from the
// lines of another file); else they count from 1.
class TTextLines {
 public:
  TTextLines(std::string_view text, const TTextKind &kind, const std::string &file,
             const std::vector<size_t> *numbers = nullptr);
  // The next line; false after the last. Throws ETextError "FILE:LINE: reason"
  // for a line with a NUL byte, a CR without LF (as the kind says), more
  // bytes than a line may hold, or one that makes the text too large.
  bool Next(TTextLine &line);
  // The number of the line given last (1 before any).
  size_t LastNumber() const;
  const std::string &File() const { return file_; }
  const TTextKind &Kind() const { return kind_; }
  // Throws ETextError "FILE:LINE: reason".
  [[noreturn]] void Fail(size_t line, const std::string &reason) const;

 private:
  std::string_view text_;
  const TTextKind &kind_;
  std::string file_;
  const std::vector<size_t> *numbers_;
  size_t pos_ = 0, index_ = 0, size_ = 0, last_ = 1;
};

// What a message says of a CR that ends no CR LF.
extern const char *const LoneCrReason;

// A part of a line as a message quotes it: at most maxBytes bytes, never a
// UTF-8 character cut in two ("..." follows what is left out); a control
// character, a byte-order mark or a byte that is no UTF-8 shows as '?'.
std::string ShownText(std::string_view text, size_t maxBytes = 40);

// The first folder on the way to path that the user may not search (the one
// that answers "Permission denied"), without its last '/'; "" when none.
std::string FolderThatRefuses(const std::string &path);

// What a file of this mode is when it is no regular file, in words: "a
// directory", "a FIFO", "a character device", "a block device", "a socket",
// "a symbolic link" ("a special file" for anything else).
std::string FileTypeWords(mode_t mode);
