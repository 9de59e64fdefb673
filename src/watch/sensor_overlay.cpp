/*
 * Works out a bot's view rays and sensor states as plain numbers, then draws them together with
 * its nearness circle. SensorShapeOf does the geometry without a canvas; DrawSensorOverlay picks
 * the bots out of the game's objects and draws each from such a shape.
 */
#include "watch/sensor_overlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bot/cpuplayer.h"
#include "base/geometry.h"
#include "base/rounding.h"

namespace {

// Where the ray from (x, y) at the angle meets the border of
// 0..right x 0..bottom.
void RayToEdge(long double x, long double y, long double angle, int right, int bottom, int &ex, int &ey) {
  const long double dx = std::cos(angle), dy = std::sin(angle);
  long double t = std::numeric_limits<long double>::infinity();
  // Each border the ray heads for gives a distance, and the nearest wins: from (100, 100) straight
  // along +x with right = 511, t is 411. The 1e-12 limits keep a ray parallel to a border from
  // dividing by almost zero.
  if (dx > 1e-12L) t = std::min(t, (right - x) / dx);
  if (dx < -1e-12L) t = std::min(t, -x / dx);
  if (dy > 1e-12L) t = std::min(t, (bottom - y) / dy);
  if (dy < -1e-12L) t = std::min(t, -y / dy);
  // A start outside the border can give a negative distance; the ray then ends where it starts.
  t = std::max<long double>(t, 0);
  ex = Round(x + t * dx);
  ey = Round(y + t * dy);
}

}  // namespace

TSensorShape SensorShapeOf(const TCPUPlayer &bot, int width, int height) {
  TSensorShape s{};
  s.CentreX = Round(bot.X);
  s.CentreY = Round(bot.Y);
  const int32_t edges[2] = {bot.Direction - HalfCone, bot.Direction + HalfCone};
  for (int k = 0; k < 2; ++k)
    RayToEdge(bot.X, bot.Y, HeadingAngle(edges[k]), width - 1, height - 1, s.EdgeX[k], s.EdgeY[k]);
  s.InSight = bot.EnemyInSight();
  s.Near = bot.EnemyNear();
  return s;
}

namespace {

void DrawSensors(const TCPUPlayer *bot, TCanvas &canvas, int width, int height) {
  const TSensorShape s = SensorShapeOf(*bot, width, height);
  const TColor pen = canvas.PenColor();
  const int penWidth = canvas.PenWidth();
  canvas.SetPenWidth(1);

  canvas.SetPenColor(s.Near ? NearColor : SensorOffColor);
  constexpr int Segments = 72;
  // The step is 5 degrees; i = 72 comes back to the starting angle and closes the circle.
  for (int i = 0; i <= Segments; ++i) {
    const long double a = 2 * Pi * i / Segments;
    const int x = Round(bot->X + NearDistance * std::cos(a));
    const int y = Round(bot->Y + NearDistance * std::sin(a));
    if (i == 0)
      canvas.MoveTo(x, y);
    else
      canvas.LineTo(x, y);
  }

  canvas.SetPenColor(s.InSight ? SightColor : SensorOffColor);
  for (int k = 0; k < 2; ++k) {
    canvas.MoveTo(s.CentreX, s.CentreY);
    canvas.LineTo(s.EdgeX[k], s.EdgeY[k]);
  }

  canvas.SetPenColor(pen);
  canvas.SetPenWidth(penWidth);
}

}  // namespace

void DrawSensorOverlay(const TGame &game, TCanvas &canvas, int width, int height) {
  game.ForEachObject([&](TGameObject *o) {
    if (const auto *bot = dynamic_cast<const TCPUPlayer *>(o)) DrawSensors(bot, canvas, width, height);
  });
}
