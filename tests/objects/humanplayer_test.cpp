// The keyboard player: what it is made with, and what each combination of
// held keys does in one Tick.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "objects/humanplayer.h"
#include "objects_fixture.h"
#include "world/keys.h"

using namespace objtest;

namespace {

// Drives the human player by setting game.Keys and calling its Tick directly, so no other object
// moves in between. Each test puts the player in a known state through HumanAt, then compares its
// fields, the missiles in the game and what was logged. Keys must be set before Tick, which reads
// them from the game rather than taking them as an argument.
class HumanPlayerTest : public TObjectTest {
 protected:
  THumanPlayer *HumanAt(double x, double y, int32_t d, int32_t reload) {
    // The constructor enters the object into the game's slots, so callers get a pointer they need
    // not store. It also draws a random place, which the assignments below must therefore follow.
    auto *h = new THumanPlayer(game);
    h->X = x;
    h->Y = y;
    h->Direction = d;
    h->ReloadCount = reload;
    return h;
  }
};

// UTF-8, as Messages() returns it; the file's bytes are spelled out separately in the wall test.
const std::string WallLine = "Игрок \"Игрок-человек\" столкнулся со стеной";

TEST_F(HumanPlayerTest, IsMadeYellowWithRadiusSixFourLivesAndARandomPlace) {
  std::mt19937 g(31);
  // Scales a 32-bit draw to 0..n-1 by keeping the high half of the product: a draw of 0x80000000
  // with n = 512 gives 256.
  auto draw = [&](uint32_t n) { return static_cast<int32_t>((static_cast<uint64_t>(g()) * n) >> 32); };
  // The order matters: X, Y and heading must use up the generator's values in the same sequence as
  // the constructor.
  const int32_t x = draw(512), y = draw(384), d = draw(16);
  game.NextNumber = 3;
  game.Randomize(31);
  auto *h = new THumanPlayer(game);
  EXPECT_EQ(game.GameObjects.back(), h);
  EXPECT_EQ(h->GetName(), "Игрок-человек");
  EXPECT_EQ(h->Radius, 6);
  EXPECT_EQ(h->Color, clYellow);
  EXPECT_EQ(h->Lives, 4);
  EXPECT_EQ(h->ReloadCount, 0);
  EXPECT_EQ(h->TurnCount, 0);
  EXPECT_EQ(h->X, x);
  EXPECT_EQ(h->Y, y);
  EXPECT_EQ(h->Direction, d);
  EXPECT_EQ(game.NextNumber, 3);  // the human player takes no number
}

TEST_F(HumanPlayerTest, HeldKeysActOnceATickLeftRightUpSpaceInThatOrder) {
  // From (200, 200) heading 10 with a reload count of 8: this tick makes it 9.
  const struct {
    unsigned keys;
    int32_t direction;
    bool moves, fires;
  } cases[] = {
      {0, 10, false, false},
      {KeyLeft, 11, false, false},
      {KeyRight, 9, false, false},
      {KeyLeft | KeyRight, 10, false, false},
      {KeyUp, 10, true, false},
      {KeyLeft | KeyUp, 11, true, false},
      {KeyRight | KeyUp, 9, true, false},
      {KeyLeft | KeyRight | KeyUp, 10, true, false},
      {KeyFire, 10, false, true},
      {KeyUp | KeyFire, 10, true, true},
      {KeyLeft | KeyUp | KeyFire, 11, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.keys);
    Fresh();
    game.NextNumber = 1;
    // Made after Fresh(), since each case expects only its own missile to be in the game.
    auto *h = HumanAt(200, 200, 10, 8);
    // The keys as the main window hands them to the game.
    game.Keys = c.keys;
    h->Tick();
    EXPECT_EQ(h->Direction, c.direction);
    // The step uses the heading after the turn, so KeyLeft | KeyUp from 10 moves along 11.
    const double x = c.moves ? StepX(200, c.direction, 2.1L) : 200;
    const double y = c.moves ? StepY(200, c.direction, 2.1L) : 200;
    EXPECT_EQ(Bits(h->X), Bits(x));
    EXPECT_EQ(Bits(h->Y), Bits(y));
    EXPECT_EQ(h->ReloadCount, c.fires ? 0 : 9);
    ASSERT_EQ(Missiles().size(), c.fires ? 1u : 0u);
    if (c.fires) {
      // From where the step left it, along the heading after the turns.
      TMissle *m = Missiles()[0];
      EXPECT_EQ(m->Direction, c.direction);
      EXPECT_EQ(Bits(m->X), Bits(StepX(x, c.direction, 11.6L)));
      EXPECT_EQ(Bits(m->Y), Bits(StepY(y, c.direction, 11.6L)));
    }
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(HumanPlayerTest, SpaceHeldFiresOnTheNinthTickThenEveryNinthAndAtOnceAfterAPause) {
  auto *h = HumanAt(200, 200, 0, 0);
  std::vector<int> shots;
  for (int tick = 1; tick <= 43; ++tick) {
    // Held for ticks 1..30, released for 31..42, pressed again on tick 43.
    game.Keys = tick <= 30 || tick == 43 ? KeyFire : 0;
    // Missiles are never ticked here, so none can vanish and a larger count means a shot in this
    // tick.
    const size_t before = Missiles().size();
    h->Tick();
    if (Missiles().size() > before) shots.push_back(tick);
  }
  // The count goes up by one a tick and a shot at 9 resets it. After the shot on tick 27 it is
  // ready again by tick 36, so the press on 43 fires without a wait.
  EXPECT_EQ(shots, (std::vector<int>{9, 18, 27, 43}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(HumanPlayerTest, UpHeldIntoAWallWritesTheWallLineEveryTick) {
  // A step of 2.1 to the right would end at 512.6, inside the border wall, so the position must
  // stay as it is.
  auto *h = HumanAt(510.5, 100, 0, 0);
  game.Keys = KeyUp;
  h->Tick();
  // Windows-1251, CR LF.
  const std::string line =
      "\xC8\xE3\xF0\xEE\xEA \"\xC8\xE3\xF0\xEE\xEA-\xF7\xE5\xEB\xEE\xE2\xE5\xEA\" "
      "\xF1\xF2\xEE\xEB\xEA\xED\xF3\xEB\xF1\xFF \xF1\xEE \xF1\xF2\xE5\xED\xEE\xE9\r\n";
  EXPECT_EQ(LogBytes(), line);
  h->Tick();
  h->Tick();
  EXPECT_EQ(h->X, 510.5);
  EXPECT_EQ(h->Y, 100);
  EXPECT_EQ(Messages(), std::vector<std::string>(3, WallLine));
  EXPECT_EQ(LogBytes(), line + line + line);
}

TEST_F(HumanPlayerTest, FireTellsTheOthersBeforeContactsAreCheckedFromTheNewPosition) {
  // 13.5 pixels apart before the step up, 11.4 after it.
  auto *h = HumanAt(200, 213, 16, 8);
  new TTestPlayer(game, "O", 200, 199.5);
  game.Keys = KeyUp | KeyFire;
  h->Tick();
  // One journal holds both notifications and log lines, which lets the test check their order
  // against each other.
  EXPECT_EQ(Journal, (std::vector<std::string>{"O.OnEnemyFired", "log: Игрок \"Игрок-человек\" был ранен", "O.OnWounded",
                                               "log: Игрок \"O\" был ранен"}));
  // The missile has not moved yet, so the lost life comes from the bodies touching: 11.4 is within
  // 6 + 6 = 12, while 13.5 was not.
  EXPECT_EQ(h->Lives, 3);
}

}  // namespace
