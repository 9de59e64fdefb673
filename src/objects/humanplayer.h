#pragma once
// The player steered from the keyboard: left and right arrows turn it, the up
// arrow steps it forward, the space bar fires; each key held during a tick
// acts once in it.
#include "objects/player.h"

class THumanPlayer : public TPlayer {
 public:
  explicit THumanPlayer(TGame &game);
  void Tick() override;
  std::string GetName() const override;
  void AppendName(std::string &out) const override;
  TGameObject *Copy(TGame &into) const override { return new THumanPlayer(*this, into); }

 private:
  THumanPlayer(const THumanPlayer &other, TGame &into) : TPlayer(other, into) {}
};
