#include "objects/gameobject.h"

#include "base/errors.h"

std::vector<TGameObject *> GameObjects;
int32_t NextNumber = 0;

TGameObject::TGameObject() {
  // The highest empty slot, or a new one at the end.
  int chosen = -1;
  const int high = HighestSlot();
  for (int i = 0; i <= high; ++i)
    if (GameObjectAt(i) == nullptr) chosen = i;
  if (chosen < 0) {
    GameObjects.push_back(this);
  } else {
    GameObjects[static_cast<size_t>(chosen)] = this;
  }
}

TGameObject::~TGameObject() {
  for (auto &slot : GameObjects)
    if (slot == this) slot = nullptr;
}

TGameObject *TGameObject::Copy() const { throw EGameError("Abstract error: an object that cannot be copied"); }

void FreeAllObjects() {
  const int high = HighestSlot();
  for (int i = 0; i <= high; ++i) delete GameObjectAt(i);
}

void ResetRegistry() {
  FreeAllObjects();
  GameObjects.clear();
  GameObjects.shrink_to_fit();
  NextNumber = 0;
}
