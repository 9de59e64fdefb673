// The inputs EnemyLeft, EnemyRight, ClearShot and After N, and the events e8
// (its missile struck the enemy) and e9 (its missile missed), at their edges:
// exactly ahead and behind, the headings whose cosine or sine is a tiny
// number, a shot that grazes a wall tile's rounded edge, contact at exactly 9,
// After at N - 1 and N, a kill inside the state, e8 on the killing shot, e9 at
// the top edge and at a wall, a missile meeting a missile.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "bot/analysis.h"
#include "bot/botfile.h"
#include "bot/cpuplayer.h"
#include "bot/draft.h"
#include "duel_fixture.h"
#include "game/compare.h"
#include "objects/missle.h"

namespace {

using Lines = std::vector<std::string>;

std::string Started(const std::string &name, int state, int e) {
  return "Автомат \"" + name + "\" запущен в состоянии " + std::to_string(state) + " с событием e" + std::to_string(e);
}
std::string Finished(const std::string &name, int e, int state) {
  return "Автомат \"" + name + "\" завершил обработку события e" + std::to_string(e) + " в состоянии " +
         std::to_string(state);
}

// A bot that binds x1 to x4 to the four new inputs.
const char *const Senses =
    "automaton Top \"Верх\"\n"
    "  input x1 = EnemyLeft\n"
    "  input x2 = EnemyRight\n"
    "  input x3 = ClearShot\n"
    "  input x4 = After 4\n"
    "  state 0 \"s\"\n";

class Perception : public TDuelTest {
 protected:
  void Use(const std::string &text) {
    delete bot;
    bot = new TCPUPlayer(game, ParseBot(text, "p.bot"));
    Apart();
  }
  bool Left() { return bot->Input(0, 1); }
  bool Right() { return bot->Input(0, 2); }
  bool Clear() { return bot->Input(0, 3); }
  // The missile in the highest slot, or nullptr.
  TMissle *LastMissile() const {
    for (int i = game.HighestSlot(); i >= 0; --i)
      if (auto *m = dynamic_cast<TMissle *>(game.GameObjects[static_cast<size_t>(i)])) return m;
    return nullptr;
  }
  // Flies the missile to its end, tick by tick, nothing else moving.
  void FlyOut(TMissle *m) {
    const int slot = m->Slot();
    for (int i = 0; i < 1000 && game.GameObjects[static_cast<size_t>(slot)] == m; ++i) m->Tick();
    ASSERT_NE(game.GameObjects[static_cast<size_t>(slot)], m) << "a missile's flight ends";
  }
};

// ---- EnemyLeft and EnemyRight ------------------------------------------------------

TEST_F(Perception, LeftAndRightAreTheSignOfTheCrossProductExactlyAheadAndBehindNeither) {
  Use(Senses);
  // The bot at (200, 200); y grows downwards, so at heading 0 (right) an
  // enemy above is on its left.
  const struct {
    int32_t Heading;
    double EX, EY;
    int Side;  // -1 left, 1 right, 0 neither
  } cases[] = {
      {0, 300, 200, 0},  {0, 100, 200, 0},          // ahead, behind: s is 0 (sin is -0)
      {0, 300, 199, -1}, {0, 300, 201, 1},          // a pixel off the line
      {0, 100, 150, -1}, {0, 100, 250, 1},          // behind, above and below
      {0, 200, 200, 0},                             // on the bot's centre
      {16, 100, 200, -1}, {16, 300, 200, 1},        // heading up: left is left on screen
      {32, 200, 250, -1}, {32, 200, 150, 1},        // heading left: below is its left
      {48, 300, 200, -1}, {48, 100, 200, 1},        // heading down
  };
  for (const auto &c : cases) {
    SCOPED_TRACE("heading " + std::to_string(c.Heading) + " enemy " + std::to_string(c.EX) + ", " +
                 std::to_string(c.EY));
    Put(bot, 200, 200, c.Heading);
    Put(human, c.EX, c.EY);
    EXPECT_EQ(Left(), c.Side < 0);
    EXPECT_EQ(Right(), c.Side > 0);
  }
}

// At headings 16, 32 and 48 the extended cosine or sine is a tiny number,
// not 0: an enemy on the axis ahead or behind falls to the side that number's
// sign gives (as the steps of those headings drift by it), never to neither.
TEST_F(Perception, OnTheAxesOfHeadings16_32_48TheTinyCosineOrSineDecidesTheSide) {
  Use(Senses);
  const struct {
    int32_t Heading;
    long double Tiny;  // the one that is not exactly 0, -1 or 1
    double AheadX, AheadY;
  } axes[] = {{16, HeadingCos(16), 200, 100}, {32, HeadingSin(32), 100, 200}, {48, HeadingCos(48), 200, 300}};
  for (const auto &a : axes) {
    SCOPED_TRACE("heading " + std::to_string(a.Heading));
    ASSERT_NE(a.Tiny, 0.0L);
    ASSERT_LT(std::fabs(a.Tiny), 1e-18L);
    for (const bool ahead : {true, false}) {
      Put(bot, 200, 200, a.Heading);
      const double ex = ahead ? a.AheadX : 400 - a.AheadX, ey = ahead ? a.AheadY : 400 - a.AheadY;
      Put(human, ex, ey);
      // s = cos(a) dy - sin(a) dx by hand, in long double.
      const long double dx = static_cast<long double>(ex) - 200, dy = static_cast<long double>(ey) - 200;
      const long double s = HeadingCos(a.Heading) * dy - HeadingSin(a.Heading) * dx;
      ASSERT_NE(s, 0.0L);
      EXPECT_EQ(Left(), s < 0) << (ahead ? "ahead" : "behind");
      EXPECT_EQ(Right(), s > 0) << (ahead ? "ahead" : "behind");
      EXPECT_NE(Left(), Right());
    }
  }
}

TEST_F(Perception, TurnLeftTurnsTowardAnEnemyOnTheLeft) {
  Use(Senses);
  for (int32_t heading = 0; heading < 64; ++heading) {
    Put(bot, 200, 200, heading);
    // An enemy a quarter turn to the left of the heading, 100 pixels away.
    const int32_t toward = (heading + 16) % 64;
    Put(human, 200 + 100 * static_cast<double>(HeadingCos(toward)) + 3 * static_cast<double>(HeadingCos(heading)),
        200 + 100 * static_cast<double>(HeadingSin(toward)) + 3 * static_cast<double>(HeadingSin(heading)));
    EXPECT_TRUE(Left()) << heading;
    EXPECT_FALSE(Right()) << heading;
  }
}

// ---- ClearShot --------------------------------------------------------------------

// Whether a real missile fired by the bot now, the enemy standing still,
// strikes it: the missile flown tick by tick in a copy of the game.
bool RealShotStrikes(const TGame &game, int botSlot, int enemySlot) {
  TGame copy(game);
  TGameSinks none;
  TLentSinks quiet(copy, none);
  auto *shooter = copy.PlayerAt(botSlot);
  auto *enemy = copy.PlayerAt(enemySlot);
  const int32_t lives = enemy->Lives;
  auto *m = new TMissle(copy, shooter);
  const int slot = m->Slot();
  for (int i = 0; i < 1000 && copy.GameObjects[static_cast<size_t>(slot)] == m; ++i) m->Tick();
  return enemy->Lives != lives || enemy->X != game.PlayerAt(enemySlot)->X;
}

TEST_F(Perception, ClearShotIsWhatARealMissileFiredNowWouldDoWallsIncluded) {
  Use(Senses);
  // A few walls, and many positions and headings around them.
  for (const auto &[r, c] : {std::pair{5, 7}, {5, 8}, {3, 3}, {8, 12}, {9, 4}}) game.Map(r, c) = true;
  TRandom random;
  random.Randomize(77);
  int clear = 0, blocked = 0;
  for (int i = 0; i < 4000; ++i) {
    double bx, by, ex, ey;
    do {
      bx = random.Random(5120) / 10.0, by = random.Random(3840) / 10.0;
    } while (game.Map(TileOf(static_cast<int32_t>(by)), TileOf(static_cast<int32_t>(bx))));
    do {
      ex = random.Random(5120) / 10.0, ey = random.Random(3840) / 10.0;
    } while (game.Map(TileOf(static_cast<int32_t>(ey)), TileOf(static_cast<int32_t>(ex))));
    // Aim near the enemy, so that about half the shots are on target.
    const int32_t heading = random.Random(64);
    Put(bot, bx, by, heading);
    Put(human, ex, ey);
    if (DistanceAtMost(bx, by, ex, ey, 12)) continue;  // bodies touching: not a question of a shot
    const bool said = Clear();
    ASSERT_EQ(said, RealShotStrikes(game, bot->Slot(), human->Slot()))
        << "bot " << bx << ", " << by << " heading " << heading << ", enemy " << ex << ", " << ey;
    (said ? clear : blocked)++;
  }
  EXPECT_GT(clear, 20);
  EXPECT_GT(blocked, 1000);
}

TEST_F(Perception, ClearShotStrikesAtExactlyNineAndNotAHairBeyond) {
  Use(Senses);
  Put(bot, 100, 200, 0);
  // Where a missile of the bot stands after its third step (heading 0: y stays 200).
  auto *m = new TMissle(game, bot);
  for (int i = 0; i < 3; ++i) m->Tick();
  const double x3 = m->X;
  delete m;
  ASSERT_EQ(bot->Y, 200);
  Put(human, x3, 209);  // exactly 9 below the third step; the others are farther
  EXPECT_TRUE(Clear());
  Put(human, x3, std::nextafter(209.0, 300.0));
  EXPECT_FALSE(Clear());
  Put(human, x3, std::nextafter(191.0, 300.0));
  EXPECT_TRUE(Clear());
}

TEST_F(Perception, ClearShotDoesNotTestTheLaunchPointAndIgnoresTheReload) {
  Use(Senses);
  // The launch point (111.6, 200) is 7.6 from the enemy, the first step
  // (115.3) 11.3 beyond it, and the missile flies away.
  Put(bot, 100, 200, 0);
  Put(human, 104, 200);
  EXPECT_FALSE(Clear());
  Put(human, 250, 200);
  bot->ReloadCount = 0;
  EXPECT_TRUE(Clear()) << "the gun need not have reloaded";
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(game.HighestSlot(), 1) << "no missile was created";
}

// A wall tile is tested on the rounded centre: a centre at y 159.5 rounds to
// 160, the tile's first row (159.5 is a half: to the even 160); just below
// 159.5 it rounds to 159, outside. Likewise 191.5 rounds to 192 (outside),
// just below it to 191 (inside).
TEST_F(Perception, AShotThatGrazesAWallTilesRoundedEdge) {
  Use(Senses);
  game.Map(5, 7) = true;  // x 224..255, y 160..191
  const struct {
    double Y;
    bool Clear;
  } lines[] = {{159.5, false}, {std::nextafter(159.5, 0.0), true}, {191.5, true}, {std::nextafter(191.5, 0.0), false}};
  for (const auto &l : lines) {
    SCOPED_TRACE(l.Y);
    Put(bot, 150, l.Y, 0);
    Put(human, 320, l.Y);
    EXPECT_EQ(Clear(), l.Clear);
    EXPECT_EQ(Clear(), RealShotStrikes(game, bot->Slot(), human->Slot()));
  }
}

TEST_F(Perception, ClearShotIsAskedAfreshWhenTheBotOrTheEnemyHasMoved) {
  Use(Senses);
  Put(bot, 100, 200, 0);
  Put(human, 300, 200);
  EXPECT_TRUE(Clear());
  EXPECT_TRUE(Clear());
  human->Y = 230;
  EXPECT_FALSE(Clear());
  human->Y = 200;
  EXPECT_TRUE(Clear());
  bot->TurnLeft();
  bot->TurnLeft();
  bot->TurnLeft();
  bot->TurnLeft();
  EXPECT_FALSE(Clear());
  bot->Direction = 0;
  bot->Y = 260;
  EXPECT_FALSE(Clear());
  human->Y = 260;
  EXPECT_TRUE(Clear());
}

// ---- After N -----------------------------------------------------------------------

const char *const Waits4 =
    "automaton Top \"Верх\"\n"
    "  input x1 = After 4\n"
    "  action z1 = turn-left\n"
    "  state 0 \"waits\"\n"
    "    on e1024 [x1] -> 1\n"
    "    on e7 / z1\n"
    "  state 1 \"waits again\"\n"
    "    on e1024 [x1] -> 0\n";

TEST_F(Perception, AfterNHoldsInTheNthTickAfterEnteringTheStateNotTheOneBefore) {
  Use(Waits4);
  EXPECT_EQ(bot->InState[0], 0);
  for (int tick = 1; tick <= 3; ++tick) {
    bot->Tick();
    EXPECT_EQ(bot->State[0], 0) << "tick " << tick << ": After 4 does not hold yet";
    EXPECT_EQ(bot->InState[0], tick);
  }
  EXPECT_FALSE(bot->Input(0, 1)) << "N - 1";
  bot->Tick();
  EXPECT_EQ(bot->State[0], 1) << "the fourth tick";
  EXPECT_EQ(bot->InState[0], 0) << "the change of state set the count to 0";
  for (int tick = 1; tick <= 3; ++tick) bot->Tick();
  EXPECT_EQ(bot->State[0], 1);
  bot->Tick();
  EXPECT_EQ(bot->State[0], 0) << "four ticks in state 1";
}

TEST_F(Perception, AKillInsideTheStateDoesNotResetTheCount) {
  Use(Waits4);
  bot->Tick();
  bot->Tick();
  for (int i = 0; i < 4; ++i) bot->Hit({-1, human->Slot()});  // killed: e7 turns it, no change of state
  EXPECT_EQ(bot->Lives, 4) << "placed anew";
  EXPECT_EQ(bot->State[0], 0);
  EXPECT_EQ(bot->InState[0], 2);
  bot->Tick();
  EXPECT_EQ(bot->State[0], 0);
  bot->Tick();
  EXPECT_EQ(bot->State[0], 1) << "the fourth tick since the state was entered, the kill between";
}

TEST_F(Perception, EachAutomatonCountsItsOwnTicksAndTheCountStopsAtTheLargestInt) {
  Use("automaton Top \"Верх\"\n"
      "  input x1 = After 2\n"
      "  state 0 \"runs the inner one\" nests Inner\n"
      "    on e1024 [x1] -> 1\n"
      "  state 1 \"lets the inner one be\"\n"
      "automaton Inner \"Внутри\"\n"
      "  input x1 = After 3\n"
      "  state 0 \"a\"\n"
      "    on e1024 [x1] -> 1\n"
      "  state 1 \"b\"\n");
  bot->Tick();
  bot->Tick();
  EXPECT_EQ(bot->State[0], 1);
  EXPECT_EQ(bot->State[1], 0) << "two ticks of its own, the tick of the second given to it before the change";
  EXPECT_EQ(bot->InState[1], 2);
  bot->Tick();
  EXPECT_EQ(bot->InState[1], 3) << "counted every tick, whether it handles the tick or not";
  EXPECT_EQ(bot->State[1], 0) << "not in the top one's state anymore: no tick event, no change";
  EXPECT_EQ(bot->InState[0], 1);
  bot->InState[0] = INT32_MAX - 1;
  bot->Tick();
  bot->Tick();
  EXPECT_EQ(bot->InState[0], INT32_MAX);
}

TEST_F(Perception, TheCountsAreTheBotsMemoryOnlyInABotThatNamesAfter) {
  Use(Waits4);
  bot->Tick();
  const TDescription d = Describe(*bot);
  const TFact *count = d.Find(TFact::InState);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Value, 1);
  EXPECT_EQ(count->Name, "Top");
  // A copy (a snapshot) keeps it and goes on alike.
  TGame copy(game);
  const TCPUPlayer *copied = BotAt(copy, bot->Slot());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->InState[0], 1);
  EXPECT_EQ(Fingerprint(copy), Fingerprint(game));
  bot->InState[0] = 3;
  EXPECT_NE(Fingerprint(copy), Fingerprint(game));
  EXPECT_EQ(Differences(copy, game), bot->GetName() + ": Top ticks in its state 3 instead of 1");

  Use("automaton Top \"Верх\"\n  input x1 = ClearShot\n  state 0 \"s\"\n");
  bot->Tick();
  EXPECT_EQ(Describe(*bot).Find(TFact::InState), nullptr) << "a bot without After counts nothing";
  EXPECT_EQ(bot->InState[0], 0);
}

