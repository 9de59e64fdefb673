#include "log/writelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>

#include "log/cp1251.h"
#include "log/memo.h"

namespace {

const char *const LogFileName = "log.txt";
constexpr int MemoKeep = 128;  // more than this and the first line goes

TLogMemo *Memo = nullptr;
std::function<std::string()> Clock = LocalTimeText;
bool Failing = false;

void AddMemoLine(const std::string &message) {
  if (!Memo) return;
  if (Memo->LineCount() > MemoKeep) Memo->DeleteFirstLine();
  Memo->AddLine(Clock() + " - " + message);
}

std::string FullLogPath() {
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return LogFileName;
  return std::string(cwd) + "/" + LogFileName;
}

// The open log.txt while it is kept open between messages (-1 otherwise).
int KeptFd = -1;
bool KeepOpen = false;

void CloseKept() {
  if (KeptFd >= 0) close(KeptFd);
  KeptFd = -1;
}

// Appends the bytes as one line with one write. On failure returns the reason
// and leaves no partial line behind when it can take it back; "" on success.
std::string AppendLine(const std::string &bytes) {
  int fd = KeptFd;
  if (fd < 0) fd = open(LogFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  std::string line = bytes + "\r\n";
  const char *p = line.data();
  size_t left = line.size();
  std::string reason;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (!reason.empty() && left < line.size()) {
    // Part of the line went out: cut the file back to where it was. The file
    // is appended to by this process alone, so the line ends at its end.
    struct stat st {};
    const auto written = static_cast<off_t>(line.size() - left);
    if (fstat(fd, &st) != 0 || st.st_size < written || ftruncate(fd, st.st_size - written) != 0)
      reason += "; a partial line was left in the file";
  }
  if (KeepOpen && reason.empty()) {
    KeptFd = fd;
    return reason;
  }
  // A failed kept file is opened afresh for the next message, so a log.txt
  // that works again is found.
  KeptFd = -1;
  if (close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
  return reason;
}

void Report(const std::string &text) {
  std::cerr << "skirmo: " << text << std::endl;
  AddMemoLine(text);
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
  AddMemoLine(message);
  std::string reason = AppendLine(ToCp1251(message));
  if (!reason.empty() && !Failing) {
    Failing = true;
    Report("cannot write " + FullLogPath() + ": " + reason +
           "; messages are kept in the log window only until it works again");
  } else if (reason.empty() && Failing) {
    Failing = false;
    Report("writing " + FullLogPath() + " works again");
  }
}

void SetLogMemo(TLogMemo *memo) { Memo = memo; }
void SetLogClock(std::function<std::string()> clock) { Clock = std::move(clock); }
bool LogFileFailing() { return Failing; }

void KeepLogFileOpen(bool keep) {
  KeepOpen = keep;
  if (!keep) CloseKept();
}

void ResetLog() {
  KeepLogFileOpen(false);
  Memo = nullptr;
  Clock = LocalTimeText;
  Failing = false;
}
