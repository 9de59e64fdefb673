#pragma once
// A bot's two sensors drawn over the arena (F3 in the main window): the two
// edge rays of its view cone, 45 degrees either side of its heading, out to
// the arena's edge, and its nearness circle of 60 pixels. Each is drawn in its
// "on" colour while that sensor sees the enemy, in grey otherwise.
#include "base/canvas.h"
#include "objects/game.h"

class TCPUPlayer;

constexpr TColor SensorOffColor = 0x808080;
constexpr TColor SightColor = clLime;       // EnemyInSight
constexpr TColor NearColor = 0xFF8000;      // EnemyNear, orange

struct TSensorShape {
  int CentreX, CentreY;
  int EdgeX[2], EdgeY[2];  // where the rays heading+45 and heading-45 meet the arena's edge
  bool InSight, Near;
};

// The shape for a bot in an arena of width x height pixels.
TSensorShape SensorShapeOf(const TCPUPlayer &bot, int width, int height);
// Draws the shapes of every bot in the game, in slot order. The pen is left
// as it was found; the brush is not used.
void DrawSensorOverlay(const TGame &game, TCanvas &canvas, int width, int height);
