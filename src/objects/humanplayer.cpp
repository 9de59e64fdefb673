/*
 * Turns the held-key bits into one tick of turning, moving and firing, then tests contacts from
 * the position reached.
 */
#include "objects/humanplayer.h"

#include "base/checked.h"
#include "world/keys.h"

THumanPlayer::THumanPlayer(TGame &game) : TPlayer(game) {
  Radius = 6;
  Color = clYellow;
  PlaceAtRandom();
}

std::string THumanPlayer::GetName() const { return "Игрок-человек"; }

void THumanPlayer::AppendName(std::string &out) const { out += "Игрок-человек"; }

void THumanPlayer::Tick() {
  // Counted before Fire, which refuses while the count is below ReloadTicks.
  Inc(ReloadCount);
  const unsigned keys = Game().Keys;
  if (keys & KeyLeft) TurnLeft();
  if (keys & KeyRight) TurnRight();
  if (keys & KeyUp) MoveForward();
  if (keys & KeyFire) Fire();
  CheckContacts();
}
