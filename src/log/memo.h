#pragma once
// The lines of the log window, as WriteLog sees them; the Qt log window is
// the memo of the game.
#include <array>
#include <cstdint>
#include <string>

class TLogMemo {
 public:
  virtual ~TLogMemo() = default;
  virtual int LineCount() const = 0;
  virtual void DeleteFirstLine() = 0;
  // The newest line goes (its lines' game went on from an earlier tick).
  virtual void DeleteLastLine() = 0;
  virtual void AddLine(const std::string &utf8) = 0;
};

// The most lines the log window's memo holds: WriteLog drops the first line
// of a memo that holds more than MemoLineLimit - 1 before adding the next.
inline constexpr int MemoLineLimit = 129;

// The memo's lines in a ring of MemoLineLimit strings that are reused, so a
// long game keeps no more text than the last lines it shows. Every line ever
// added has a serial number (the first one 0); lines that are deleted leave a
// gap at the front, so a number stays with its line as long as the line is
// held; only the newest line's number is given again when that line is
// deleted. Adding to a full ring deletes the first line first.
class TMemoLines : public TLogMemo {
 public:
  explicit TMemoLines(const std::string &firstLine);

  int LineCount() const override { return count_; }
  void DeleteFirstLine() override;
  void DeleteLastLine() override;
  void AddLine(const std::string &utf8) override;

  // Serial number of the first line held, and one past the last line added.
  uint64_t FirstNumber() const { return end_ - static_cast<uint64_t>(count_); }
  uint64_t EndNumber() const { return end_; }
  // The line with this serial number; it must be held.
  const std::string &Line(uint64_t number) const { return ring_[number % MemoLineLimit]; }

 private:
  std::array<std::string, MemoLineLimit> ring_;
  uint64_t end_ = 0;
  int count_ = 0;
};
