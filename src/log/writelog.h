#pragma once
// Where a game's messages go. WriteLog records one message: in the windowed
// game a time-stamped line in the log window (at most 129 lines kept) and the
// bare message, in Windows-1251 with CR LF, appended to log.txt. Each game
// has a sink of its own (the window and log.txt, log.txt alone for a run
// without windows, memory in a test, nothing for a quiet re-run), so two
// games in one process never mix their lines. WriteLog always returns
// normally: a log.txt that cannot be written is reported once, and once more
// when writing works again.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class TLogMemo;

// A number appended to a message in decimal, as std::to_string writes it,
// without a string of its own.
void AppendNumber(std::string &out, int64_t n);

class TLogSink {
 public:
  virtual ~TLogSink() = default;
  virtual void WriteLog(const std::string &message) = 0;
  // The messages from now on are those of tick t (0: the start), until the
  // next tick begins.
  virtual void BeginTick(uint64_t /*t*/) {}
  // The game goes on from tick t: what was played after it is no longer the
  // game's. A view of the lines drops theirs; log.txt keeps every line.
  virtual void DropAfter(uint64_t /*t*/) {}
};

// log.txt: each message is appended as one line. Normally the file is opened,
// written and closed for every message, so it holds every message at once;
// batched (a run without windows, which nobody watches), the lines are
// gathered and written 64 KiB at a time, the same bytes, and what is gathered
// is written by Flush and when the file object goes.
class TLogFile : public TLogSink {
 public:
  explicit TLogFile(std::string path = "log.txt", bool batched = false);
  ~TLogFile() override;
  TLogFile(const TLogFile &) = delete;
  TLogFile &operator=(const TLogFile &) = delete;

  void WriteLog(const std::string &message) override;
  void Flush();

  // True while writing fails (a failure has been reported).
  bool Failing() const { return failing_; }
  // True when a message has failed to reach the file, also when writing has
  // worked again since.
  bool Incomplete() const { return incomplete_; }
  // The file's path as reports give it: absolute.
  std::string FullPath() const;

  // Told once when writing fails ("cannot write PATH: reason; " and Lost)
  // and once when it works again ("writing PATH works again"); by default
  // on stderr.
  std::function<void(const std::string &)> Report;
  // What becomes of the messages while the file cannot be written, as the
  // run that writes them can say it.
  static constexpr const char *LostAlone = "the messages that miss it are lost";
  std::string Lost = LostAlone;

 private:
  void Written(const std::string &reason);
  // The message as a line of the file (Windows-1251, CR LF) appended to out.
  void AppendLine(std::string &out, const std::string &message);

  // The lines converted last, each in the place its text hashes to: a game
  // writes the same few lines again and again, and a line found here is
  // copied rather than converted. Each keeps its room, so a line converted
  // again allocates nothing once they have grown.
  struct TConverted {
    std::string Text, Line;
  };
  static constexpr size_t ConvertedCount = 64;
  std::array<TConverted, ConvertedCount> converted_;

  std::string path_;
  bool batched_;
  std::string pending_;
  bool failing_ = false;
  bool incomplete_ = false;
};

// The time of day in the locale's long format, as the log window shows it.
std::string LocalTimeText();

// The log of a game in its windows (and of the tests): each message a line
// "TIME - message" in the memo and the bare message in the file; either may
// be missing. A failure to write the file is reported on stderr and in the
// memo. The memo's lines are known by their ticks, so that when the game goes
// on from an earlier tick the lines of the ticks after it leave the memo.
class TGameLog : public TLogSink {
 public:
  explicit TGameLog(TLogMemo *memo, TLogFile *file = nullptr, std::function<std::string()> clock = LocalTimeText);
  ~TGameLog() override;
  TGameLog(const TGameLog &) = delete;
  TGameLog &operator=(const TGameLog &) = delete;

  void WriteLog(const std::string &message) override;
  void BeginTick(uint64_t t) override { tick_ = t; }
  void DropAfter(uint64_t t) override;
  void SetMemo(TLogMemo *memo) {
    memo_ = memo;
    lineTicks_.clear();
  }
  TLogMemo *Memo() const { return memo_; }

 private:
  void AddMemoLine(const std::string &text);

  TLogMemo *memo_;
  TLogFile *file_;
  std::function<std::string()> clock_;
  uint64_t tick_ = 0;
  // The tick of each line this log has added to the memo and the memo still
  // holds, the last one last.
  std::deque<uint64_t> lineTicks_;
};
