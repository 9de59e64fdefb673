#pragma once
// What the human player and the bot have in common: body, barrel and life
// marks, lives, reloading, 2.1-pixel steps with wall collisions, firing,
// taking hits, being placed anew, and four notifications.
#include <cstdint>

#include "objects/gameobject.h"
#include "base/canvas.h"

class TPlayer : public TGameObject {
 public:
  TPlayer() { player_ = this; }
  void Draw() override;

  virtual void OnKilled() {}
  virtual void OnWounded() {}
  virtual void OnEnemyKilled() {}
  virtual void OnEnemyFired() {}

  void PlaceAtRandom();
  void TurnLeft();
  void TurnRight();
  void MoveForward();
  void Fire();
  void Hit();
  void CheckContacts();

  TColor Color = 0;
  int32_t ReloadCount = 0;
  int32_t Lives = 0;
  int32_t TurnCount = 0;
};

// Calls f(player) for every registered player other than self, in slot order;
// missiles are passed over. When f returns a bool, true ends the walk.
template <typename F>
void ForEachOtherPlayer(const TGameObject *self, F &&f) {
  ForEachObject([&](TGameObject *o) {
    TPlayer *p = o->AsPlayer();
    if constexpr (std::is_same_v<decltype(f(p)), bool>) {
      return p != nullptr && p != self && f(p);
    } else {
      if (p != nullptr && p != self) f(p);
    }
  });
}
