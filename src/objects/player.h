#pragma once
// What the human player and the bot have in common: body, barrel and life
// marks, lives, reloading, 2.1-pixel steps with wall collisions, firing,
// taking hits, being placed anew, and four notifications.
#include <cstdint>

#include "base/canvas.h"
#include "objects/gameobject.h"

// Fire needs this many ticks since the last shot.
constexpr int32_t ReloadTicks = 9;

// What hit a player: a missile (its number, and the slot of the player who
// fired it), or the body of another player.
struct THitCause {
  int32_t Missile = -1;  // -1: the bodies touched
  int By = -1;           // the shooter's slot, or the other body's
};

class TPlayer : public TGameObject {
 public:
  explicit TPlayer(TGame &game) : TGameObject(game) { BecomePlayer(this); }
  void Draw(TCanvas &canvas) override;
  // A player is "human" unless a kind of player says otherwise.
  void Describe(TDescription &d) const override;

  virtual void OnKilled() {}
  virtual void OnWounded() {}
  virtual void OnEnemyKilled() {}
  virtual void OnEnemyFired() {}
  // A missile this player fired struck another player, or ended at a wall
  // or across the top or left edge.
  virtual void OnMissileStruck(int32_t /*missile*/) {}
  virtual void OnMissileMissed(int32_t /*missile*/) {}

  void PlaceAtRandom();
  void TurnLeft();
  void TurnRight();
  // Where one step forward would take the centre, and whether a wall
  // refuses it there: the one test of MoveForward, which also tells the bot
  // whether it is blocked (changing nothing).
  struct TStep {
    double X, Y;
    bool Blocked;
  };
  TStep NextStep() const;
  void MoveForward();
  void Fire();
  void Hit(const THitCause &cause = {});
  void CheckContacts();

  TColor Color = 0;
  int32_t ReloadCount = 0;
  int32_t Lives = 0;
  int32_t TurnCount = 0;

 protected:
  TPlayer(const TPlayer &other, TGame &into)
      : TGameObject(other, into),
        Color(other.Color),
        ReloadCount(other.ReloadCount),
        Lives(other.Lives),
        TurnCount(other.TurnCount) {
    BecomePlayer(this);
  }
};

// Calls f(player) for every registered player other than self, in slot order
// (the order of the registry's walk, which passes missiles over); when f
// returns a bool, true ends the walk. Players enter and leave the game
// between ticks, so the list stays as it is while f runs.
template <typename F>
void ForEachOtherPlayer(const TGameObject *self, F &&f) {
  const std::vector<TPlayer *> &players = self->Game().Players();
  for (size_t i = 0; i < players.size(); ++i) {
    TPlayer *p = players[i];
    if (p == self) continue;
    if constexpr (std::is_same_v<decltype(f(p)), bool>) {
      if (f(p)) return;
    } else {
      f(p);
    }
  }
}
