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

  int32_t Number = 0;
};
