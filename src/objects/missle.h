#pragma once
// A missile: starts 11.6 pixels ahead of its shooter and flies 3.7 pixels a
// tick along the shooter's heading until it leaves across the top or left
// edge, enters a wall tile, or touches another object. It frees itself.
#include <cstdint>

#include "objects/gameobject.h"

class TPlayer;

class TMissle : public TGameObject {
 public:
  TMissle(TGame &game, TPlayer *shooter);
  ~TMissle() override;
  void Draw(TCanvas &canvas) override;
  void Describe(TDescription &d) const override;
  void Tick() override;
  std::string GetName() const override;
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
};