// ---- e8 and e9 ---------------------------------------------------------------------

const char *const Hears =
    "automaton Top \"Верх\"\n"
    "  action z1 = turn-left\n"
    "  action z2 = turn-right\n"
    "  state 0 \"s\"\n"
    "    on e8 / z1\n"
    "    on e9 / z2\n";

TEST_F(Perception, E8ComesAfterEverythingTheKillingHitDidAndBeforeTheMissileIsGone) {
  Use(Hears);
  Put(bot, 100, 200, 0);
  Put(human, 140, 200);
  human->Lives = 1;
  bot->ReloadCount = ReloadTicks;
  bot->Fire();
  TMissle *m = LastMissile();
  ASSERT_NE(m, nullptr);
  const std::string missile = m->GetName();
  const int slot = m->Slot();
  // The bot is told while the missile is still registered.
  Lines lines;
  for (int i = 0; i < 20 && game.GameObjects[static_cast<size_t>(slot)] == m; ++i) {
    const Lines more = During([&] { m->Tick(); });
    lines.insert(lines.end(), more.begin(), more.end());
  }
  EXPECT_EQ(lines, (Lines{"Снаряд \"" + missile + "\" уничтожен: столкновение с объектом (\"Игрок-человек\")",
                          "Игрок \"Игрок-человек\" был убит и восстановлен на новом месте", Started("Верх", 0, 6),
                          Finished("Верх", 6, 0), Started("Верх", 0, 8), Finished("Верх", 8, 0)}));
  EXPECT_EQ(bot->Direction, 1) << "its reply ran: one turn left";
  EXPECT_EQ(human->Lives, 4) << "placed anew before the bot heard of it";
}

