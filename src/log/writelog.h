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
// Normally log.txt is opened and closed for every message. A run without
// windows may keep it open from one message to the next instead: each message
// still reaches the file at once, in one write, and a failure closes it so the
// next message opens the file afresh. False closes it.
void KeepLogFileOpen(bool keep);
// Back to the start of a run: no memo, the locale's clock, no failure reported.
void ResetLog();
// True while writing log.txt fails (a failure has been reported).
bool LogFileFailing();
