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

// What the windowed game asks before every tick.
class TKeySource {
 public:
  virtual ~TKeySource() = default;
  // True when the keyboard sets the key table; false when a script does, and
  // the keyboard then only works the window (Escape and the watching keys).
  virtual bool KeyboardDrives() const = 0;
  // Before a tick: the key table is made ready for it. False when there is no
  // tick to run: the script has come to its end.
  virtual bool NextTick() = 0;
  // The ticks handed out so far.
  virtual uint64_t Ticks() const = 0;
  // The game goes on from tick t on a new branch: the next tick is t + 1.
  virtual void Seek(uint64_t t) = 0;
};

// The keyboard drives the game: the key table holds what is held.
class TKeyboardKeys : public TKeySource {
 public:
  bool KeyboardDrives() const override { return true; }
  bool NextTick() override;
  uint64_t Ticks() const override { return ticks_; }
  void Seek(uint64_t t) override { ticks_ = t; }

 private:
  uint64_t ticks_ = 0;
};

// A script sets the keys of every tick, until it ends.
class TScriptKeys : public TKeySource {
 public:
  explicit TScriptKeys(const TScript &script) : player_(script) {}
  bool KeyboardDrives() const override { return false; }
  bool NextTick() override;
  uint64_t Ticks() const override { return player_.Played(); }
  void Seek(uint64_t t) override { player_.Seek(t); }

 private:
  TScriptPlayer player_;
};