TEST_F(Perception, E8CanFireInReplyAndTheNewMissileTakesANewSlot) {
  Use("automaton Top \"Верх\"\n"
      "  action z1 = fire\n"
      "  state 0 \"s\"\n"
      "    on e8 / z1\n");
  Put(bot, 100, 200, 0);
  Put(human, 140, 200);
  bot->ReloadCount = ReloadTicks;
  bot->Fire();
  TMissle *m = LastMissile();
  const int slot = m->Slot();
  bot->ReloadCount = ReloadTicks;
  FlyOut(m);
  EXPECT_EQ(human->Lives, 3);
  TMissle *reply = LastMissile();
  ASSERT_NE(reply, nullptr) << "fired in reply";
  EXPECT_NE(reply->Slot(), slot) << "the struck missile still held its slot when the reply was fired";
}

TEST_F(Perception, E9AtTheTopEdgeSilentlyAndAtAWallAfterTheWallLine) {
  Use(Hears);
  // Up, out across the top edge.
  Put(bot, 100, 30, 16);
  bot->ReloadCount = ReloadTicks;
  bot->Fire();
  Lines lines = During([&] { FlyOut(LastMissile()); });
  EXPECT_EQ(lines, (Lines{Started("Верх", 0, 9), Finished("Верх", 9, 0)}));
  EXPECT_EQ(bot->Direction, 15) << "its reply: one turn right";

  game.Map(6, 8) = true;  // x 256..287
  Put(bot, 200, 200, 0);
  bot->ReloadCount = ReloadTicks;
  bot->Fire();
  TMissle *m = LastMissile();
  const std::string missile = m->GetName();
  lines = During([&] { FlyOut(m); });
  EXPECT_EQ(lines, (Lines{"Снаряд \"" + missile + "\" уничтожен: столкновение со стеной", Started("Верх", 0, 9),
                          Finished("Верх", 9, 0)}));
}

