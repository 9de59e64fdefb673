#include "log/writelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <iostream>

#include "base/fileio.h"
#include "base/textfile.h"
#include "log/cp1251.h"
#include "log/memo.h"

namespace {

// In a batch the lines are gathered and written a block at a time; the
// buffer keeps its capacity from block to block.
constexpr size_t BatchBytes = 64 * 1024;

// Why log.txt is not written when it is a FIFO or a socket.
std::string NotAFileReason(mode_t mode) {
  return FileTypeWords(mode) + ", not a regular file";
}

// Appends the bytes (whole lines) to the file with one write, opening and
// closing it. On failure returns the reason and leaves no partial line
// behind when it can take it back; "" on success.
std::string AppendBlock(const std::string &path, const std::string &block) {
  // Opened without blocking: a FIFO named log.txt would wait for a reader.
  // A FIFO or a socket is refused (their writes can stall the game); a
  // device such as /dev/null is written as a file is.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  struct stat what {};
  if (fd < 0 && errno == ENXIO && stat(path.c_str(), &what) == 0 && (S_ISFIFO(what.st_mode) || S_ISSOCK(what.st_mode)))
    return NotAFileReason(what.st_mode);
  if (fd < 0) return std::strerror(errno);
  if (fstat(fd, &what) == 0 && (S_ISFIFO(what.st_mode) || S_ISSOCK(what.st_mode))) {
    close(fd);
    return NotAFileReason(what.st_mode);
  }
  size_t written = 0;
  std::string reason;
  if (const int error = WriteAll(fd, block.data(), block.size(), written); error != 0) {
    reason = std::strerror(error);
    // Part of it went out (a file-size limit cuts a write short): the whole
    // lines that did stay, and the part of a line after them is cut back
    // out. The file is appended to by this game alone, so the block ends at
    // its end.
    const size_t last = written >= 2 ? block.rfind("\r\n", written - 2) : std::string::npos;
    const size_t whole = last == std::string::npos ? 0 : last + 2;
    if (written > whole) {
      struct stat st {};
      const auto partial = static_cast<off_t>(written - whole);
      if (fstat(fd, &st) != 0 || st.st_size < partial || ftruncate(fd, st.st_size - partial) != 0)
        reason += "; a partial line was left in the file";
    }
  }
  if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  return reason;
}

}  // namespace

TLogFile::TLogFile(std::string path, bool batched)
    : Report([](const std::string &text) { std::cerr << "skirmo: " << text << std::endl; }),
      path_(std::move(path)),
      batched_(batched) {}

TLogFile::~TLogFile() {
  Flush();
}

std::string TLogFile::FullPath() const {
  if (!path_.empty() && path_[0] == '/') return path_;
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  if (error) return path_;
  return cwd.string() + "/" + path_;
}

namespace {

// Where a text's conversion is kept: a hash of its length and of eight bytes
// at its start, its middle and its end (where the lines of one kind differ:
// the bot's prefix, a missile's number, the states and events). Two texts in
// one place are told apart by the whole text.
size_t ConvertedPlace(const std::string &text, size_t count) {
  const char *s = text.data();
  const size_t n = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  const auto mix = [&h](uint64_t word) { h = (h ^ word) * 0x100000001B3ull; };
  if (n >= 8) {
    uint64_t word;
    for (const size_t at : {size_t{0}, n / 2 - 4, n - 8}) {
      std::memcpy(&word, s + at, 8);
      mix(word);
    }
  } else {
    for (size_t i = 0; i < n; ++i) mix(static_cast<unsigned char>(s[i]));
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<size_t>(h >> 32) % count;
}

}  // namespace

void TLogFile::AppendLine(std::string &out, const std::string &message) {
  TConverted &c = converted_[ConvertedPlace(message, ConvertedCount)];
  // A place never used holds no line (a line has its CR LF at least).
  if (c.Line.empty() || c.Text != message) {
    c.Text = message;
    c.Line.clear();
    AppendCp1251(c.Line, message);
    c.Line += "\r\n";
  }
  out += c.Line;
}

void TLogFile::WriteLog(const std::string &message) {
  if (!batched_) {
    // The line alone, in the batch's buffer (empty but for this).
    AppendLine(pending_, message);
    Written(AppendBlock(path_, pending_));
    pending_.clear();
    return;
  }
  AppendLine(pending_, message);
  if (pending_.size() >= BatchBytes) Flush();
}

void TLogFile::Flush() {
  if (pending_.empty()) return;
  Written(AppendBlock(path_, pending_));
  pending_.clear();
}

void TLogFile::Written(const std::string &reason) {
  if (!reason.empty()) incomplete_ = true;
  if (!reason.empty() && !failing_) {
    failing_ = true;
    if (Report) Report("cannot write " + FullPath() + ": " + reason + "; " + Lost);
  } else if (reason.empty() && failing_) {
    failing_ = false;
    if (Report) Report("writing " + FullPath() + " works again");
  }
}

void AppendNumber(std::string &out, int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  if (std::strftime(buf, sizeof buf, "%X", &local) == 0) return "";
  return buf;
}

TGameLog::TGameLog(TLogMemo *memo, TLogFile *file, std::function<std::string()> clock)
    : memo_(memo), file_(file), clock_(std::move(clock)) {
  if (!file_) return;
  file_->Lost = "the log window shows the messages (its last 129 lines) until it works again";
  file_->Report = [this](const std::string &text) {
    std::cerr << "skirmo: " << text << std::endl;
    AddMemoLine(text);
  };
}

TGameLog::~TGameLog() {
  // The file may outlive this log: its reports go to stderr alone again, and
  // say what they said before there was a window.
  if (!file_) return;
  file_->Report = [](const std::string &text) { std::cerr << "skirmo: " << text << std::endl; };
  file_->Lost = TLogFile::LostAlone;
}

void TGameLog::AddMemoLine(const std::string &text) {
  if (!memo_) return;
  if (memo_->LineCount() >= MemoLineLimit) memo_->DeleteFirstLine();
  memo_->AddLine(clock_() + " - " + text);
  lineTicks_.push_back(tick_);
  // The lines that went first: the memo holds its own first line too.
  while (lineTicks_.size() > static_cast<size_t>(memo_->LineCount())) lineTicks_.pop_front();
}

void TGameLog::DropAfter(uint64_t t) {
  if (!memo_) return;
  while (!lineTicks_.empty() && lineTicks_.back() > t && memo_->LineCount() > 0) {
    memo_->DeleteLastLine();
    lineTicks_.pop_back();
  }
}

void TGameLog::WriteLog(const std::string &message) {
  // The memo line comes before the file is touched.
  AddMemoLine(message);
  if (file_) file_->WriteLog(message);
}
