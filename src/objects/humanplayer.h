#pragma once
// The player steered from the keyboard: left and right arrows turn it, the up
// arrow steps it forward, the space bar fires; each held key acts once a tick.
#include "objects/player.h"

class THumanPlayer : public TPlayer {
 public:
  THumanPlayer();
  void Tick() override;
  std::string GetName() override;
  TGameObject *Copy() const override { return new THumanPlayer(*this, TUnregistered{}); }

 private:
  THumanPlayer(const THumanPlayer &other, TUnregistered unregistered) : TPlayer(other, unregistered) {}
};
