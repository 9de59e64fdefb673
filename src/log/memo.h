#pragma once
// The lines of the log window, as WriteLog sees them; the Qt log window is
// the memo of the game.
#include <string>

class TLogMemo {
 public:
  virtual ~TLogMemo() = default;
  virtual int LineCount() const = 0;
  virtual void DeleteFirstLine() = 0;
  virtual void AddLine(const std::string &utf8) = 0;
};
