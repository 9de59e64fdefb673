#pragma once
// The lines of the log window, as WriteLog sees them. The Qt log window is one
// implementation; TStringMemo keeps the lines in memory (tests, headless runs).
#include <string>
#include <vector>

class TLogMemo {
 public:
  virtual ~TLogMemo() = default;
  virtual int LineCount() const = 0;
  virtual void DeleteFirstLine() = 0;
  virtual void AddLine(const std::string &utf8) = 0;
};

class TStringMemo : public TLogMemo {
 public:
  TStringMemo() : lines_{"Program Log"} {}
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  void DeleteFirstLine() override { lines_.erase(lines_.begin()); }
  void AddLine(const std::string &utf8) override { lines_.push_back(utf8); }
  const std::vector<std::string> &Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};
