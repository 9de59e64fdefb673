// The Attack automaton (automaton 1 of the built-in bot): its rules as a
// table, the steering step at the boundaries of its plain-number comparison,
// and the lines it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "automaton_lines.h"
#include "bot/automaton.h"
#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "objects/humanplayer.h"
#include "objects/missle.h"
#include "world/map.h"

namespace {

// The Attack automaton's own lines.
std::string Start(int state, int e) { return AStart(state, e); }
std::string Move(int from, int to) { return AMove(from, to); }
std::string Finish(int e, int state) { return AFinish(e, state); }

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr int Attack = 1;

class AttackAutomaton : public TDuelTest {
 protected:
  // The bot apart from the target, heading right: every steering step turns
  // right (the bearing pi/2 is never below the heading), so each z1 takes
  // Direction one down and steps once; ReloadCount 9 lets the first z2
  // launch a missile.
  void Arrange() {
    Apart();
    bot->ReloadCount = 9;
  }

  const TMissle *MissileNumbered(int32_t number) const {
    const TMissle *found = nullptr;
    game.ForEachObject([&](TGameObject *o) {
      auto *m = dynamic_cast<TMissle *>(o);
      if (m && m->Number == number) found = m;
      return found != nullptr;
    });
    return found;
  }
};

struct Row {
  int state;
  int event;
  bool unhurt;
  bool acts;  // one steering step, one step forward, one shot
  int next;
  std::vector<std::string> lines;
};

TEST_F(AttackAutomaton, RulesOfEveryStateForEveryKindOfEvent) {
  const std::vector<Row> rows = {
      // State 0 waits for event 0; x2 is always False, so Unhurt picks 2 or 3.
      {0, 0, true, true, 2, {Start(0, 0), Move(0, 2), Finish(0, 2)}},
      {0, 0, false, true, 3, {Start(0, 0), Move(0, 3), Finish(0, 3)}},
      {0, 1, true, false, 0, {Start(0, 1), Finish(1, 0)}},
      {0, 5, true, false, 0, {Start(0, 5), Finish(5, 0)}},
      {0, 7, false, false, 0, {Start(0, 7), Finish(7, 0)}},
      {0, 1024, true, false, 0, {}},
      {0, 1024, false, false, 0, {}},
      // State 1 (never reached while x2 is False) leaves at once.
      {1, 1, true, true, 2, {Start(1, 1), Move(1, 2), Finish(1, 2)}},
      {1, 0, false, true, 3, {Start(1, 0), Move(1, 3), Finish(0, 3)}},
      {1, 1024, true, true, 2, {}},
      {1, 6, true, false, 0, {Start(1, 6), Move(1, 0), Finish(6, 0)}},
      // State 2 steers, steps and fires while Unhurt, on any event.
      {2, 1, true, true, 2, {Start(2, 1), Finish(1, 2)}},
      {2, 0, true, true, 2, {Start(2, 0), Finish(0, 2)}},
      {2, 42, true, true, 2, {Start(2, 42), Finish(42, 2)}},
      {2, 1024, true, true, 2, {}},
      {2, 3, false, true, 3, {Start(2, 3), Move(2, 3), Finish(3, 3)}},
      // The tick event moves it to 3 without a line; the entry actions run.
      {2, 1024, false, true, 3, {}},
      // 5, 6 and 7 still act before the return to 0, which has no entry action.
      {2, 5, true, true, 0, {Start(2, 5), Move(2, 0), Finish(5, 0)}},
      {2, 6, true, true, 0, {Start(2, 6), Move(2, 0), Finish(6, 0)}},
      {2, 7, true, true, 0, {Start(2, 7), Move(2, 0), Finish(7, 0)}},
      // Rule c chose 3, rule d overrides: no entry actions of state 3.
      {2, 7, false, false, 0, {Start(2, 7), Move(2, 0), Finish(7, 0)}},
      // State 3 acts while not Unhurt and has no way back but 5, 6, 7.
      {3, 1, false, true, 3, {Start(3, 1), Finish(1, 3)}},
      {3, 1024, false, true, 3, {}},
      {3, 2, true, false, 3, {Start(3, 2), Finish(2, 3)}},
      {3, 1024, true, false, 3, {}},
      {3, 5, false, true, 0, {Start(3, 5), Move(3, 0), Finish(5, 0)}},
      {3, 6, true, false, 0, {Start(3, 6), Move(3, 0), Finish(6, 0)}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE("state " + std::to_string(row.state) + ", event " + std::to_string(row.event) +
                 ", Unhurt " + (row.unhurt ? "true" : "false"));
    Arrange();
    bot->State[0] = 2;  // the Monster automaton attacks: it plays no part here
    bot->State[Attack] = row.state;
    bot->Unhurt = row.unhurt;
    const int32_t numberBefore = game.NextNumber;

    const Lines lines = During([&] { bot->HandleEvent(Attack, row.event); });

    EXPECT_EQ(bot->State[Attack], row.next);
    EXPECT_EQ(bot->State[0], 2) << "the Attack automaton changed the Monster's state";
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(bot->Unhurt, row.unhurt) << "only the Monster automaton writes Unhurt";
    if (row.acts) {
      EXPECT_EQ(bot->Direction, 63);
      EXPECT_NEAR(bot->X, 200 + 2.1 * std::cos(kPi / 32), 1e-9);
      EXPECT_NEAR(bot->Y, 100 + 2.1 * std::sin(kPi / 32), 1e-9);
      EXPECT_EQ(game.NextNumber, numberBefore + 1) << "one missile";
      EXPECT_EQ(bot->ReloadCount, 0);
      // z1 before z2: the missile leaves after the turn and the step, along
      // the new heading, 11.6 pixels ahead of the new position.
      const TMissle *missile = MissileNumbered(numberBefore);
      ASSERT_NE(missile, nullptr);
      EXPECT_EQ(missile->Direction, 63);
      EXPECT_NEAR(missile->X, bot->X + 11.6 * std::cos(kPi / 32), 1e-9);
      EXPECT_NEAR(missile->Y, bot->Y + 11.6 * std::sin(kPi / 32), 1e-9);
    } else {
      EXPECT_EQ(bot->Direction, 0);
      EXPECT_EQ(bot->X, 200);
      EXPECT_EQ(bot->Y, 100);
      EXPECT_EQ(game.NextNumber, numberBefore) << "no missile";
    }
  }
}

TEST_F(AttackAutomaton, SteeringComparesBearingAndHeadingAsPlainNumbers) {
  struct Case {
    int direction;
    double dx, dy;  // target relative to the player
    bool left;
    const char *why;
  };
  const std::vector<Case> cases = {
      {0, 100, 0, false, "straight ahead: phi = h = 0, equality turns right"},
      {0, 100, -1, true, "just above the heading"},
      {0, 100, 1, false, "just below the heading"},
      {1, 100, 0, false, "heading 1 is h = -pi/32, bearing 0 lies above it"},
      {63, 100, 0, true, "heading 63 is h = +pi/32, not -63pi/32"},
      {32, -100, 0, false, "exactly left: phi = +pi does not lie below h = +pi"},
      {32, 0, -100, true, "heading 32 is h = +pi: up lies below it"},
      {32, 0, 100, true, "down"},
      {32, 100, 0, true, "behind"},
      {32, -100, 1, true, "left, a little below"},
      {32, -100, -1, true, "left, a little above"},
      {16, 0, -100, true, "exactly above: the double h lies just above the long double -pi/2"},
      {16, 1, -100, false, "a little right of above"},
      {48, 0, 100, false, "exactly below: phi = pi/2 lies above the double h"},
      {31, -100, 5, false, "across due left the player turns the long way round"},
      {33, -100, -5, true, "the same from the other side"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("Direction " + std::to_string(c.direction) + ": " + c.why);
    Put(bot, 256, 192, c.direction);
    Put(human, 256 + c.dx, 192 + c.dy);
    bot->TurnedLeft = !c.left;
    // z1 alone: state 2 runs z1 and z2 on the silent tick event, and z2 does
    // nothing before the gun has reloaded.
    bot->State[Attack] = 2;
    bot->Unhurt = true;
    bot->ReloadCount = 0;

    EXPECT_TRUE(During([&] { bot->HandleEvent(Attack, TickEvent); }).empty());

    const int turned = c.left ? (c.direction + 1) % 64 : (c.direction + 63) % 64;
    EXPECT_EQ(bot->Direction, turned);
    EXPECT_EQ(bot->TurnedLeft, c.left);
    EXPECT_EQ(bot->State[Attack], 2);
    // One step of 2.1 along the new heading.
    EXPECT_NEAR(bot->X, 256 + 2.1 * std::cos(-turned * kPi / 32), 1e-9);
    EXPECT_NEAR(bot->Y, 192 + 2.1 * std::sin(-turned * kPi / 32), 1e-9);
  }
}

TEST_F(AttackAutomaton, WallLineFallsBetweenStartAndFinish) {
  // The step after turning to heading 63 ends at x = 128.59, in wall tile (3, 4).
  game.Map(3, 4) = true;
  Put(bot, 126.5, 100, 0);
  bot->ReloadCount = 9;
  Put(human, 400, 300);
  bot->State[Attack] = 2;

  bot->HandleEvent(Attack, 1);
  EXPECT_EQ(Messages(), (Lines{Start(2, 1), "Игрок \"Бот0\" столкнулся со стеной", Finish(1, 2)}));
  EXPECT_EQ(bot->Direction, 63);
  EXPECT_EQ(bot->X, 126.5);
  EXPECT_EQ(bot->Y, 100);
  EXPECT_EQ(bot->ReloadCount, 0) << "it fires all the same";

  // The tick event: the wall line alone (heading 62 steps to x = 128.56).
  bot->HandleEvent(Attack, TickEvent);
  EXPECT_EQ(Messages().size(), 4u);
  EXPECT_EQ(Messages().back(), "Игрок \"Бот0\" столкнулся со стеной");
  EXPECT_EQ(bot->Direction, 62);
}

TEST_F(AttackAutomaton, TurnedLeftKeepsTheLastSenseAfterReturningToWaiting) {
  Put(bot, 200, 100, 0);
  Put(human, 200, 10);  // straight up: a left turn
  bot->State[Attack] = 2;

  bot->HandleEvent(Attack, 5);
  ASSERT_EQ(bot->State[Attack], 0);
  EXPECT_TRUE(bot->TurnedLeft);
  EXPECT_EQ(bot->Direction, 1);

  bot->HandleEvent(Attack, 5);
  bot->HandleEvent(Attack, TickEvent);
  EXPECT_TRUE(bot->TurnedLeft);
  EXPECT_EQ(bot->Direction, 1);
}

}  // namespace
