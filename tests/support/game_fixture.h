#pragma once
// A fresh game for each test: its own temporary working directory (so log.txt
// never lands in the tree), the game's log captured in a memo with a fixed
// clock and written to log.txt there, and no objects yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/memo.h"
#include "log/writelog.h"
#include "objects/game.h"
#include "test_files.h"
#include "world/map.h"

// A memo that keeps its lines in memory, starting as the log window's does.
class TStringMemo : public TLogMemo {
 public:
  TStringMemo() : lines_{"Program Log"} {}
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  void DeleteFirstLine() override { lines_.erase(lines_.begin()); }
  void DeleteLastLine() override { lines_.pop_back(); }
  void AddLine(const std::string &utf8) override { lines_.push_back(utf8); }
  const std::vector<std::string> &Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// The clock of the tests' memo lines.
inline std::string NoonClock() { return "12:00:00"; }

// Only the ring of walls: the whole playing area is free.
inline void OpenArena(TGame &game) { OpenMap(game.Map); }

// A folder of its own, made the working directory while the guard lives.
class TTestFolder {
 public:
  TTestFolder() : old_(std::filesystem::current_path()) {
    dir_ = std::filesystem::temp_directory_path() /
           ("skirmo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~TTestFolder() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  TTestFolder(const TTestFolder &) = delete;
  TTestFolder &operator=(const TTestFolder &) = delete;
  const std::filesystem::path &Path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
  static inline int counter_ = 0;
};

class TGameTest : public ::testing::Test {
 protected:

  // The messages written so far (memo lines without the time prefix).
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    const auto &lines = memo_.Lines();
    for (size_t i = 1; i < lines.size(); ++i) out.push_back(lines[i].substr(std::string("12:00:00 - ").size()));
    return out;
  }

  // The bytes of log.txt in the test's directory ("" when missing).
  static std::string LogBytes() { return ReadFile("log.txt"); }

  // Declared first: it is the working directory while everything else lives.
  TTestFolder folder_;
  TStringMemo memo_;
  TLogFile file_{"log.txt"};
  TGameLog log_{&memo_, &file_, NoonClock};
  // Where the game reports: lent to it for the whole test, so that whatever
  // the test calls directly reports as a tick would; a tick played lends the
  // same (PlayTick(game, keys, sinks_)). A test may point them elsewhere.
  TGameSinks sinks_{&log_, nullptr};
  TGame game;
  TLentSinks lent_{game, sinks_};
  const std::filesystem::path dir_ = folder_.Path();
};
