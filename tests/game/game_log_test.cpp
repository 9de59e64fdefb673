// A whole short game through the frame loop, with scripted keys, checked
// against log.txt line for line. The expected lines are worked out from the
// game rules below, tick by tick; positions are rounded to what decides.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/canvas.h"
#include "null_canvas.h"
#include "bot/cpuplayer.h"
#include "game/frame.h"
#include "game_fixture.h"
#include "log/cp1251.h"
#include "objects/humanplayer.h"
#include "world/keys.h"
#include "world/map.h"

namespace {

class GameLog : public TGameTest {};

// The arena: the border ring, wall (4, 9) (x 288..319, y 128..159) in the
// path of the bot's first missile, and three walls that nothing reaches.
//
// Human H at (300, 198), heading 32 (due left); bot B at (200, 200), heading
// 16 (straight up). H lies 100 px away, bearing atan2(-2, 100) = -0.02 rad:
// not near, and outside B's cone (bearings -3pi/4 .. -pi/4).
//
// t1-t8   Space held; H's ReloadCount climbs to 8: no shot. B waits.
// t9      H's count is 9: Снаряд1 leaves at (288.4, 198) (slot 2), heading 32;
//         OnEnemyFired gives B event 1: 0 -> 1, TurnCount 64.
//         B's tick then turns right: heading 15.
// t10-t15 B turns right to 9. Heading d's cone is the bearings
//         (-(d+8)pi/32, -(d-8)pi/32); -0.02 first lies inside at d = 8.
// t16     B turns to 8 and sees H: TurnCount 0, event 3: 1 -> 2, and the
//         Attack automaton's event 0: 0 -> 2. Its entry z1: h = -pi/4 < phi =
//         -0.02, so it turns right (7) and steps to (201.62, 198.67); z2: B's
//         count is 16, so Снаряд2 leaves heading 7 (up and right, slot 3).
// t17-t23 Tick events steer right, 7 down to 0 (phi stays above each h).
// t24-    phi ~ 0.04 lies between h(0) = 0 and h(63) = pi/32 = 0.098: B
//         alternates 63, 0, 63, ... and walks right at y ~ 195.
// t26     B's count is 9 at its tick event: turns to 63, steps to (221.70,
//         194.89), fires Снаряд3 (heading 63, appended in slot 4, so it first
//         moves next frame). Снаряд1 (slot 2) moves to (225.5, 198): 4.9 px
//         from B, within 9: contact line, B's Hit: 3 lives, OnWounded, event 2.
//         In state 2 the Attack automaton gets event 2 first and, with Unhurt
//         still True, steers (63 -> 0), steps and tries to fire (count 1: no);
//         then z2 clears Unhurt. Then the wound line. Slot 2 is empty now.
// t27     The tick event, Unhurt False: Attack 2 -> 3 without a line; entry
//         z1, z2. From here state 3 steers, steps and fires on every event.
// t35     Count 9 again: B turns to 63 and fires Снаряд4 from (254.19, 197.06)
//         into slot 2, the highest empty one. It lies above B's slot, so it
//         moves in this frame, to (257.88, 197.42), and touches Снаряд3, still
//         at (262.70, 198.93), 5.1 px away (reach 6): one line, both freed.
// t40     Space held again; H's count is 31: Снаряд5 leaves at (288.4, 198) in
//         slot 4 (slots 2 and 4 empty). Event 1 to B: Monster in state 2 passes
//         it on; Attack state 3 steers (63 -> 0) and tries to fire (count 5:
//         no). Снаряд5 lies above H's slot: it moves this frame, to 284.7.
//         B's own tick event then turns back to 63: from here B's heading
//         ends on 63 in even ticks.
// t43     Снаряд2 has flown 27 steps of (2.86, -2.35) to (287.81, 127.93):
//         rounded (288, 128), tile (4, 9): the wall line.
// t44     Count 9: B turns to 63 and fires Снаряд6 into slot 3 (slots 2 and 3
//         empty); it moves this frame to (278.83, 198.45) and touches
//         Снаряд5, not yet moved, at (273.6, 198): 5.2 px. One line.
// t53     Count 9: B turns to 0 and fires Снаряд7 from (294.06, 197.78) into
//         slot 4; it moves this frame to (297.76, 197.78), 2.2 px from H in
//         slot 0: contact line, H wounded (3 lives).
// t54     Nothing: B at (284.5, 198.0) is still 15.5 px from H. It has been
//         near since about t35 but in sight all along, so no event 1.
TEST_F(GameLog, HumanFiresBotLooksAroundAttacksAndMissilesHit) {
  OpenArena(game);
  game.Map(4, 9) = true;
  game.Map(0, 0) = true;
  game.Map(6, 3) = true;
  game.Map(11, 15) = true;
  game.Randomize(5);
  auto *human = new THumanPlayer(game);
  auto *bot = new TCPUPlayer(game);
  human->X = 300;
  human->Y = 198;
  human->Direction = 32;
  bot->X = 200;
  bot->Y = 200;
  bot->Direction = 16;

  const std::string m = "Автомат \"Монстр\" ";
  const std::string a = "Автомат \"Атака\" ";
  const std::vector<std::pair<int, std::string>> expected = {
      {9, m + "запущен в состоянии 0 с событием e1"},
      {9, m + "перешёл из состояния 0 в состояние 1"},
      {9, m + "завершил обработку события e1 в состоянии 1"},
      {16, m + "запущен в состоянии 1 с событием e3"},
      {16, m + "перешёл из состояния 1 в состояние 2"},
      {16, a + "запущен в состоянии 0 с событием e0"},
      {16, a + "перешёл из состояния 0 в состояние 2"},
      {16, a + "завершил обработку события e0 в состоянии 2"},
      {16, m + "завершил обработку события e3 в состоянии 2"},
      {26, "Снаряд \"Снаряд1\" уничтожен: столкновение с объектом (\"Бот0\")"},
      {26, m + "запущен в состоянии 2 с событием e2"},
      {26, a + "запущен в состоянии 2 с событием e2"},
      {26, a + "завершил обработку события e2 в состоянии 2"},
      {26, m + "завершил обработку события e2 в состоянии 2"},
      {26, "Игрок \"Бот0\" был ранен"},
      {35, "Снаряд \"Снаряд4\" уничтожен: столкновение с объектом (\"Снаряд3\")"},
      {40, m + "запущен в состоянии 2 с событием e1"},
      {40, a + "запущен в состоянии 3 с событием e1"},
      {40, a + "завершил обработку события e1 в состоянии 3"},
      {40, m + "завершил обработку события e1 в состоянии 2"},
      {43, "Снаряд \"Снаряд2\" уничтожен: столкновение со стеной"},
      {44, "Снаряд \"Снаряд6\" уничтожен: столкновение с объектом (\"Снаряд5\")"},
      {53, "Снаряд \"Снаряд7\" уничтожен: столкновение с объектом (\"Игрок-человек\")"},
      {53, "Игрок \"Игрок-человек\" был ранен"},
  };

  std::vector<std::pair<int, std::string>> written;
  TNullCanvas canvas;
  for (int tick = 1; tick <= 54; ++tick) {
    const unsigned keys = tick <= 9 || tick == 40 ? KeyFire : 0;
    const size_t before = Messages().size();
    PlayTick(game, keys, sinks_);
    DrawScene(game, canvas, ClientWidth, ClientHeight);
    const auto all = Messages();
    for (size_t i = before; i < all.size(); ++i) written.emplace_back(tick, all[i]);

    if (tick == 26) {
      EXPECT_FALSE(bot->Unhurt);
      EXPECT_EQ(bot->State[1], 2);
    }
    if (tick == 27) {
      EXPECT_EQ(bot->State[1], 3) << "the tick event moved it, silently";
    }
  }

  EXPECT_EQ(written, expected);
  std::string bytes;
  for (const auto &line : expected) bytes += ToCp1251(line.second) + "\r\n";
  EXPECT_EQ(LogBytes(), bytes);

  EXPECT_EQ(human->Lives, 3);
  EXPECT_EQ(bot->Lives, 3);
  EXPECT_EQ(bot->State[0], 2);
  EXPECT_EQ(game.Ticks, 54u);
  EXPECT_EQ(game.NextNumber, 8);
  ASSERT_EQ(game.GameObjects.size(), 5u);
  for (size_t i = 2; i < game.GameObjects.size(); ++i)
    EXPECT_EQ(game.GameObjects[i], nullptr) << "every missile is gone";
  EXPECT_NEAR(bot->X, 284.55, 0.01);
  EXPECT_NEAR(bot->Y, 197.98, 0.01);
}

}  // namespace
