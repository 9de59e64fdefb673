#include "game/snapshot.h"

#include "base/random.h"
#include "bot/cpuplayer.h"
#include "bot/monstr.h"

namespace {

// Copies of the objects, slot for slot; a bot's copy attacks the copy of the
// player that the bot attacks. An object that cannot be copied raises an
// error, and the copies made so far go.
template <typename Objects>
std::vector<std::unique_ptr<TGameObject>> CopyOf(const Objects &objects) {
  std::vector<std::unique_ptr<TGameObject>> copies;
  copies.reserve(objects.size());
  for (const auto &o : objects) copies.emplace_back(o ? o->Copy() : nullptr);
  for (const auto &copy : copies) {
    auto *bot = dynamic_cast<TCPUPlayer *>(copy.get());
    if (!bot || !bot->Monster) continue;
    for (size_t i = 0; i < objects.size(); ++i)
      if (objects[i] && objects[i]->AsPlayer() == bot->Monster->Target) bot->Retarget(copies[i]->AsPlayer());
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

TGameSnapshot::~TGameSnapshot() = default;

void TGameSnapshot::Restore() const {
  auto copies = CopyOf(objects_);
  FreeAllObjects();
  GameObjects.clear();
  for (auto &copy : copies) GameObjects.push_back(copy.release());
  SetRandomState(random_);
  Map = map_;
  NextNumber = nextNumber_;
  Unhurt = unhurt_;
  EnemyWasVisible = enemyWasVisible_;
  EnemyWasNear = enemyWasNear_;
}
