#pragma once
// A fresh game for each test: its own temporary working directory (so log.txt
// never lands in the tree), every global reset, the log captured in a memo
// with a fixed clock, and a back buffer that draws nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "log/memo.h"
#include "log/writelog.h"
#include "test_files.h"
#include "world/buffer.h"
#include "world/map.h"

// A memo that keeps its lines in memory, starting as the log window's does.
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

// Only the ring of walls: the whole playing area is free.
inline void OpenArena() {
  Map.Fill(false);
  for (int c = -1; c <= MapCols; ++c) Map(-1, c) = Map(MapRows, c) = true;
  for (int r = -1; r <= MapRows; ++r) Map(r, -1) = Map(r, MapCols) = true;
}

class TGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("skirmo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    ResetGame();
    SetLogMemo(&memo_);
    SetLogClock([] { return std::string("12:00:00"); });
    Buffer = std::make_unique<TNullBitmap>(ClientWidth, ClientHeight);
  }

  void TearDown() override {
    ResetGame();
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  // The messages written so far (memo lines without the time prefix).
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    const auto &lines = memo_.Lines();
    for (size_t i = 1; i < lines.size(); ++i) out.push_back(lines[i].substr(std::string("12:00:00 - ").size()));
    return out;
  }

  // The bytes of log.txt in the test's directory ("" when missing).
  static std::string LogBytes() { return ReadFile("log.txt"); }

  TStringMemo memo_;
  std::filesystem::path dir_;

 private:
  std::filesystem::path oldDir_;
  static inline int counter_ = 0;
};
