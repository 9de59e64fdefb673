#pragma once
// The whole state of a game at a moment, to take the game up again from there
// exactly: every object in its slot with every field, the bot's automata, the
// generator, the map and the globals. The map and the key table are not
// needed (the map never changes; the keys are set before every tick) but the
// map is kept all the same, so that a snapshot stands for itself.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "objects/gameobject.h"
#include "world/map.h"

class TGameSnapshot {
 public:
  // The game as it is now.
  TGameSnapshot();
  ~TGameSnapshot();
  TGameSnapshot(const TGameSnapshot &) = delete;
  TGameSnapshot &operator=(const TGameSnapshot &) = delete;

  // The game as it was: every object now registered is freed, and copies of
  // the snapshot's take their slots. Buffer and the log stay as they are.
  void Restore() const;

 private:
  std::mt19937 random_;
  TMap map_;
  int32_t nextNumber_;
  bool unhurt_, enemyWasVisible_, enemyWasNear_;
  std::vector<std::unique_ptr<TGameObject>> objects_;  // unregistered copies; nullptr: an empty slot
};
