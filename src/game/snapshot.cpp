#include "game/snapshot.h"

#include <algorithm>

#include "base/random.h"
#include "bot/attack.h"
#include "bot/cpuplayer.h"

namespace {

// Copies of the objects, slot for slot; a bot's copy attacks the copy of the
// player that the bot attacks.
std::vector<TGameObject *> CopyOf(const std::vector<TGameObject *> &objects) {
  std::vector<TGameObject *> copies;
  copies.reserve(objects.size());
  for (const TGameObject *o : objects) copies.push_back(o ? o->Copy() : nullptr);
  for (TGameObject *copy : copies) {
    auto *bot = dynamic_cast<TCPUPlayer *>(copy);
    if (!bot || !bot->Monster) continue;
    const auto at = std::find(objects.begin(), objects.end(), bot->Monster->Target);
    if (at != objects.end()) bot->Retarget(copies[static_cast<size_t>(at - objects.begin())]->AsPlayer());
  }
  return copies;
}

}  // namespace

TGameSnapshot::TGameSnapshot()
    : random_(RandomState()),
      map_(Map),
      nextNumber_(NextNumber),
      unhurt_(Unhurt),
      enemyWasVisible_(EnemyWasVisible),
      enemyWasNear_(EnemyWasNear),
      objects_(CopyOf(GameObjects)) {}

TGameSnapshot::~TGameSnapshot() {
  for (TGameObject *o : objects_) delete o;
}

void TGameSnapshot::Restore() const {
  FreeAllObjects();
  GameObjects = CopyOf(objects_);
  SetRandomState(random_);
  Map = map_;
  NextNumber = nextNumber_;
  Unhurt = unhurt_;
  EnemyWasVisible = enemyWasVisible_;
  EnemyWasNear = enemyWasNear_;
}
