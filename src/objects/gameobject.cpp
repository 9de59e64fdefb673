/*
 * Keeps a game's registry and its objects in step: constructing an object takes a slot, destroying
 * it empties that slot, and players are also held in a list in slot order. Copying a game clones
 * each object into its old slot, and copy assignment builds the copy aside, then swaps it in.
 * Every swap ends by pointing the objects at the game that now holds them, since their destructors
 * reach the registry through that pointer.
 */
#include "objects/gameobject.h"

#include <memory>

#include "base/errors.h"
#include "objects/player.h"

TGameObject::TGameObject(TGame &game) : game_(&game) {
  // The highest empty slot, or a new one at the end.
  int chosen = -1;
  const int high = game.HighestSlot();
  // No early exit: the last empty slot found wins, so with slots 1 and 3 of five empty, 3 is
  // taken.
  for (int i = 0; i <= high; ++i)
    if (game.GameObjectAt(i) == nullptr) chosen = i;
  if (chosen < 0) {
    slot_ = static_cast<int>(game.GameObjects.size());
    game.GameObjects.push_back(this);
  } else {
    slot_ = chosen;
    game.GameObjects[static_cast<size_t>(chosen)] = this;
  }
  ++game.registered_;
}

TGameObject::~TGameObject() {
  // An object is registered in its own slot or nowhere (a copy whose game
  // was never finished).
  auto &slots = game_->GameObjects;
  if (slot_ >= 0 && static_cast<size_t>(slot_) < slots.size() && slots[static_cast<size_t>(slot_)] == this) {
    slots[static_cast<size_t>(slot_)] = nullptr;
    --game_->registered_;
  }
  // Kept apart from the slot test: a copy not yet registered may already be in the player list.
  if (player_) {
    Leave(game_->players_, player_);
    ++game_->playerChanges_;
  }
}

void TGameObject::BecomePlayer(TPlayer *self) {
  player_ = self;
  EnterInOrder(game_->players_, self);
  ++game_->playerChanges_;
}

void TGameObject::Describe(TDescription &d) const {
  d.Add({TFact::X, 0, "x", X, 0});
  d.Add({TFact::Y, 0, "y", Y, 0});
  d.Add({TFact::Heading, 0, "heading", 0, Direction});
}

TGameObject *TGameObject::Copy(TGame &) const {
  throw EGameError("Abstract error: an object that cannot be copied");
}

TPlayer *TGame::PlayerAt(int i) const {
  if (i < 0 || i > HighestSlot()) return nullptr;
  const TGameObject *o = GameObjects[static_cast<size_t>(i)];
  return o ? o->AsPlayer() : nullptr;
}

TGame::TGame(const TGame &other)
    : Map(other.Map),
      NextNumber(other.NextNumber),
      Generator(other.Generator),
      Ticks(other.Ticks),
      Keys(other.Keys) {
  // Copies first, held until all are made: an object that cannot be copied
  // raises an error, and the copies made so far go.
  std::vector<std::unique_ptr<TGameObject>> copies;
  copies.reserve(other.GameObjects.size());
  // A null stands for an empty slot, so slot numbers such as a missile's Shooter still fit the
  // copy.
  for (const TGameObject *o : other.GameObjects) copies.emplace_back(o ? o->Copy(*this) : nullptr);
  // Reserved up front so that push_back cannot throw once release has given up ownership.
  GameObjects.reserve(copies.size());
  for (auto &copy : copies) {
    if (copy) ++registered_;
    GameObjects.push_back(copy.release());
  }
}

TGame &TGame::operator=(const TGame &other) {
  if (this != &other) {
    TGame copy(other);
    Swap(copy);
  }
  return *this;
}

TGame::TGame(TGame &&other) noexcept { Swap(other); }

TGame &TGame::operator=(TGame &&other) noexcept {
  if (this != &other) {
    // Takes this game's objects and frees them at the end of the block, after other's have moved
    // in.
    TGame old(std::move(*this));
    Swap(other);
  }
  return *this;
}

TGame::~TGame() { FreeAllObjects(); }

void TGame::Swap(TGame &other) noexcept {
  std::swap(Map, other.Map);
  GameObjects.swap(other.GameObjects);
  std::swap(NextNumber, other.NextNumber);
  std::swap(Generator, other.Generator);
  std::swap(Ticks, other.Ticks);
  std::swap(Keys, other.Keys);
  std::swap(playerChanges_, other.playerChanges_);
  players_.swap(other.players_);
  missiles_.swap(other.missiles_);
  std::swap(registered_, other.registered_);
  Rebind();
  other.Rebind();
}

void TGame::Rebind() {
  for (TGameObject *o : GameObjects)
    if (o) o->game_ = this;
}

void TGame::FreeAllObjects() {
  const int high = HighestSlot();
  for (int i = 0; i <= high; ++i) delete GameObjectAt(i);
}
