#pragma once
// The base of everything on the arena. An object belongs to one game: its
// constructor enters it in the game's registry (the highest empty slot, or a
// new one at the end), its destructor empties the slot.
#include <cstdint>
#include <string>
#include <vector>

#include "base/canvas.h"
#include "objects/description.h"
#include "objects/game.h"

class TPlayer;

class TGameObject {
 public:
  explicit TGameObject(TGame &game);
  virtual ~TGameObject();
  TGameObject(const TGameObject &) = delete;
  TGameObject &operator=(const TGameObject &) = delete;

  virtual void Draw(TCanvas &canvas) = 0;
  virtual void Tick() = 0;
  virtual std::string GetName() const = 0;
  // The name appended to a message being built: GetName() unless a kind of
  // object says it without a string of its own.
  virtual void AppendName(std::string &out) const { out += GetName(); }
  // What can be seen of the object: the kinds of object below add theirs to
  // the position and heading every object has.
  virtual void Describe(TDescription &d) const;
  // A copy of the object as it is now, belonging to the game `into` but not
  // entered in its registry (a copy of the game puts it in the same slot).
  // Every kind of object in the game has one; any other raises an error.
  virtual TGameObject *Copy(TGame &into) const;
  // The object as a player, or nullptr: the walks over the registry ask this
  // of every object, so it is a field rather than a dynamic_cast.
  TPlayer *AsPlayer() const { return player_; }
  TGame &Game() const { return *game_; }
  // The slot the object took when it was entered; it keeps it while it lives.
  int Slot() const { return slot_; }

  double X = 0;
  double Y = 0;
  int32_t Direction = 0;
  int32_t Radius = 0;

 protected:
  // The copy is no player until a player's copy says so.
  TGameObject(const TGameObject &other, TGame &into)
      : X(other.X), Y(other.Y), Direction(other.Direction), Radius(other.Radius), game_(&into), slot_(other.slot_) {}
  // The object is the player self: TPlayer's constructors say so, and the
  // game counts it among its players' changes and lists it with its players.
  void BecomePlayer(TPlayer *self);
  // Enters o in list (kept in slot order), or takes it out.
  template <typename T>
  static void EnterInOrder(std::vector<T *> &list, T *o);
  template <typename T>
  static void Leave(std::vector<T *> &list, const T *o);
  TPlayer *player_ = nullptr;  // set by TPlayer

 private:
  friend class TGame;
  TGame *game_;
  int slot_ = -1;
};

template <typename T>
void TGameObject::EnterInOrder(std::vector<T *> &list, T *o) {
  auto at = list.end();
  while (at != list.begin() && (*(at - 1))->Slot() > o->Slot()) --at;
  list.insert(at, o);
}

template <typename T>
void TGameObject::Leave(std::vector<T *> &list, const T *o) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == o) {
      list.erase(it);
      return;
    }
}
