#pragma once
// The base of everything on the arena, and the registry of live objects.
//
// GameObjects is the only holder of game objects: a constructor enters the new
// object, its destructor empties the slot. The array never shrinks while a game
// runs, so an index that was valid once stays valid; every walk reads the
// highest index once when it starts and re-reads each slot when it comes to it,
// so objects may be created and freed during a walk.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "base/errors.h"

class TPlayer;

// Marks the copy of an object that a snapshot of the game keeps: it is not in
// the registry.
struct TUnregistered {};

class TGameObject {
 public:
  TGameObject();
  virtual ~TGameObject();
  TGameObject(const TGameObject &) = delete;
  TGameObject &operator=(const TGameObject &) = delete;

  virtual void Draw() = 0;
  virtual void Tick() = 0;
  virtual std::string GetName() = 0;
  // A copy of the object as it is now, not in the registry (for a snapshot
  // of the game). Every kind of object in the game has one; any other raises
  // an error.
  virtual TGameObject *Copy() const;
  // The object as a player, or nullptr: the walks over the registry ask this
  // of every object, so it is a field rather than a dynamic_cast.
  TPlayer *AsPlayer() const { return player_; }

  double X = 0;
  double Y = 0;
  int32_t Direction = 0;
  int32_t Radius = 0;

 protected:
  // The copy is no player until a player's copy says so.
  TGameObject(const TGameObject &other, TUnregistered)
      : X(other.X), Y(other.Y), Direction(other.Direction), Radius(other.Radius) {}
  TPlayer *player_ = nullptr;  // set by TPlayer
};

// The registry: nullptr marks an empty slot.
extern std::vector<TGameObject *> GameObjects;
// Serial numbers of the CPU player and of every missile.
extern int32_t NextNumber;

// The highest index of the registry (-1 when empty).
inline int HighestSlot() { return static_cast<int>(GameObjects.size()) - 1; }
// Slot i, range-checked against the registry's current length.
inline TGameObject *GameObjectAt(int i) {
  if (i < 0 || i > HighestSlot()) [[unlikely]]
    throw ERangeError("Range check error: registry slot " + std::to_string(i));
  return GameObjects[static_cast<size_t>(i)];
}

// Calls f(slot, object) for every live object, in slot order, by the walking
// rule. When f returns a bool, true ends the walk.
template <typename F>
void ForEachSlot(F &&f) {
  const int high = HighestSlot();
  for (int i = 0; i <= high; ++i) {
    TGameObject *o = GameObjectAt(i);
    if (o == nullptr) continue;
    if constexpr (std::is_same_v<decltype(f(i, o)), bool>) {
      if (f(i, o)) return;
    } else {
      f(i, o);
    }
  }
}

// The same walk as ForEachSlot, for callers that need only the object.
template <typename F>
void ForEachObject(F &&f) {
  ForEachSlot([&](int, TGameObject *o) { return f(o); });
}

// Frees every registered object, in slot order, and leaves every slot empty.
void FreeAllObjects();
// A fresh registry: frees what is left, drops the storage, NextNumber := 0.
void ResetRegistry();
