#pragma once
// A missile: starts 11.6 pixels ahead of its shooter and flies 3.7 pixels a
// tick along the shooter's heading until it leaves across the top or left
// edge, enters a wall tile, or touches another object. It frees itself.
#include <cstdint>

#include "objects/gameobject.h"

class TPlayer;

class TMissle : public TGameObject {
 public:
  explicit TMissle(TPlayer *shooter);
  ~TMissle() override = default;
  void Draw() override;
  void Tick() override;
  std::string GetName() override;
  TGameObject *Copy() const override { return new TMissle(*this, TUnregistered{}); }

  int32_t Number = 0;

 private:
  TMissle(const TMissle &other, TUnregistered unregistered) : TGameObject(other, unregistered), Number(other.Number) {}
};