TEST_F(Perception, AMissileMeetingAMissileOrItsOwnShooterRaisesNeither) {
  Use(Hears);
  Put(bot, 100, 200, 0);
  Put(human, 300, 50);
  bot->ReloadCount = ReloadTicks;
  bot->Fire();
  TMissle *mine = LastMissile();
  // A missile of the human's, standing in the way.
  human->ReloadCount = ReloadTicks;
  human->Direction = 32;
  human->Fire();
  TMissle *theirs = LastMissile();
  theirs->X = mine->X + 8;
  theirs->Y = mine->Y;
  const int mineSlot = mine->Slot(), theirSlot = theirs->Slot();
  const std::string theirName = theirs->GetName();
  std::string myName = mine->GetName();
  const int32_t heading = bot->Direction;
  Lines lines = During([&] { mine->Tick(); });
  EXPECT_EQ(lines, (Lines{"Снаряд \"" + myName + "\" уничтожен: столкновение с объектом (\"" + theirName + "\")"}));
  EXPECT_EQ(game.GameObjects[static_cast<size_t>(mineSlot)], nullptr);
  EXPECT_EQ(game.GameObjects[static_cast<size_t>(theirSlot)], nullptr);
  EXPECT_EQ(bot->Direction, heading) << "no e8, no e9";

  // Its own missile, which the bot steps in front of.
  bot->ReloadCount = ReloadTicks;
  bot->Fire();
  mine = LastMissile();
  Put(bot, mine->X + 5, mine->Y, 0);
  const int32_t lives = bot->Lives;
  myName = mine->GetName();
  lines = During([&] { mine->Tick(); });
  EXPECT_EQ(bot->Lives, lives - 1) << "it struck its shooter";
  EXPECT_EQ(bot->Direction, 0) << "no e8, no e9";
  EXPECT_EQ(lines, (Lines{"Снаряд \"" + myName + "\" уничтожен: столкновение с объектом (\"" + bot->GetName() + "\")",
                          Started("Верх", 0, 2), Finished("Верх", 2, 0), "Игрок \"" + bot->GetName() + "\" был ранен"}));
}

