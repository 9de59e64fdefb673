#include "objects/humanplayer.h"

#include "world/keys.h"
#include "base/checked.h"
#include "base/vkeys.h"

THumanPlayer::THumanPlayer() {
  Radius = 6;
  Color = clYellow;
  PlaceAtRandom();
}

std::string THumanPlayer::GetName() { return "Игрок-человек"; }

void THumanPlayer::Tick() {
  Inc(ReloadCount);
  if (Keys[VK_LEFT]) TurnLeft();
  if (Keys[VK_RIGHT]) TurnRight();
  if (Keys[VK_UP]) MoveForward();
  if (Keys[VK_SPACE]) Fire();
  CheckContacts();
}
