// The CPU player: creation, the two sensors at their boundaries, and the
// events that its tick and its notifications hand to the Monster automaton.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "world/map.h"
#include "bot/cpuplayer.h"
#include "automaton_lines.h"
#include "duel_fixture.h"
#include "objects/humanplayer.h"
#include "objects/missle.h"
#include "base/random.h"

namespace {

using Lines = std::vector<std::string>;

// Event 3 from state s: the attack starts with event 0.
Lines AttackStarts(int s) {
  return {MStart(s, 3), MMove(s, 2), AStart(0, 0), AMove(0, 2), AFinish(0, 2), MFinish(3, 2)};
}

// The order in which the players are created decides the bot's target: these
// tests create them themselves.
class CPUPlayerCreation : public TDuelTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    OpenArena();
    Randomize(1);
  }
};

class CPUPlayerTest : public TDuelTest {};

TEST_F(CPUPlayerCreation, CreateRegistersNumbersAndTargetsTheFirstHumanPlayer) {
  // A bot created before any human player has no automata.
  auto *lone = new TCPUPlayer();
  EXPECT_EQ(lone->Monster, nullptr);
  auto *first = new THumanPlayer();
  new THumanPlayer();
  NextNumber = 7;
  Unhurt = false;

  bot = new TCPUPlayer();

  ASSERT_EQ(GameObjects.size(), 4u);
  EXPECT_EQ(GameObjects[3], bot);
  EXPECT_EQ(bot->Number, 7);
  EXPECT_EQ(NextNumber, 8);
  EXPECT_EQ(bot->GetName(), "Бот7");
  EXPECT_EQ(lone->GetName(), "Бот0");
  EXPECT_EQ(bot->Radius, 6);
  EXPECT_EQ(bot->Color, clLime);
  EXPECT_EQ(bot->Lives, 4);
  EXPECT_EQ(bot->ReloadCount, 0);
  EXPECT_EQ(bot->TurnCount, 0);
  EXPECT_LT(bot->Direction, 16);
  EXPECT_FALSE(Map(static_cast<int>(bot->Y) / 32, static_cast<int>(bot->X) / 32));
  ASSERT_NE(bot->Monster, nullptr);
  EXPECT_EQ(bot->Monster->Player, bot);
  EXPECT_EQ(bot->Monster->Target, first);
  EXPECT_EQ(bot->Monster->State, 0);
  EXPECT_EQ(bot->Monster->Attack->Player, bot);
  EXPECT_EQ(bot->Monster->Attack->Target, first);
  EXPECT_EQ(bot->Monster->Attack->State, 0);
  EXPECT_FALSE(bot->Monster->Attack->TurnedLeft);
  EXPECT_FALSE(Unhurt) << "creation leaves Unhurt alone";
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CPUPlayerTest, NearnessIsStrictlyUnderSixtyPixels) {
  struct Case {
    double dx, dy;
    bool near;
  };
  const std::vector<Case> cases = {
      {60, 0, false},      {59.999, 0, true}, {0, -60, false},      {-59.999, 0, true},
      {36, 48, false},     // exactly 60 on a diagonal
      {36, 47.999, true},  {0, 0, true},      {200, 200, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + ", " + std::to_string(c.dy));
    Put(bot, 100, 100, 0);
    Put(human, 100 + c.dx, 100 + c.dy);
    EXPECT_EQ(bot->EnemyNear(), c.near);
    bot->Direction = 32;  // heading plays no part
    EXPECT_EQ(bot->EnemyNear(), c.near);
  }
}