TEST_F(Perception, ABotThatNamesNeitherHearsNothingAndTheHumansMissilesTellTheBotNothing) {
  Use("automaton Top \"Верх\"\n"
      "  action z1 = turn-left\n"
      "  state 0 \"s\"\n"
      "    on any / z1\n");
  Put(bot, 100, 200, 0);
  Put(human, 140, 200);
  bot->ReloadCount = ReloadTicks;
  bot->Fire();
  Lines lines = During([&] { FlyOut(LastMissile()); });
  EXPECT_EQ(lines.size(), 2u) << "the contact and the wound";
  EXPECT_EQ(bot->Direction, 0) << "'on any' names neither e8 nor e9";

  Use(Hears);
  Put(bot, 200, 100, 0);
  Put(human, 300, 300, 48);
  human->ReloadCount = ReloadTicks;
  human->Fire();
  const int32_t heading = bot->Direction;
  lines = During([&] { FlyOut(LastMissile()); });
  EXPECT_EQ(bot->Direction, heading) << "not the bot's missile";
}

// ---- the words read, written and analysed -------------------------------------------

TEST_F(Perception, TheNewWordsReadBackFromTheirWrittenTextAndTheAnalysisSeesE8AndE9) {
  const std::string text =
      "automaton Top \"Верх\"\n"
      "  input x1 = After 64\n"
      "  input x2 = EnemyRight\n"
      "  input x3 = After 1000000\n"
      "  action z1 = turn-left\n"
      "  state 0 \"s\"\n"
      "    on e8, e9 [x1 or x2] / z1 -> 1\n"
      "  state 1 \"t\"\n"
      "    on e1024 [x3] -> 0\n";
  const auto bot = ParseBot(text, "w.bot");
  EXPECT_EQ(bot->Automata[0].Inputs[1], TSource::After);
  EXPECT_EQ(bot->Automata[0].After[1], 64);
  EXPECT_EQ(bot->Automata[0].After[3], 1000000);
  EXPECT_EQ(bot->Automata[0].After[2], 0);
  const std::string written = BotTextOf(DraftOf(*bot));
  EXPECT_NE(written.find("  input x1 = After 64\n"), std::string::npos);
  EXPECT_TRUE(SameBot(*ParseBot(written, "again.bot"), *bot));
  // After 64 and After 65 are other bots.
  std::string other = text;
  other.replace(other.find("After 64"), 8, "After 65");
  EXPECT_FALSE(SameBot(*ParseBot(other, "other.bot"), *bot));

  const TBotAnalysis analysis = AnalyzeBot(*bot);
  EXPECT_EQ(analysis.Automata[0].Events, (std::vector<int32_t>{1, 2, 3, 5, 6, 7, 8, 9, 1024}));
  EXPECT_TRUE(analysis.Automata[0].States[1].Reachable) << "After is no constant";
  EXPECT_TRUE(analysis.Automata[0].States[1].Rules[0].CanApply) << "state 1 is left by After";
}

TEST_F(Perception, EveryMalformedUseIsRefusedAtOnceWithItsLine) {
  const TBotCheck check = CheckBot(
      "automaton Top \"Верх\"\n"
      "  input x1 = After 0\n"
      "  input x2 = After 1000001\n"
      "  input x3 = After\n"
      "  input x4 = EnemyLeft 3\n"
      "  state 0 \"s\"\n"
      "    on e10 -> 0\n",
      "m.bot");
  EXPECT_EQ(check.Texts(), (Lines{"m.bot:2: After 0: the number of ticks is 1 to 1000000",
                                 "m.bot:3: After 1000001: the number of ticks is 1 to 1000000",
                                 "m.bot:4: After needs its number of ticks: 'After N', N from 1 to 1000000",
                                 "m.bot:5: '3' after the source EnemyLeft, where the line should end (only After "
                                 "takes a number)",
                                 "m.bot:7: e10 is no event: the events are e0 to e9 and e1024 (the tick)"}));
  EXPECT_EQ(check.Bot, nullptr);
}

}  // namespace
