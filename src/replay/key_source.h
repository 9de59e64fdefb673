#pragma once
// Where the keys of each tick come from: the keyboard, or an input script.
#include <cstdint>

#include "replay/script.h"

// Hands out the keys of a script tick by tick.
class TScriptPlayer {
 public:
  explicit TScriptPlayer(const TScript &script) : script_(script) {}
  // The keys of the next tick; false when the script has no more ticks.
  bool Next(unsigned &keys);
  // The script has no more ticks: Next would hand out none.
  bool AtEnd() const;
  uint64_t Played() const { return played_; }
  // The next tick handed out is tick t + 1 of the script (its end, when the
  // script is shorter).
  void Seek(uint64_t t);

 private:
  const TScript &script_;
  size_t run_ = 0;
  uint64_t inRun_ = 0;
  uint64_t played_ = 0;
};

// What the session asks before every new tick.
class TKeySource {
 public:
  virtual ~TKeySource() = default;
  // True when the keyboard drives the game; false when a script does, and
  // the keyboard then only works the windows (Escape and the watching keys).
  virtual bool KeyboardDrives() const = 0;
  // The keys of the next tick, given the keys held on the keyboard. False
  // when there is no tick to play: the script has come to its end.
  virtual bool Next(unsigned held, unsigned &keys) = 0;
  // There is no tick left to play: Next would return false. Known before
  // trying, so that a game standing at the last tick of its script is known
  // to be at its end.
  virtual bool AtEnd() const = 0;
  // The game goes on from tick t on a new branch: the next tick is t + 1.
  virtual void Seek(uint64_t t) = 0;
};

// The keyboard drives the game: a tick's keys are the keys held.
class TKeyboardKeys : public TKeySource {
 public:
  bool KeyboardDrives() const override { return true; }
  bool Next(unsigned held, unsigned &keys) override {
    keys = held;
    return true;
  }
  bool AtEnd() const override { return false; }
  void Seek(uint64_t) override {}
};

// A script sets the keys of every tick, until it ends.
class TScriptKeys : public TKeySource {
 public:
  explicit TScriptKeys(const TScript &script) : player_(script) {}
  bool KeyboardDrives() const override { return false; }
  bool Next(unsigned, unsigned &keys) override { return player_.Next(keys); }
  bool AtEnd() const override { return player_.AtEnd(); }
  void Seek(uint64_t t) override { player_.Seek(t); }

 private:
  TScriptPlayer player_;
};