TEST_F(CPUPlayerTest, ViewConeIsOpenAndUnlimited) {
  // Walls between do not hide a player.
  Map(3, 5) = Map(3, 6) = true;
  struct Case {
    int direction;
    double bx, by, px, py;
    bool seen;
    const char *why;
  };
  // The edge cases below were checked to give a sum of exactly 0 in long
  // double, so they lie on the edge as the sensor computes it, not only on paper.
  const std::vector<Case> cases = {
      {0, 100, 100, 150, 50, false, "upper edge, s1 = 0"},
      {0, 100, 100, 150, 150, false, "lower edge, s2 = 0"},
      {0, 100, 100, 150, 51, true, "just inside the upper edge"},
      {0, 100, 100, 150, 49, false, "just outside the upper edge"},
      {0, 100, 100, 500, 100, true, "far ahead, past two wall tiles"},
      {0, 100, 100, 60, 100, false, "behind"},
      {0, 100, 100, 100, 100, false, "same place: both sums 0"},
      {8, 100, 100, 100, 50, false, "heading 8, straight up is its edge, s1 = 0"},
      {24, 100, 100, 50, 100, false, "heading 24, due left is its edge, s1 = 0"},
      {48, 100, 100, 150, 150, false, "heading 48, edge s1 = 0"},
      {48, 100, 100, 100, 380, true, "heading 48, straight down"},
      {32, 100, 100, 50, 50, false, "heading 32, edge s2 = 0"},
      {32, 100, 100, 2, 99, true, "heading 32, far left"},
      {16, 100, 100, 100, 2, true, "heading 16, far up"},
      // On an edge on paper. With c kept unrounded the sums come out just
      // above 0, so the player counts; the difference form or a c rounded to
      // double would give 0 or less.
      {0, 97, 95, 112, 110, true, "lower edge, sum +7e-18 as formed"},
      {0, 96, 110, 116, 90, true, "upper edge, sum +1.4e-17 as formed"},
      // Also on the edge on paper; the sums as formed give exactly 0, while a
      // c rounded to double would push the player inside.
      {0, 95, 97, 103, 105, false, "lower edge, sum exactly 0 as formed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Put(bot, c.bx, c.by, c.direction);
    Put(human, c.px, c.py);
    EXPECT_EQ(bot->EnemyInSight(), c.seen);
  }
}

TEST_F(CPUPlayerTest, SensorsIgnoreMissilesButSeeEveryOtherPlayer) {
  Put(bot, 100, 100, 0);
  Put(human, 100, 300);  // straight below: out of the cone, far
  auto *missile = new TMissle(human);
  Put(missile, 130, 100);  // ahead and near
  EXPECT_FALSE(bot->EnemyInSight());
  EXPECT_FALSE(bot->EnemyNear());

  // A second player counts like the first.
  auto *other = new THumanPlayer();
  Put(other, 140, 100);
  EXPECT_TRUE(bot->EnemyInSight());
  EXPECT_TRUE(bot->EnemyNear());
}

TEST_F(CPUPlayerTest, AttackStartsWhenThePlayerEntersTheConeAndEndsWhenItLeaves) {
  Put(bot, 100, 100, 0);
  Put(human, 300, 100);
  bot->ReloadCount = 8;

  // ReloadCount reaches 9 before the event, so the attack's first shot goes.
  EXPECT_EQ(During([&] { bot->Tick(); }), AttackStarts(0));
  EXPECT_TRUE(EnemyWasVisible);
  EXPECT_EQ(bot->Direction, 63);
  EXPECT_EQ(NextNumber, 2);
  EXPECT_EQ(bot->ReloadCount, 0);

  // Next tick: the tick event steers back (heading 63 lies above the bearing),
  // silently; the player is still in sight, so nothing is reported.
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
  EXPECT_EQ(bot->Direction, 0);
  EXPECT_EQ(bot->Monster->State, 2);

  // Behind, far: the tick event turns left (bearing near -pi), then event 5
  // turns left once more and ends the attack; a look-around starts.
  Put(human, 10, 99);
  EXPECT_EQ(During([&] { bot->Tick(); }), (Lines{MStart(2, 5), AStart(2, 5), AMove(2, 0), AFinish(5, 0), MMove(2, 1),
                                                 MFinish(5, 1)}));
  EXPECT_FALSE(EnemyWasVisible);
  EXPECT_EQ(bot->Direction, 2);
  EXPECT_EQ(bot->TurnCount, 64);
  ASSERT_TRUE(bot->Monster->Attack->TurnedLeft);

  // The look-around turns in the sense of the last steering step.
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
  EXPECT_EQ(bot->Direction, 3);
  EXPECT_EQ(bot->TurnCount, 63);
}

// Records, with each log line, what the bot's state was when it was written.
class TSpyMemo : public TLogMemo {
 public:
  int LineCount() const override { return static_cast<int>(lines.size()); }
  void DeleteFirstLine() override {}
  void AddLine(const std::string &utf8) override {
    lines.push_back(utf8.substr(std::string("12:00:00 - ").size()));
    turnCounts.push_back(bot->TurnCount);
    visible.push_back(EnemyWasVisible);
  }
  TCPUPlayer *bot = nullptr;
  Lines lines;
  std::vector<int32_t> turnCounts;
  std::vector<bool> visible;
};

TEST_F(CPUPlayerTest, LookAroundIsCutBeforeEvent3ReachesTheAutomaton) {
  // Heading 8: the player, 0.05 rad below due right, is outside the cone;
  // one step right (heading 7) brings it in.
  Put(bot, 100, 100, 8);
  Put(human, 300, 110);
  ASSERT_FALSE(bot->EnemyInSight());
  bot->Monster->State = 1;
  bot->TurnCount = 40;
  TSpyMemo spy;
  spy.bot = bot;
  SetLogMemo(&spy);

  bot->Tick();

  ASSERT_EQ(spy.lines, AttackStarts(1));
  EXPECT_EQ(spy.turnCounts[0], 0);
  EXPECT_TRUE(spy.visible[0]);
  EXPECT_EQ(bot->TurnCount, 0);
  SetLogMemo(&memo_);
}

TEST_F(CPUPlayerTest, NearUnseenRaisesEvent1OnceUntilSeen) {
  // 40 px behind, a little below due left: seen only from heading 40 on.
  Put(bot, 100, 100, 0);
  Put(human, 60, 101);
  EXPECT_EQ(During([&] { bot->Tick(); }), (Lines{MStart(0, 1), MMove(0, 1), MFinish(1, 1)}));
  EXPECT_TRUE(EnemyWasNear);
  EXPECT_EQ(bot->TurnCount, 64);
  EXPECT_EQ(bot->Direction, 0) << "the look-around starts with the next tick";

  // Ticks 2..24 turn right from 63 down to 41, silently.
  for (int tick = 2; tick <= 24; ++tick) {
    SCOPED_TRACE(tick);
    EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
    EXPECT_EQ(bot->Direction, 65 - tick);
  }
  // Tick 25: heading 40 sees it; the look-around stops.
  EXPECT_EQ(During([&] { bot->Tick(); }), AttackStarts(1));
  EXPECT_EQ(bot->TurnCount, 0);
}

TEST_F(CPUPlayerTest, NearInSightRaisesNoEvent1NorWhenItLeavesTheConeStillNear) {
  Put(bot, 100, 100, 0);
  Put(human, 140, 100);
  EXPECT_EQ(During([&] { bot->Tick(); }), AttackStarts(0));
  EXPECT_TRUE(EnemyWasNear) << "nearness is remembered while in sight";

  Put(human, 70, 100);  // behind, about 33 px away
  EXPECT_EQ(During([&] { bot->Tick(); }), (Lines{MStart(2, 5), AStart(2, 5), AMove(2, 0), AFinish(5, 0), MMove(2, 1),
                                                 MFinish(5, 1)}));
  ASSERT_TRUE(bot->EnemyNear());
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
}

// After a kill the two memories are cleared, so a player still in sight or
// still near (unseen) is reported again by the next tick.
TEST_F(CPUPlayerTest, KillsClearTheMemoriesSoTheNextTickReportsAgain) {
  struct Case {
    const char *name;
    double hx, hy;  // the player, relative to the bot at (100, 100), heading 0
    int event;      // what the first tick reports
    bool botDies;   // else the player dies
    Lines kill;     // the lines of the kill
    int stateAfterKill;
  };
  const std::string botKilled = "Игрок \"Бот0\" был убит и восстановлен на новом месте";
  const std::string humanKilled = "Игрок \"Игрок-человек\" был убит и восстановлен на новом месте";
  const std::vector<Case> cases = {
      {"in sight, bot killed", 300, 100, 3, true,
       {MStart(2, 7), AStart(2, 7), AMove(2, 0), AFinish(7, 0), MMove(2, 0), MFinish(7, 0), botKilled}, 0},
      {"in sight, player killed", 300, 100, 3, false,
       {humanKilled, MStart(2, 6), AStart(2, 6), AMove(2, 0), AFinish(6, 0), MMove(2, 0), MFinish(6, 0)}, 0},
      {"near unseen, bot killed", 60, 100, 1, true, {MStart(1, 7), MMove(1, 0), MFinish(7, 0), botKilled}, 0},
      {"near unseen, player killed", 60, 100, 1, false, {humanKilled, MStart(1, 6), MFinish(6, 1)}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    bot->Monster->State = 0;
    bot->Monster->Attack->State = 0;
    bot->TurnCount = 0;
    Unhurt = true;
    ResetCPUPlayerGlobals();
    Put(bot, 100, 100, 0);
    Put(human, c.hx, c.hy);
    ASSERT_EQ(During([&] { bot->Tick(); }).at(0), MStart(0, c.event));
    ASSERT_TRUE(c.event == 3 ? EnemyWasVisible : EnemyWasNear);

    TPlayer *victim = c.botDies ? static_cast<TPlayer *>(bot) : human;
    victim->Lives = 1;
    EXPECT_EQ(During([&] { victim->Hit(); }), c.kill);
    EXPECT_FALSE(EnemyWasVisible);
    EXPECT_FALSE(EnemyWasNear);
    ASSERT_EQ(bot->Monster->State, c.stateAfterKill);

    // Both back where they were (the kill placed the victim anew at random).
    Put(bot, 100, 100, 0);
    Put(human, c.hx, c.hy);
    bot->TurnCount = 0;
    const Lines again = During([&] { bot->Tick(); });
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), MStart(c.stateAfterKill, c.event));
  }
}

