#pragma once
// WriteLog records one message: a time-stamped line in the log window (at most
// 129 lines kept) and the bare message, in Windows-1251 with CR LF, appended to
// log.txt in the working directory. It always returns normally: a log.txt that
// cannot be written is reported once (in the window and on stderr) and again
// once when writing works again; the window keeps every line meanwhile.
#include <functional>
#include <string>

class TLogMemo;

void WriteLog(const std::string &message);

// Where the memo lines go. Without a memo, WriteLog only writes the file.
void SetLogMemo(TLogMemo *memo);
// The time text in front of each memo line; the locale's time of day by default.
void SetLogClock(std::function<std::string()> clock);
std::string LocalTimeText();
// Normally each message reaches log.txt at once: the file is opened, written
// and closed for every message. While a TBatchedLogWrites lives, a batch run
// without windows gathers the lines instead and writes them 64 KiB at a time
// (the same bytes); when it ends, whatever is gathered is written, also when
// it ends by an exception. Failures are reported as for single messages.
class TBatchedLogWrites {
 public:
  TBatchedLogWrites();
  ~TBatchedLogWrites();
  TBatchedLogWrites(const TBatchedLogWrites &) = delete;
  TBatchedLogWrites &operator=(const TBatchedLogWrites &) = delete;
};
// While a TQuietLog lives, WriteLog writes nothing, neither to the window nor
// to log.txt: the game is being run again to show a tick that was played
// before, and what it says was said then.
class TQuietLog {
 public:
  TQuietLog();
  ~TQuietLog();
  TQuietLog(const TQuietLog &) = delete;
  TQuietLog &operator=(const TQuietLog &) = delete;
};

// Back to the start of a run: no memo, the locale's clock, no failure reported.
void ResetLog();
// True while writing log.txt fails (a failure has been reported).
bool LogFileFailing();
// True when a message has failed to reach log.txt since the last ResetLog,
// also when writing has worked again since.
bool LogFileIncomplete();
