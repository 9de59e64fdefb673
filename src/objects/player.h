#pragma once
// What the human player and the bot have in common: body, barrel and life
// marks, lives, reloading, 2.1-pixel steps with wall collisions, firing,
// taking hits, being placed anew, and four notifications.
#include <cstdint>

#include "base/canvas.h"
#include "base/watchers.h"
#include "objects/gameobject.h"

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

 protected:
  TPlayer(const TPlayer &other, TUnregistered unregistered)
      : TGameObject(other, unregistered),
        Color(other.Color),
        ReloadCount(other.ReloadCount),
        Lives(other.Lives),
        TurnCount(other.TurnCount) {
    player_ = this;
  }
};

// What happens to a player, for those who watch the game: told as it happens,
// before the notifications that it causes.
struct TPlayEvent {
  enum TKind : uint8_t { Shot, Wounded, Killed };
  TKind Kind;
  const TPlayer *Player;  // who fired, or who was hit
  int32_t Number;         // Shot: the missile's number; Wounded: the lives left; Killed: 0
};
using TPlayWatch = TWatch<TPlayEvent>;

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
