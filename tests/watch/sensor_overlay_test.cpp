// The sensor overlay (F3): its rays and circle are where the bot's sensors
// draw their lines, their colours say which sensor sees the enemy, and every
// bot of the game has its own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "objects/humanplayer.h"
#include "recording_canvas.h"
#include "watch/sensor_overlay.h"
#include "world/arena.h"

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;
// The double twin of kPi, for std::remainder, whose two arguments are doubles here.
constexpr double pi = std::numbers::pi;

class SensorOverlay : public TDuelTest {
 protected:
  // Places the enemy by angle and distance from where the bot stands now, so the bot must be
  // placed first.
  void PlaceHuman(long double bearing, long double distance) {
    human->X = static_cast<double>(bot->X + distance * std::cos(bearing));
    human->Y = static_cast<double>(bot->Y + distance * std::sin(bearing));
  }
};

TEST_F(SensorOverlay, RaysRunAlongTheConeEdgesToTheArenaEdge) {
  struct Case {
    double x, y;
    int direction;
  };
  for (const Case c : {Case{200, 100, 0}, Case{50, 300, 5}, Case{480, 20, 16}, Case{256, 192, 40}, Case{30, 330, 63}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " heading " + std::to_string(c.direction));
    bot->X = c.x;
    bot->Y = c.y;
    bot->Direction = c.direction;
    const TSensorShape shape = SensorShapeOf(*bot, ClientWidth, ClientHeight);
    // A full turn is 64 directions, and they count against the angle: direction 16 is -pi/2, which
    // is up on a canvas whose y grows downwards.
    const long double heading = -c.direction * kPi / 32;
    for (int k = 0; k < 2; ++k) {
      const int ex = shape.EdgeX[k], ey = shape.EdgeY[k];
      EXPECT_TRUE(ex == 0 || ex == ClientWidth - 1 || ey == 0 || ey == ClientHeight - 1) << ex << "," << ey;
      // The ray is an edge of the cone: a little inside it the enemy is seen,
      // a little outside it is not.
      const long double edge = std::atan2(static_cast<long double>(ey) - c.y, static_cast<long double>(ex) - c.x);
      const long double inward = k == 0 ? -1 : 1;  // heading+45 first, then heading-45
      // The remainder brings the difference into -pi to pi, so direction 63, with a heading near
      // -6.19, compares like any other. The tolerance allows for ray ends being whole pixels.
      EXPECT_NEAR(std::remainder(static_cast<double>(edge - heading), 2 * pi), k == 0 ? pi / 4 : -pi / 4, 0.02);
      // The step of 0.03 is wider than the tolerance of 0.02 above, so it crosses the true edge of
      // the cone even when the pixel end is slightly off.
      PlaceHuman(edge + inward * 0.03L, 30);
      EXPECT_TRUE(bot->EnemyInSight());
      PlaceHuman(edge - inward * 0.03L, 30);
      EXPECT_FALSE(bot->EnemyInSight());
    }
  }
}

TEST_F(SensorOverlay, ColoursFollowTheSensorsAndThePenIsLeftAsFound) {
  bot->X = 200;
  bot->Y = 150;
  bot->Direction = 0;
  struct Case {
    long double bearing, distance;
    TColor cone, circle;
  };
  // Ahead and far, ahead and near, behind and near, then behind at exactly NearDistance, which no
  // longer counts as near.
  const Case cases[] = {
      {0, 200, SightColor, SensorOffColor},
      {0, NearDistance - 0.5L, SightColor, NearColor},
      {kPi, NearDistance - 0.5L, SensorOffColor, NearColor},
      {kPi, NearDistance, SensorOffColor, SensorOffColor},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<double>(c.bearing)) + " at " + std::to_string(static_cast<double>(c.distance)));
    PlaceHuman(c.bearing, c.distance);
    TRecordingCanvas canvas;
    // A colour and width that the overlay doesn't draw with, so that a pen left changed shows in
    // the checks at the end.
    canvas.SetPenColor(clYellow);
    canvas.SetPenWidth(3);
    DrawSensorOverlay(game, canvas, ClientWidth, ClientHeight);
    std::set<TColor> lines;
    int circleLines = 0, rayLines = 0;
    for (const TCanvasOp &op : canvas.Ops) {
      ASSERT_NE(op.Kind, TCanvasOp::Fill);
      ASSERT_NE(op.Kind, TCanvasOp::Ellipse);
      if (op.Kind != TCanvasOp::Line) continue;
      EXPECT_EQ(op.Width, 1);
      // Lines are told apart by where they end: within a pixel of NearDistance from the bot is a
      // piece of the circle, anything else is a ray.
      const double r = std::hypot(op.A - bot->X, op.B - bot->Y);
      if (std::abs(r - NearDistance) < 1) {
        EXPECT_EQ(op.Pen, c.circle);
        ++circleLines;
      } else {
        EXPECT_EQ(op.Pen, c.cone);
        ++rayLines;
      }
    }
    // The circle is made of short lines, not an ellipse, so there must be many of them.
    EXPECT_GT(circleLines, 30);
    EXPECT_EQ(rayLines, 2);
    EXPECT_EQ(canvas.PenColor(), clYellow);
    EXPECT_EQ(canvas.PenWidth(), 3);
  }
}

// Two bots (bot against bot): each gets its circle and its rays, drawn from
// its own place, in slot order.
TEST_F(SensorOverlay, EveryBotHasItsOwn) {
  delete human;
  human = nullptr;
  TCPUPlayer *other = new TCPUPlayer(game);
  // The new bot must come first in slot order, since the rays expected below begin with its place.
  ASSERT_LT(other->Slot(), bot->Slot());
  Put(other, 100, 300, 16);
  Put(bot, 400, 80, 40);
  TRecordingCanvas canvas;
  DrawSensorOverlay(game, canvas, ClientWidth, ClientHeight);
  std::vector<std::pair<int, int>> rays;  // where each ray (a long line) starts
  // A ray is a move followed by a line longer than 100 pixels; the pieces of a circle are far
  // shorter and drop out.
  for (size_t i = 0; i + 1 < canvas.Ops.size(); ++i)
    if (canvas.Ops[i].Kind == TCanvasOp::Move && canvas.Ops[i + 1].Kind == TCanvasOp::Line &&
        std::hypot(canvas.Ops[i].A - canvas.Ops[i + 1].A, canvas.Ops[i].B - canvas.Ops[i + 1].B) > 100)
      rays.emplace_back(canvas.Ops[i].A, canvas.Ops[i].B);
  EXPECT_EQ(rays, (std::vector<std::pair<int, int>>{{100, 300}, {100, 300}, {400, 80}, {400, 80}}));
  int circles = 0;
  // Counts the moves that land on a circle, one for each circle drawn. The rays' moves start at a
  // bot's own centre, at distance 0, and aren't counted.
  for (const TCanvasOp &op : canvas.Ops)
    circles += op.Kind == TCanvasOp::Move && (std::abs(std::hypot(op.A - 100, op.B - 300) - NearDistance) < 1 ||
                                              std::abs(std::hypot(op.A - 400, op.B - 80) - NearDistance) < 1);
  EXPECT_EQ(circles, 2);
}

}  // namespace
