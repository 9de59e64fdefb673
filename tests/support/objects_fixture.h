#pragma once
// Players and missiles on a hand-built arena. A journal records, in one
// sequence, every log message and every notification a test player receives,
// so tests can check the order in which Hit, Fire and the missile act.
// Positions are checked against the movement formulas written out here in
// long double, independently of the game's own helpers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "world/map.h"
#include "log/memo.h"
#include "objects/gameobject.h"
#include "objects/missle.h"
#include "objects/player.h"

namespace objtest {

// Every log message ("log: ...") and notification ("Name.OnWounded") in order.
inline std::vector<std::string> Journal;

// Passes memo lines on to the fixture's memo and copies each message into the
// journal.
class TJournalMemo : public TLogMemo {
 public:
  explicit TJournalMemo(TLogMemo &inner) : inner_(inner) {}
  int LineCount() const override { return inner_.LineCount(); }
  void DeleteFirstLine() override { inner_.DeleteFirstLine(); }
  void DeleteLastLine() override { inner_.DeleteLastLine(); }
  void AddLine(const std::string &utf8) override {
    inner_.AddLine(utf8);
    Journal.push_back("log: " + utf8.substr(std::string("12:00:00 - ").size()));
  }

 private:
  TLogMemo &inner_;
};

// A player with a fixed name, placed by hand (no random draws), whose Tick
// runs an optional action and whose notifications go to the journal.
class TTestPlayer : public TPlayer {
 public:
  TTestPlayer(TGame &game, std::string name, double x, double y, int32_t direction = 0)
      : TPlayer(game), name_(std::move(name)) {
    Radius = 6;
    Color = clLime;
    Lives = 4;
    X = x;
    Y = y;
    Direction = direction;
  }
  std::string GetName() const override { return name_; }
  void Tick() override {
    if (OnTick) OnTick(*this);
  }
  void OnKilled() override { Note("OnKilled"); }
  void OnWounded() override { Note("OnWounded"); }
  void OnEnemyKilled() override { Note("OnEnemyKilled"); }
  void OnEnemyFired() override { Note("OnEnemyFired"); }

  std::function<void(TTestPlayer &)> OnTick;
  // Called after the journal entry of every notification.
  std::function<void(const std::string &)> OnNote;

 private:
  void Note(const std::string &what) {
    Journal.push_back(name_ + "." + what);
    if (OnNote) OnNote(what);
  }
  std::string name_;
};


// The movement formulas, written out: the angle of heading d is -d * (pi/32)
// with pi = acosl(-1); a coordinate moves by len * cos (or sin) of it, all in
// long double, and is rounded to double once, when stored.
inline long double AngleOf(int32_t d) { return -static_cast<long double>(d) * (acosl(-1.0L) / 32); }
inline double StepX(double x, int32_t d, long double len) { return static_cast<double>(x + len * cosl(AngleOf(d))); }
inline double StepY(double y, int32_t d, long double len) { return static_cast<double>(y + len * sinl(AngleOf(d))); }

inline uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

class TObjectTest : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    Prepare();
  }

  // A fresh game inside one test, for tables whose rows each need one.
  void Fresh() {
    game = TGame();
    Prepare();
  }

  // The missiles in the registry, in slot order.
  std::vector<TMissle *> Missiles() const {
    std::vector<TMissle *> out;
    for (auto *o : game.GameObjects)
      if (auto *m = dynamic_cast<TMissle *>(o)) out.push_back(m);
    return out;
  }

 private:
  void Prepare() {
    Journal.clear();
    sinks_.Log = &journalLog_;
    OpenArena(game);
  }
  TJournalMemo journalMemo_{memo_};
  TGameLog journalLog_{&journalMemo_, &file_, NoonClock};
};

}  // namespace objtest