TEST_F(CPUPlayerTest, LookAroundGoesOnAfterTheBotIsKilledAndPlacedAnew) {
  Put(bot, 100, 100, 0);
  Put(human, 10, 10);  // far, up-left: outside every cone the first turns reach
  bot->OnEnemyFired();
  ASSERT_EQ(bot->Monster->State, 1);
  for (int i = 0; i < 3; ++i) bot->Tick();
  ASSERT_EQ(bot->TurnCount, 61);

  bot->Lives = 1;
  EXPECT_EQ(During([&] { bot->Hit(); }), (Lines{MStart(1, 7), MMove(1, 0), MFinish(7, 0),
                                                "Игрок \"Бот0\" был убит и восстановлен на новом месте"}));
  EXPECT_EQ(bot->Monster->State, 0);
  EXPECT_EQ(bot->TurnCount, 61);

  // Wherever it was placed, put it somewhere known, facing away from the player.
  Put(bot, 300, 100, 5);
  Put(human, 10, 300);
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
  EXPECT_EQ(bot->Direction, 4);
  EXPECT_EQ(bot->TurnCount, 60);
}

TEST_F(CPUPlayerCreation, WithoutAHumanPlayerTheBotHasNoAutomataAndStillPlays) {
  bot = new TCPUPlayer();
  ASSERT_EQ(bot->Monster, nullptr);
  human = new THumanPlayer();
  Put(bot, 100, 100, 0);
  Put(human, 140, 100);  // near and in sight
  for (int i = 0; i < 20; ++i) bot->Tick();
  EXPECT_EQ(bot->ReloadCount, 20);
  EXPECT_EQ(bot->Direction, 0);
  EXPECT_TRUE(Messages().empty());

  human->ReloadCount = 9;
  human->Fire();
  bot->Hit();
  bot->Lives = 1;
  bot->Hit();
  EXPECT_EQ(Messages(), (Lines{"Игрок \"Бот0\" был ранен", "Игрок \"Бот0\" был убит и восстановлен на новом месте"}));
}

TEST_F(CPUPlayerTest, DeletingTheBotEmptiesItsSlotAndReleasesItsAutomata) {
  // Run under a leak checker: the automata go with the bot.
  bot->OnEnemyFired();
  delete bot;
  EXPECT_EQ(GameObjects[1], nullptr);
  EXPECT_EQ(GameObjects[0], human);
  ResetGame();
  EXPECT_TRUE(GameObjects.empty());
}

}  // namespace
