// The CPU player: creation, the two sensors at their boundaries, the events
// that its tick and its notifications hand to its top automaton (Monster),
// and the memory that each bot keeps for itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "automaton_lines.h"
#include "base/geometry.h"
#include "bot/builtin.h"
#include "bot/cpuplayer.h"
#include "duel_fixture.h"
#include "game/compare.h"
#include "game/start.h"
#include "objects/humanplayer.h"
#include "objects/missle.h"
#include "world/map.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int Monster = 0, Attack = 1;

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
    OpenArena(game);
    game.Randomize(1);
  }
};

class CPUPlayerTest : public TDuelTest {};

TEST_F(CPUPlayerCreation, CreateRegistersNumbersAndTargetsTheFirstHumanPlayer) {
  // A bot created before any human player has no enemy: it runs no automaton.
  auto *lone = new TCPUPlayer(game);
  EXPECT_EQ(lone->Target, -1);
  auto *first = new THumanPlayer(game);
  new THumanPlayer(game);
  game.NextNumber = 7;
  lone->Unhurt = false;
  lone->EnemyWasVisible = lone->EnemyWasNear = lone->TurnedLeft = true;

  bot = new TCPUPlayer(game);

  ASSERT_EQ(game.GameObjects.size(), 4u);
  EXPECT_EQ(game.GameObjects[3], bot);
  EXPECT_EQ(bot->Slot(), 3);
  EXPECT_EQ(&bot->Game(), &game);
  EXPECT_EQ(bot->Number, 7);
  EXPECT_EQ(game.NextNumber, 8);
  EXPECT_EQ(bot->GetName(), "Бот7");
  EXPECT_EQ(lone->GetName(), "Бот0");
  EXPECT_EQ(bot->Radius, 6);
  EXPECT_EQ(bot->Color, clLime);
  EXPECT_EQ(bot->Lives, 4);
  EXPECT_EQ(bot->ReloadCount, 0);
  EXPECT_EQ(bot->TurnCount, 0);
  EXPECT_LT(bot->Direction, 16);
  EXPECT_FALSE(game.Map(static_cast<int>(bot->Y) / 32, static_cast<int>(bot->X) / 32));
  EXPECT_EQ(bot->Target, first->Slot());
  EXPECT_EQ(&bot->Bot(), &BuiltinBot) << "the built-in bot unless another is given";
  for (int32_t state : bot->State) EXPECT_EQ(state, 0);
  // A bot's memory starts afresh and is its own: creating one leaves the
  // memory of the others alone.
  EXPECT_TRUE(bot->Unhurt);
  EXPECT_FALSE(bot->EnemyWasVisible);
  EXPECT_FALSE(bot->EnemyWasNear);
  EXPECT_FALSE(bot->TurnedLeft);
  EXPECT_FALSE(lone->Unhurt);
  EXPECT_TRUE(lone->EnemyWasVisible && lone->EnemyWasNear && lone->TurnedLeft);
  EXPECT_EQ(bot->LogPrefix, "") << "one bot against a human player names nobody in its lines";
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

// Centres whose distance, worked out in double, is exactly 60 (not near),
// while the exact distance, which long double keeps, lies just under 60.
TEST_F(CPUPlayerTest, NearnessIsDecidedInExtendedPrecision) {
  struct Case {
    double bx, by, px, py;
    const char *why;
  };
  const std::vector<Case> cases = {
      {166.101, 154.834, 222.261, 175.954, "in double the sum of the squares rounds up to 3600"},
      {0.3, 100, 0.3 + 60, 100, "in double the difference of the x coordinates rounds up to 60"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    const double dx = c.px - c.bx, dy = c.py - c.by;
    ASSERT_EQ(std::sqrt(dx * dx + dy * dy), 60.0) << "the case no longer tells the precisions apart";
    const long double ldx = static_cast<long double>(c.px) - c.bx, ldy = static_cast<long double>(c.py) - c.by;
    ASSERT_LT(std::sqrt(ldx * ldx + ldy * ldy), 60.0L) << "the case no longer tells the precisions apart";
    Put(bot, c.bx, c.by, 0);
    Put(human, c.px, c.py);
    EXPECT_TRUE(bot->EnemyNear());
  }
}

TEST_F(CPUPlayerTest, ViewConeIsOpenAndUnlimited) {
  // Walls between do not hide a player.
  game.Map(3, 5) = game.Map(3, 6) = true;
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
  auto *missile = new TMissle(game, human);
  Put(missile, 130, 100);  // ahead and near
  EXPECT_FALSE(bot->EnemyInSight());
  EXPECT_FALSE(bot->EnemyNear());

  // A second player counts like the first.
  auto *other = new THumanPlayer(game);
  Put(other, 140, 100);
  EXPECT_TRUE(bot->EnemyInSight());
  EXPECT_TRUE(bot->EnemyNear());
}

// The sensors by their formulas, over every other player of the game, with
// nothing kept and no shortcut: what the bot's answers must be.
bool SeenByFormula(const TCPUPlayer &b) {
  const long double cos1 = HeadingCos(b.Direction - HalfCone), sin1 = HeadingSin(b.Direction - HalfCone);
  const long double cos2 = HeadingCos(b.Direction + HalfCone), sin2 = HeadingSin(b.Direction + HalfCone);
  const long double c1 = -cos1 * b.X - sin1 * b.Y;
  const long double c2 = -cos2 * b.X - sin2 * b.Y;
  for (const TGameObject *o : b.Game().GameObjects) {
    const TPlayer *p = o ? o->AsPlayer() : nullptr;
    if (!p || p == &b) continue;
    if (cos1 * p->X + sin1 * p->Y + c1 > 0 && cos2 * p->X + sin2 * p->Y + c2 > 0) return true;
  }
  return false;
}
bool NearByFormula(const TCPUPlayer &b) {
  for (const TGameObject *o : b.Game().GameObjects) {
    const TPlayer *p = o ? o->AsPlayer() : nullptr;
    if (p && p != &b && std::sqrt(DistanceSquared(p->X, p->Y, b.X, b.Y)) < NearDistance) return true;
  }
  return false;
}

// The bot keeps its sensors' last answers for the very inputs they were
// given: every change of an input, by a bit, is seen, and so is every player
// that comes or goes, a copy of the game, a game moved, and more players than
// the bot keeps; missiles play no part. Asked twice, each sensor answers as
// its formula does, and asking leaves nothing a description shows.
TEST_F(CPUPlayerTest, SensorsAnswerForTheirInputsAsTheyAreNow) {
  auto expectFormulas = [&](TCPUPlayer *b, const std::string &step) {
    SCOPED_TRACE(step);
    const std::string before = DescriptionText(*b);
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_EQ(b->EnemyInSight(), SeenByFormula(*b));
      EXPECT_EQ(b->EnemyNear(), NearByFormula(*b));
    }
    EXPECT_EQ(DescriptionText(*b), before);
  };
  // On the cone's upper edge (the sum exactly 0), 70.7 away: unseen, not near.
  Put(bot, 100, 100, 0);
  Put(human, 150, 50);
  ASSERT_FALSE(bot->EnemyInSight());
  ASSERT_FALSE(bot->EnemyNear());
  expectFormulas(bot, "on the edge");
  human->Y = std::nextafter(50.0, 51.0);
  ASSERT_TRUE(bot->EnemyInSight()) << "one bit inside the edge";
  expectFormulas(bot, "the other player a bit inside");
  bot->X = std::nextafter(100.0, 0.0);
  expectFormulas(bot, "the bot a bit to the left");
  bot->Y = std::nextafter(100.0, 0.0);
  expectFormulas(bot, "the bot a bit up");
  bot->Direction = 1;
  expectFormulas(bot, "turned");
  Put(bot, 100, 100, 0);
  human->X = 100 + 60, human->Y = 100;
  expectFormulas(bot, "exactly 60 ahead");
  human->X = std::nextafter(160.0, 0.0);
  ASSERT_TRUE(bot->EnemyNear());
  expectFormulas(bot, "a bit under 60 ahead");

  // Missiles come and go: nothing changes.
  auto *missile = new TMissle(game, human);
  Put(missile, 130, 100);
  expectFormulas(bot, "a missile near and ahead");
  delete missile;
  expectFormulas(bot, "the missile gone");

  // Players come and go.
  Put(human, 100, 300);
  expectFormulas(bot, "the other player away");
  auto *other = new THumanPlayer(game);
  Put(other, 140, 100);
  ASSERT_TRUE(bot->EnemyInSight());
  expectFormulas(bot, "a new player ahead");
  delete other;
  ASSERT_FALSE(bot->EnemyInSight());
  expectFormulas(bot, "the new player gone");
  other = new THumanPlayer(game);  // in the slot just emptied
  Put(other, 100, 300);
  expectFormulas(bot, "another new player where the first one was");
  Put(other, 141, 101);
  expectFormulas(bot, "which moves ahead");

  // A copy answers for itself, and moving in it moves nothing here.
  {
    TGame copy(game);
    TCPUPlayer *twin = BotAt(copy, bot->Slot());
    ASSERT_NE(twin, nullptr);
    expectFormulas(twin, "the copy");
    copy.GameObjectAt(other->Slot())->Y = 300;
    expectFormulas(twin, "the copy, its player moved away");
    expectFormulas(bot, "the original after its copy moved");
  }
  // A game moved to another and back: the same objects, a new owner.
  {
    TGame moved(std::move(game));
    expectFormulas(bot, "the game moved");
    other->Y = 300;
    expectFormulas(bot, "the moved game, the player away");
    game = std::move(moved);
    expectFormulas(bot, "the game moved back");
  }

  // More other players than the bot keeps: the last of them ahead.
  std::vector<THumanPlayer *> crowd;
  for (int i = 0; i < 6; ++i) {
    crowd.push_back(new THumanPlayer(game));
    Put(crowd.back(), 100, 200 + i);
  }
  expectFormulas(bot, "a crowd, all away");
  Put(crowd.back(), 150, 100);
  expectFormulas(bot, "a crowd, the last one ahead");
  Put(crowd.back(), 300, 100);
  expectFormulas(bot, "a crowd, the last one far ahead");
  for (THumanPlayer *p : crowd) delete p;
  expectFormulas(bot, "the crowd gone");
}

// Both players wander and turn, often standing still, often crossing the
// cone's edges and the circle of nearness, each sensor asked at random: the
// answers are the formulas' every time.
TEST_F(CPUPlayerTest, SensorsOfAWanderingBotAnswerAsTheirFormulas) {
  std::mt19937 random(20270103);
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_real_distribution<double> step(-3, 3);
  Put(bot, 200, 200, 0);
  Put(human, 240, 200);
  for (int i = 0; i < 100000; ++i) {
    switch (pick(random)) {
      case 0: bot->X += step(random); break;
      case 1: bot->Y += step(random); break;
      case 2: bot->Direction = (bot->Direction + 1) % 64; break;
      case 3: bot->Direction = (bot->Direction + 63) % 64; break;
      case 4: human->X = 200 + 70 * step(random) / 3, human->Y = 200 + 70 * step(random) / 3; break;
      case 5: human->X = std::round(human->X), human->Y = std::round(human->Y); break;
      default: break;  // nothing moves
    }
    if (pick(random) < 5) {
      ASSERT_EQ(bot->EnemyInSight(), SeenByFormula(*bot)) << i;
    } else {
      ASSERT_EQ(bot->EnemyNear(), NearByFormula(*bot)) << i;
    }
  }
}

TEST_F(CPUPlayerTest, AttackStartsWhenThePlayerEntersTheConeAndEndsWhenItLeaves) {
  Put(bot, 100, 100, 0);
  Put(human, 300, 100);
  bot->ReloadCount = 8;

  // ReloadCount reaches 9 before the event, so the attack's first shot goes.
  EXPECT_EQ(During([&] { bot->Tick(); }), AttackStarts(0));
  EXPECT_TRUE(bot->EnemyWasVisible);
  EXPECT_EQ(bot->Direction, 63);
  EXPECT_EQ(game.NextNumber, 2);
  EXPECT_EQ(bot->ReloadCount, 0);

  // Next tick: the tick event steers back (heading 63 lies above the bearing),
  // silently; the player is still in sight, so nothing is reported.
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
  EXPECT_EQ(bot->Direction, 0);
  EXPECT_EQ(bot->State[Monster], 2);

  // Behind, far: the tick event turns left (bearing near -pi), then event 5
  // turns left once more and ends the attack; a look-around starts.
  Put(human, 10, 99);
  EXPECT_EQ(During([&] { bot->Tick(); }), (Lines{MStart(2, 5), AStart(2, 5), AMove(2, 0), AFinish(5, 0), MMove(2, 1),
                                                 MFinish(5, 1)}));
  EXPECT_FALSE(bot->EnemyWasVisible);
  EXPECT_EQ(bot->Direction, 2);
  EXPECT_EQ(bot->TurnCount, 64);
  ASSERT_TRUE(bot->TurnedLeft);

  // The look-around turns in the sense of the last steering step.
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
  EXPECT_EQ(bot->Direction, 3);
  EXPECT_EQ(bot->TurnCount, 63);
}

// Records, with each message, what the bot's state was when it was written.
class TSpyLog : public TLogSink {
 public:
  explicit TSpyLog(const TCPUPlayer *bot) : bot_(bot) {}
  void WriteLog(const std::string &message) override {
    lines.push_back(message);
    turnCounts.push_back(bot_->TurnCount);
    visible.push_back(bot_->EnemyWasVisible);
  }
  Lines lines;
  std::vector<int32_t> turnCounts;
  std::vector<bool> visible;

 private:
  const TCPUPlayer *bot_;
};

TEST_F(CPUPlayerTest, LookAroundIsCutBeforeEvent3ReachesTheAutomaton) {
  // Heading 8: the player, 0.05 rad below due right, is outside the cone;
  // one step right (heading 7) brings it in.
  Put(bot, 100, 100, 8);
  Put(human, 300, 110);
  ASSERT_FALSE(bot->EnemyInSight());
  bot->State[Monster] = 1;
  bot->TurnCount = 40;
  TSpyLog spy(bot);
  sinks_.Log = &spy;

  bot->Tick();

  sinks_.Log = &log_;
  ASSERT_EQ(spy.lines, AttackStarts(1));
  EXPECT_EQ(spy.turnCounts[0], 0);
  EXPECT_TRUE(spy.visible[0]);
  EXPECT_EQ(bot->TurnCount, 0);
}

TEST_F(CPUPlayerTest, NearUnseenRaisesEvent1OnceUntilSeen) {
  // 40 px behind, a little below due left: seen only from heading 40 on.
  Put(bot, 100, 100, 0);
  Put(human, 60, 101);
  EXPECT_EQ(During([&] { bot->Tick(); }), (Lines{MStart(0, 1), MMove(0, 1), MFinish(1, 1)}));
  EXPECT_TRUE(bot->EnemyWasNear);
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
  EXPECT_TRUE(bot->EnemyWasNear) << "nearness is remembered while in sight";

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
    bot->State[Monster] = 0;
    bot->State[Attack] = 0;
    bot->TurnCount = 0;
    bot->Unhurt = true;
    bot->EnemyWasVisible = bot->EnemyWasNear = false;
    Put(bot, 100, 100, 0);
    Put(human, c.hx, c.hy);
    ASSERT_EQ(During([&] { bot->Tick(); }).at(0), MStart(0, c.event));
    ASSERT_TRUE(c.event == 3 ? bot->EnemyWasVisible : bot->EnemyWasNear);

    TPlayer *victim = c.botDies ? static_cast<TPlayer *>(bot) : human;
    victim->Lives = 1;
    EXPECT_EQ(During([&] { victim->Hit(); }), c.kill);
    EXPECT_FALSE(bot->EnemyWasVisible);
    EXPECT_FALSE(bot->EnemyWasNear);
    ASSERT_EQ(bot->State[Monster], c.stateAfterKill);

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
  ASSERT_EQ(bot->State[Monster], 1);
  for (int i = 0; i < 3; ++i) bot->Tick();
  ASSERT_EQ(bot->TurnCount, 61);

  bot->Lives = 1;
  EXPECT_EQ(During([&] { bot->Hit(); }), (Lines{MStart(1, 7), MMove(1, 0), MFinish(7, 0),
                                                "Игрок \"Бот0\" был убит и восстановлен на новом месте"}));
  EXPECT_EQ(bot->State[Monster], 0);
  EXPECT_EQ(bot->TurnCount, 61);

  // Wherever it was placed, put it somewhere known, facing away from the player.
  Put(bot, 300, 100, 5);
  Put(human, 10, 300);
  EXPECT_TRUE(During([&] { bot->Tick(); }).empty());
  EXPECT_EQ(bot->Direction, 4);
  EXPECT_EQ(bot->TurnCount, 60);
}

TEST_F(CPUPlayerCreation, WithoutAHumanPlayerTheBotRunsNoAutomatonAndStillPlays) {
  bot = new TCPUPlayer(game);
  ASSERT_EQ(bot->Target, -1);
  human = new THumanPlayer(game);
  Put(bot, 100, 100, 0);
  Put(human, 140, 100);  // near and in sight
  for (int i = 0; i < 20; ++i) bot->Tick();
  EXPECT_EQ(bot->ReloadCount, 20);
  EXPECT_EQ(bot->Direction, 0);
  EXPECT_EQ(bot->State[Monster], 0);
  EXPECT_TRUE(Messages().empty());

  human->ReloadCount = 9;
  human->Fire();
  bot->Hit();
  bot->Lives = 1;
  bot->Hit();
  EXPECT_EQ(Messages(), (Lines{"Игрок \"Бот0\" был ранен", "Игрок \"Бот0\" был убит и восстановлен на новом месте"}));
  EXPECT_TRUE(bot->Unhurt) << "no automaton ran to clear it";
}

TEST_F(CPUPlayerTest, DeletingTheBotEmptiesItsSlotAndLetsGoOfItsBot) {
  bot->OnEnemyFired();
  delete bot;
  EXPECT_EQ(game.GameObjects[1], nullptr);
  EXPECT_EQ(game.GameObjects[0], human);

  // A bot that is not built in is shared by its players and goes with the
  // last of them (run under a leak checker).
  TBotRules copy = BuiltinBot;
  copy.Dispatch = nullptr;  // compiled by the player for itself
  auto rules = std::make_shared<const TBotRules>(copy);
  auto *other = new TCPUPlayer(game, rules);
  EXPECT_EQ(game.GameObjects[1], other) << "the empty slot is taken again";
  EXPECT_EQ(&other->Bot(), rules.get());
  EXPECT_EQ(rules.use_count(), 2);
  game.FreeAllObjects();
  EXPECT_EQ(rules.use_count(), 1);
  for (auto *slot : game.GameObjects) EXPECT_EQ(slot, nullptr);
}

// A game of two bots, each attacking the other, on open ground.
class TwoBots : public TGameTest {
 protected:
  void SetUp() override {
    TGameTest::SetUp();
    StartGame(game, 1, TLineup{BuiltinBotShared(), BuiltinBotShared()});
    OpenArena(game);
    b0 = BotAt(game, 0);
    b1 = BotAt(game, 1);
    ASSERT_TRUE(b0 && b1);
  }
  Lines During(const std::function<void()> &f) {
    const size_t mark = Messages().size();
    f();
    const Lines all = Messages();
    return Lines(all.begin() + static_cast<long>(mark), all.end());
  }
  static Lines Of(const std::string &name, Lines lines) {
    for (auto &line : lines) line = name + ": " + line;
    return lines;
  }
  TCPUPlayer *b0 = nullptr, *b1 = nullptr;
};

TEST_F(TwoBots, EachBotsMemoryIsItsOwn) {
  ASSERT_EQ(b0->Target, 1);
  ASSERT_EQ(b1->Target, 0);
  // b1 ahead of b0, a little above, both heading right: b0 sees b1 near;
  // b0 lies behind b1, near but unseen.
  b0->X = 100, b0->Y = 100, b0->Direction = 0;
  b1->X = 140, b1->Y = 90, b1->Direction = 0;
  b0->ReloadCount = b1->ReloadCount = 0;

  // b0 attacks: its first steering step turns left.
  EXPECT_EQ(During([&] { b0->Tick(); }), Of("Бот0", AttackStarts(0)));
  EXPECT_TRUE(b0->EnemyWasVisible);
  EXPECT_TRUE(b0->EnemyWasNear);
  EXPECT_TRUE(b0->TurnedLeft);
  EXPECT_EQ(b0->State[Monster], 2);
  EXPECT_EQ(b0->State[Attack], 2);
  EXPECT_FALSE(b1->EnemyWasVisible);
  EXPECT_FALSE(b1->EnemyWasNear);
  EXPECT_FALSE(b1->TurnedLeft);
  EXPECT_EQ(b1->State[Monster], 0);
  EXPECT_EQ(b1->State[Attack], 0);

  // Wounding b1 clears its Unhurt, not b0's.
  EXPECT_EQ(During([&] { b1->Hit(); }), (Lines{"Бот1: " + MStart(0, 2), "Бот1: " + MMove(0, 1),
                                               "Бот1: " + MFinish(2, 1), "Игрок \"Бот1\" был ранен"}));
  EXPECT_FALSE(b1->Unhurt);
  EXPECT_TRUE(b0->Unhurt);

  // b0's Attack automaton reads b0's Unhurt: it goes on attacking unhurt.
  EXPECT_TRUE(During([&] { b0->Tick(); }).empty());
  EXPECT_EQ(b0->State[Attack], 2);
  EXPECT_EQ(b0->Direction, 2);

  // b1 looks around in the sense of its own last turn (right), and reports
  // b0, near and unseen, by its own memory of nearness.
  EXPECT_EQ(During([&] { b1->Tick(); }), Of("Бот1", {MStart(1, 1), MFinish(1, 1)}));
  EXPECT_EQ(b1->Direction, 63);
  EXPECT_TRUE(b1->EnemyWasNear);
  EXPECT_TRUE(b0->TurnedLeft);
}

}  // namespace
