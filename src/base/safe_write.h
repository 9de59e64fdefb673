#pragma once
// The files a run writes whole (a recording, a tournament's CSV, a trace),
// all in one way. The target is checked before the run starts: it must be a
// regular file the user may write (its mode bits are honoured for root too)
// and replace (in a folder with the sticky bit, a file of the user's own or
// of a folder of the user's), or a new name in a folder that takes a new
// file, and no file the run reads or appends to. Then the bytes go to a temporary file created beside it
// (exclusively, never through a link planted at its name), which is synced
// and renamed over the target only when complete; the folder is synced last.
// A symbolic link as the target is refused: a link is neither written
// through nor replaced.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A kind of file written whole, as messages name it.
struct TOutputKind {
  // After "the": "recording", "CSV", "trace".
  const char *Noun;
  // The name of the file of its own that takes the bytes when the target
  // cannot ("skirmo-recording-XXXXXX.txt", six X's to make it unique), in
  // $TMPDIR (/tmp without it); nullptr: none.
  const char *FallbackName = nullptr;
};

// A file the run reads or appends to, which no output may replace.
struct TRunFile {
  std::string Path;
  // What a message calls it: "the bot file a.bot, which the run reads".
  std::string Words;
};

// Whether an output may replace path: "" or why not ("Is a directory", "a
// FIFO, not a regular file", "cannot create a file in FOLDER: Permission
// denied", "the same file as the bot file a.bot, which the run reads" ...).
// Nothing is left behind.
std::string CheckOutputFile(const std::string &path, const std::vector<TRunFile> &others = {});

// The letters in the name of a temporary file, eight letters or digits a
// call: by default the system's random bytes, never the same twice in a row.
using TNameLetters = std::function<std::string()>;
std::string RandomLetters();

// An output being written: to a temporary file beside the target, which
// replaces the target at Commit. Until then the target is untouched; a file
// never committed is removed.
class TSafeFile {
 public:
  // letters: where the temporary file's names come from (a name taken, by
  // whatever lies there, is passed over for the next).
  explicit TSafeFile(TNameLetters letters = RandomLetters) : letters_(std::move(letters)) {}
  ~TSafeFile();
  TSafeFile(const TSafeFile &) = delete;
  TSafeFile &operator=(const TSafeFile &) = delete;

  // Checks path (CheckOutputFile) and creates the temporary file. Returns ""
  // or the reason.
  std::string Open(const std::string &path);
  // Adds bytes (buffered). After a failure nothing more is written; Commit
  // says why.
  void Write(std::string_view bytes);
  // Writes what is buffered, syncs, checks the target again and renames the
  // temporary file over it, then syncs the folder. Returns "" or the reason
  // ("cannot write: No space left on device", "cannot replace it: ...", or
  // what CheckOutputFile says); the temporary file is gone either way.
  std::string Commit();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  void Flush();
  void Discard();

  TNameLetters letters_;
  std::string path_, temp_, buffer_;
  int fd_ = -1;
  int error_ = 0;  // the first failure's errno
};

// Writes text to path through a TSafeFile. Returns "" or the reason.
std::string WriteFileSafely(const std::string &path, const std::string &text);

// Writes text to a new file of its own, named as the kind says, in $TMPDIR
// (/tmp without it), created so that it replaces nothing. Returns "" and sets
// path, or the reason (no file is left then).
std::string WriteFallbackFile(const std::string &text, const TOutputKind &kind, std::string &path);

// What the user is told when a file of this kind could not be put in place:
// "the trace was not saved to t.csv: REASON".
std::string NotSaved(const TOutputKind &kind, const std::string &path, const std::string &reason);

// Writes text to path (WriteFileSafely), and when that fails to the kind's
// fallback file. Returns "" when path was written, else what the user is told:
// "the CSV was not saved to t.csv: REASON; it is in FILE" (or why it is lost).
std::string SaveOrFallback(const std::string &path, const std::string &text, const TOutputKind &kind);

// Text made a piece at a time: it calls the function it is given with each
// piece, in order; called again, it makes the same pieces again (once for
// the target, once more for the fallback file). A text too large to hold
// whole (a tournament's CSV) is written so.
using TTextSource = std::function<void(const std::function<void(std::string_view)> &)>;
std::string WriteFileSafely(const std::string &path, const TTextSource &text);
// SaveOrFallback with text made a piece at a time; fallback, when given, is
// set to the file of its own that took the text (left as it was when none
// did).
std::string SaveOrFallback(const std::string &path, const TTextSource &text, const TOutputKind &kind,
                           std::string *fallback = nullptr);
