#pragma once
// A missile: starts 11.6 pixels ahead of its shooter and flies 3.7 pixels a
// tick along the shooter's heading until it leaves across the top or left
// edge, enters a wall tile, or touches another object. It frees itself.
#include <cstdint>

#include "objects/gameobject.h"
#include "world/map.h"

class TPlayer;

// How far a missile reaches: it touches an object whose centre lies within
// its radius and the object's.
constexpr int32_t MissileRadius = 3;

// Whether a missile fired now by a player at (x, y) with this heading would
// strike a player of this radius whose centre stands at (tx, ty), as both
// stand: the missile flown as a missile flies (launched 11.6 pixels ahead,
// then 3.7 pixels a step, each position rounded to double when stored), and
// after each step the flight's own tests in its order: across the top or left
// edge (no), in a wall tile (no), within reach of the target (yes). The
// launch point is not tested, as in flight; no other object is. Nothing is
// created or written.
bool MissileWouldStrike(const TMap &map, double x, double y, int32_t direction, double tx, double ty,
                        int32_t targetRadius);

class TMissle : public TGameObject {
 public:
  TMissle(TGame &game, TPlayer *shooter);
  ~TMissle() override;
  void Draw(TCanvas &canvas) override;
  void Describe(TDescription &d) const override;
  void Tick() override;
  std::string GetName() const override;
  void AppendName(std::string &out) const override;
  TGameObject *Copy(TGame &into) const override { return new TMissle(*this, into); }

  int32_t Number = 0;
  // The slot of the player who fired it: whom a hit is credited to.
  int Shooter = -1;

 private:
  TMissle(const TMissle &other, TGame &into);
  // The first object in slot order that the missile touches, or nullptr:
  // from the game's lists of players and missiles, or by the registry's walk
  // where those do not hold every object or a reach would overflow.
  TGameObject *FirstTouched() const;
  TGameObject *FirstTouchedByWalk() const;
  // Tells the shooter that this missile ended without striking anyone.
  void Missed();
};
