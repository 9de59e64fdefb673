#include "log/writelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

#include "base/fileio.h"
#include "log/cp1251.h"
#include "log/memo.h"

namespace {

const char *const LogFileName = "log.txt";

TLogMemo *Memo = nullptr;
std::function<std::string()> Clock = LocalTimeText;
bool Failing = false;
bool Incomplete = false;  // some message missed the file since the last reset

void AddMemoLine(const std::string &message) {
  if (!Memo) return;
  if (Memo->LineCount() >= MemoLineLimit) Memo->DeleteFirstLine();
  Memo->AddLine(Clock() + " - " + message);
}

std::string FullLogPath() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return LogFileName;
  return std::string(cwd) + "/" + LogFileName;
}

// In a batch run the lines are gathered here and written a block at a time;
// the buffer keeps its capacity from block to block.
constexpr size_t BatchBytes = 64 * 1024;
bool Batch = false;
int Quiet = 0;  // TQuietLog guards alive
std::string Pending;

// Appends the bytes (whole lines) to log.txt with one write, opening and
// closing the file. On failure returns the reason and leaves no partial line
// behind when it can take it back; "" on success.
std::string AppendBlock(const std::string &block) {
  int fd = open(LogFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  size_t written = 0;
  std::string reason;
  if (const int error = WriteAll(fd, block.data(), block.size(), written); error != 0) {
    reason = std::strerror(error);
    if (written > 0) {
      // Part of it went out: cut the file back to where it was. The file is
      // appended to by this process alone, so the block ends at its end.
      struct stat st {};
      const auto partial = static_cast<off_t>(written);
      if (fstat(fd, &st) != 0 || st.st_size < partial || ftruncate(fd, st.st_size - partial) != 0)
        reason += "; a partial line was left in the file";
    }
  }
  if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  return reason;
}

void Report(const std::string &text) {
  std::cerr << "skirmo: " << text << std::endl;
  AddMemoLine(text);
}

// Reports a failure to write log.txt once, and once more when it works again.
void Written(const std::string &reason) {
  if (!reason.empty()) Incomplete = true;
  if (!reason.empty() && !Failing) {
    Failing = true;
    Report("cannot write " + FullLogPath() + ": " + reason +
           "; messages are kept in the log window only until it works again");
  } else if (reason.empty() && Failing) {
    Failing = false;
    Report("writing " + FullLogPath() + " works again");
  }
}

}  // namespace

std::string LocalTimeText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  if (std::strftime(buf, sizeof buf, "%X", &local) == 0) return "";
  return buf;
}

void WriteLog(const std::string &message) {
  if (Quiet > 0) return;
  AddMemoLine(message);
  if (!Batch) {
    Written(AppendBlock(ToCp1251(message) + "\r\n"));
    return;
  }
  AppendCp1251(Pending, message);
  Pending += "\r\n";
  if (Pending.size() < BatchBytes) return;
  Written(AppendBlock(Pending));
  Pending.clear();
}

void SetLogMemo(TLogMemo *memo) { Memo = memo; }
void SetLogClock(std::function<std::string()> clock) { Clock = std::move(clock); }
bool LogFileFailing() { return Failing; }
bool LogFileIncomplete() { return Incomplete; }

TQuietLog::TQuietLog() { ++Quiet; }
TQuietLog::~TQuietLog() { --Quiet; }

TBatchedLogWrites::TBatchedLogWrites() { Batch = true; }

TBatchedLogWrites::~TBatchedLogWrites() {
  Batch = false;
  if (!Pending.empty()) Written(AppendBlock(Pending));
  Pending = std::string();  // the batch is over: its buffer goes
}

void ResetLog() {
  Batch = false;
  Pending.clear();
  Memo = nullptr;
  Clock = LocalTimeText;
  Failing = false;
  Incomplete = false;
}
