// The player's rules: turning, stepping with walls and edges, firing, taking
// hits, placement, body contact, and what Draw puts on the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "objects_fixture.h"
#include "recording_canvas.h"
#include "world/map.h"

using namespace objtest;

namespace {

class PlayerTest : public TObjectTest {};

const std::string WallLine = "Игрок \"P\" столкнулся со стеной";

// Random(n) of the game, replayed on a generator of the test's own.
int32_t Draw(std::mt19937 &g, uint32_t n) { return static_cast<int32_t>((static_cast<uint64_t>(g()) * n) >> 32); }

TEST_F(PlayerTest, TurnsStayWithin0To63) {
  const struct {
    int32_t from, left, right;
  } cases[] = {{0, 1, 63}, {63, 0, 62}, {31, 32, 30}};
  auto *p = new TTestPlayer(game, "P", 100, 100);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from);
    p->Direction = c.from;
    p->TurnLeft();
    EXPECT_EQ(p->Direction, c.left);
    p->Direction = c.from;
    p->TurnRight();
    EXPECT_EQ(p->Direction, c.right);
  }
}

TEST_F(PlayerTest, MoveForwardStepsAlongEveryHeadingBitForBit) {
  // Small coordinates keep the double's last bits fine enough that a step
  // computed with double literals, double sines or M_PI lands elsewhere.
  const std::pair<double, double> starts[] = {{3.3, 4.75}, {250.25, 200.3}};
  auto *p = new TTestPlayer(game, "P", 0, 0);
  for (const auto &[x, y] : starts)
    for (int32_t d = 0; d < 64; ++d) {
      SCOPED_TRACE(testing::Message() << x << "," << y << " heading " << d);
      p->X = x;
      p->Y = y;
      p->Direction = d;
      p->MoveForward();
      EXPECT_EQ(Bits(p->X), Bits(StepX(x, d, 2.1L)));
      EXPECT_EQ(Bits(p->Y), Bits(StepY(y, d, 2.1L)));
    }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(PlayerTest, MoveForwardStopsAt001AtTheLeftAndTopEdgesSilently) {
  // cos(-16 * pi/32) is about -2.5e-20 in long double: a step straight up
  // from X = 0 goes below 0 and is clamped too.
  ASSERT_LT(cosl(AngleOf(16)), 0.0L);
  const struct {
    double x, y;
    int32_t d;
    double ex, ey;
  } cases[] = {
      {100.0, 1.0, 16, 100.0, 0.01},             // straight up from Y = 1
      {100.0, 0.01, 16, 100.0, 0.01},            // and again: it stays
      {0.0, 100.0, 16, 0.01, StepY(100.0, 16, 2.1L)},
      {1.0, 100.0, 32, 0.01, StepY(100.0, 32, 2.1L)},  // due left
      {1.0, 1.0, 24, 0.01, 0.01},                // up and left
      {0.5, 300.0, 20, 0.01, StepY(300.0, 20, 2.1L)},  // the other axis follows the heading
  };
  auto *p = new TTestPlayer(game, "P", 0, 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " heading " << c.d);
    p->X = c.x;
    p->Y = c.y;
    p->Direction = c.d;
    p->MoveForward();
    EXPECT_EQ(Bits(p->X), Bits(c.ex));
    EXPECT_EQ(Bits(p->Y), Bits(c.ey));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(PlayerTest, MoveForwardIntoAWallTileOfTheRoundedCentreLogsAndStays) {
  game.Map(3, 1) = true;  // x 32..63, y 96..127
  // Heading 0 adds exactly 2.1L to X; heading 48 adds 2.1L to Y and leaves X.
  ASSERT_EQ(StepX(29.4, 0, 2.1L), 31.5);
  ASSERT_EQ(StepY(93.4, 48, 2.1L), 95.5);
  const struct {
    double x, y;
    int32_t d;
    bool blocked;
  } cases[] = {
      {510.5, 100.0, 0, true},   // 512.6: the right border wall, column 16
      {509.0, 100.0, 0, false},  // 511.1 rounds to 511, still column 15
      {100.0, 382.5, 48, true},  // 384.6: the bottom border wall, row 12
      {29.4, 110.0, 0, true},    // 31.5 rounds to 32: column 1
      {29.3, 110.0, 0, false},   // 31.4 rounds to 31: column 0
      {40.0, 93.4, 48, true},    // 95.5 rounds to 96: row 3
      {40.0, 93.3, 48, false},
  };
  auto *p = new TTestPlayer(game, "P", 0, 0);
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " heading " << c.d);
    const size_t before = Messages().size();
    p->X = c.x;
    p->Y = c.y;
    p->Direction = c.d;
    p->MoveForward();
    if (c.blocked) {
      EXPECT_EQ(p->X, c.x);
      EXPECT_EQ(p->Y, c.y);
      ASSERT_EQ(Messages().size(), before + 1);
      EXPECT_EQ(Messages().back(), WallLine);
    } else {
      EXPECT_EQ(Bits(p->X), Bits(StepX(c.x, c.d, 2.1L)));
      EXPECT_EQ(Bits(p->Y), Bits(StepY(c.y, c.d, 2.1L)));
      EXPECT_EQ(Messages().size(), before);
    }
  }
}

TEST_F(PlayerTest, FireNeedsAReloadOfNineAndTellsEveryOtherPlayer) {
  const struct {
    int32_t reload;
    bool fires;
  } cases[] = {{0, false}, {8, false}, {9, true}, {1000, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reload);
    Fresh();
    auto *a = new TTestPlayer(game, "A", 50, 300);
    auto *s = new TTestPlayer(game, "S", 200.3, 150.7, 5);
    auto *b = new TTestPlayer(game, "B", 400, 300);
    game.NextNumber = 5;
    s->ReloadCount = c.reload;
    // What the others see when they are told: the missile exists and the
    // shooter's reload has started again.
    std::vector<std::pair<size_t, int32_t>> seen;
    for (auto *o : {a, b}) o->OnNote = [&](const std::string &) { seen.push_back({Missiles().size(), s->ReloadCount}); };
    s->Fire();
    if (!c.fires) {
      EXPECT_TRUE(Missiles().empty());
      EXPECT_EQ(s->ReloadCount, c.reload);
      EXPECT_EQ(game.NextNumber, 5);
      EXPECT_TRUE(Journal.empty());
      continue;
    }
    ASSERT_EQ(Missiles().size(), 1u);
    TMissle *m = Missiles()[0];
    EXPECT_EQ(m->Number, 5);
    EXPECT_EQ(m->GetName(), "Снаряд5");
    EXPECT_EQ(game.NextNumber, 6);
    EXPECT_EQ(m->Direction, 5);
    EXPECT_EQ(m->Radius, 3);
    EXPECT_EQ(s->ReloadCount, 0);
    EXPECT_EQ(Journal, (std::vector<std::string>{"A.OnEnemyFired", "B.OnEnemyFired"}));
    EXPECT_EQ(seen, (std::vector<std::pair<size_t, int32_t>>{{1, 0}, {1, 0}}));
    EXPECT_TRUE(Messages().empty());
  }
}

TEST_F(PlayerTest, HitWithLivesLeftWoundsAndTheWoundedHearsFirst) {
  for (int32_t lives : {4, 2}) {
    SCOPED_TRACE(lives);
    Journal.clear();
    auto *v = new TTestPlayer(game, "V", 150.25, 60.5, 40);
    auto *o = new TTestPlayer(game, "O", 300, 300);
    v->Lives = lives;
    v->Hit();
    EXPECT_EQ(v->Lives, lives - 1);
    EXPECT_EQ(Journal, (std::vector<std::string>{"V.OnWounded", "log: Игрок \"V\" был ранен"}));
    EXPECT_EQ(v->X, 150.25);
    EXPECT_EQ(v->Y, 60.5);
    EXPECT_EQ(v->Direction, 40);
    EXPECT_EQ(o->Lives, 4);
    delete v;
    delete o;
  }
}

TEST_F(PlayerTest, LastLifeKillsTellsTheOthersWhereItFellThenPlacesAnew) {
  auto *a = new TTestPlayer(game, "A", 10, 10);
  auto *v = new TTestPlayer(game, "V", 150.25, 60.5, 40);
  auto *b = new TTestPlayer(game, "B", 400, 300);
  v->Lives = 1;
  v->ReloadCount = 5;
  v->TurnCount = 3;
  std::vector<std::string> seen;
  auto look = [&](const std::string &) {
    seen.push_back(std::to_string(v->Lives) + " " + std::to_string(v->X) + "," + std::to_string(v->Y));
  };
  v->OnNote = a->OnNote = b->OnNote = look;

  game.Randomize(77);
  std::mt19937 g(77);
  const int32_t x = Draw(g, 512), y = Draw(g, 384), d = Draw(g, 16);  // the open arena takes the first try
  v->Hit();

  EXPECT_EQ(Journal, (std::vector<std::string>{"V.OnKilled", "log: Игрок \"V\" был убит и восстановлен на новом месте",
                                               "A.OnEnemyKilled", "B.OnEnemyKilled"}));
  EXPECT_EQ(seen, std::vector<std::string>(3, "0 150.250000,60.500000"));
  EXPECT_EQ(v->Lives, 4);
  EXPECT_EQ(v->X, x);
  EXPECT_EQ(v->Y, y);
  EXPECT_EQ(v->Direction, d);
  EXPECT_EQ(v->ReloadCount, 5);
  EXPECT_EQ(v->TurnCount, 3);
}

TEST_F(PlayerTest, PlaceAtRandomDrawsXYAndHeadingOnEveryAttempt) {
  const uint32_t seed = 2024;
  std::mt19937 g(seed);
  const int32_t x1 = Draw(g, 512), y1 = Draw(g, 384), d1 = Draw(g, 16);
  const int32_t x2 = Draw(g, 512), y2 = Draw(g, 384), d2 = Draw(g, 16);
  ASSERT_NE(std::make_pair(y1 / 32, x1 / 32), std::make_pair(y2 / 32, x2 / 32));
  ASSERT_NE(d1, d2);
  game.Map(y1 / 32, x1 / 32) = true;  // the first attempt is rejected

  auto *p = new TTestPlayer(game, "P", 0.5, 0.5, 63);
  p->Lives = 1;
  game.Randomize(seed);
  p->PlaceAtRandom();
  EXPECT_EQ(p->X, x2);
  EXPECT_EQ(p->Y, y2);
  EXPECT_EQ(p->Direction, d2);
  EXPECT_EQ(p->Lives, 4);
  // Exactly six draws were taken.
  EXPECT_EQ(game.Random(1000), Draw(g, 1000));
}

TEST_F(PlayerTest, PlaceAtRandomPutsTheCentreOnAFreeTileWithAHeadingBelow16) {
  auto *p = new TTestPlayer(game, "P", 0, 0);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    game.Randomize(seed);
    BuildMap(game.Map, game.Generator);
    for (int r = 0; r < MapRows; ++r)
      for (int c = 0; c < MapCols; ++c)
        if ((r + c) % 3 != 0) game.Map(r, c) = true;  // most attempts are rejected
    p->PlaceAtRandom();
    EXPECT_LT(p->Direction, 16);
    EXPECT_GE(p->Direction, 0);
    EXPECT_EQ(p->X, std::floor(p->X));
    EXPECT_EQ(p->Y, std::floor(p->Y));
    ASSERT_TRUE(p->X >= 0 && p->X < 512 && p->Y >= 0 && p->Y < 384);
    EXPECT_FALSE(game.Map(static_cast<int>(p->Y) / 32, static_cast<int>(p->X) / 32));
  }
}

TEST_F(PlayerTest, ContactReachIs12InclusiveAndTheCheckerIsHitFirst) {
  // The checker stands at (200, 200).
  const struct {
    double bx, by;
    bool contact;
  } cases[] = {
      {212.0, 200.0, true},
      {200.0, 188.0, true},
      {211.999, 200.0, true},
      {212.001, 200.0, false},
      {200.0, 212.001, false},
      // 12 + 7.6e-16 in long double; a distance taken in double rounds to 12.
      {211.99999938560001, 200.00383999993446, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bx << "," << c.by);
    Fresh();
    // The other player is in the lower slot; the checker is still hit first.
    auto *b = new TTestPlayer(game, "B", c.bx, c.by);
    auto *a = new TTestPlayer(game, "A", 200, 200);
    a->CheckContacts();
    if (c.contact) {
      EXPECT_EQ(Journal, (std::vector<std::string>{"A.OnWounded", "log: Игрок \"A\" был ранен", "B.OnWounded",
                                                   "log: Игрок \"B\" был ранен"}));
    } else {
      EXPECT_TRUE(Journal.empty());
    }
    EXPECT_EQ(a->Lives, c.contact ? 3 : 4);
    EXPECT_EQ(b->Lives, c.contact ? 3 : 4);
  }
}

// The distance of two centres is taken in long double. Each pair lies where
// the same sum in double decides the other way: a difference that double
// rounds to exactly 12 while it is 12 + 8.9e-16, and squares that double
// rounds up past 144 while the distance is 12 - 1.4e-17.
TEST_F(PlayerTest, ContactIsDecidedInLongDoubleWhereDoubleWouldDecideOtherwise) {
  const struct {
    double ax, ay, bx, by;
    bool contact;
  } cases[] = {
      {18.272717779855288, 100, 6.2727177798552871, 100, false},
      {14.635288075801428, 6.0342690083347641, 3.6019072842680755, 1.315740815240773, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << "," << c.ay << " and " << c.bx << "," << c.by);
    const double dx = c.ax - c.bx, dy = c.ay - c.by;
    ASSERT_EQ(std::sqrt(dx * dx + dy * dy) <= 12, !c.contact) << "double decides as the game does";
    const long double ldx = static_cast<long double>(c.ax) - c.bx, ldy = static_cast<long double>(c.ay) - c.by;
    ASSERT_EQ(sqrtl(ldx * ldx + ldy * ldy) <= 12, c.contact);
    // Either of them checking.
    for (bool aChecks : {true, false}) {
      Fresh();
      auto *a = new TTestPlayer(game, "A", c.ax, c.ay);
      auto *b = new TTestPlayer(game, "B", c.bx, c.by);
      (aChecks ? a : b)->CheckContacts();
      EXPECT_EQ(a->Lives, c.contact ? 3 : 4) << (aChecks ? "A checks" : "B checks");
      EXPECT_EQ(b->Lives, c.contact ? 3 : 4) << (aChecks ? "A checks" : "B checks");
    }
  }
}

TEST_F(PlayerTest, ContactWalkGoesOnAfterAHitAndPassesMissilesOver) {
  auto *a = new TTestPlayer(game, "A", 200, 200);
  auto *shooter = new TTestPlayer(game, "S", 400, 300);
  new TMissle(game, shooter);
  auto *m = Missiles()[0];
  m->X = 201;
  m->Y = 200;
  auto *b = new TTestPlayer(game, "B", 205, 200);
  auto *c = new TTestPlayer(game, "C", 200, 195);
  a->CheckContacts();
  EXPECT_EQ(Journal, (std::vector<std::string>{"A.OnWounded", "log: Игрок \"A\" был ранен", "B.OnWounded",
                                               "log: Игрок \"B\" был ранен", "A.OnWounded", "log: Игрок \"A\" был ранен",
                                               "C.OnWounded", "log: Игрок \"C\" был ранен"}));
  EXPECT_EQ(a->Lives, 2);
  EXPECT_EQ(b->Lives, 3);
  EXPECT_EQ(c->Lives, 3);
  EXPECT_EQ(shooter->Lives, 4);
  EXPECT_EQ(Missiles().size(), 1u);
}

TEST_F(PlayerTest, ContactsAfterTheCheckerIsKilledAreMeasuredFromItsNewPlace) {
  // Only tile (0, 0) is free, so the new place is far from everyone.
  for (int r = 0; r < MapRows; ++r)
    for (int c = 0; c < MapCols; ++c) game.Map(r, c) = r != 0 || c != 0;
  auto *a = new TTestPlayer(game, "A", 300, 300);
  auto *b = new TTestPlayer(game, "B", 300, 310);
  auto *c = new TTestPlayer(game, "C", 310, 300);
  a->Lives = 1;
  game.Randomize(5);
  a->CheckContacts();
  EXPECT_EQ(Journal, (std::vector<std::string>{"A.OnKilled", "log: Игрок \"A\" был убит и восстановлен на новом месте",
                                               "B.OnEnemyKilled", "C.OnEnemyKilled", "B.OnWounded",
                                               "log: Игрок \"B\" был ранен"}));
  EXPECT_LT(a->X, 32);
  EXPECT_LT(a->Y, 32);
  EXPECT_EQ(a->Lives, 4);
  EXPECT_EQ(b->Lives, 3);
  EXPECT_EQ(c->Lives, 4);
}

class PlayerDraw : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The state the arena drawing leaves.
    Canvas.SetPenColor(clWhite);
    Canvas.SetPenWidth(1);
    Canvas.SetBrushColor(clBlue);
  }
  TRecordingCanvas Canvas;
};

TEST_F(PlayerDraw, OneLifeIsOnePairOfMarksUnderTheBodyAndTheBarrelOnTop) {
  auto *p = new TTestPlayer(game, "P", 100, 50, 0);
  p->Color = clYellow;
  p->Lives = 1;
  p->Draw(Canvas);
  using K = TCanvasOp;
  // Marks at heading -8 and +8 (45 degrees either side): 12 * cos(pi/4) = 8.49.
  const std::vector<TCanvasOp> expected = {
      {K::Move, 100, 50, 0, 0, clWhite, 2, clBlue},       {K::Line, 108, 58, 0, 0, clWhite, 2, clBlue},
      {K::Move, 100, 50, 0, 0, clWhite, 2, clBlue},       {K::Line, 108, 42, 0, 0, clWhite, 2, clBlue},
      {K::Ellipse, 94, 44, 106, 56, clYellow, 2, clYellow}, {K::Move, 100, 50, 0, 0, clYellow, 3, clYellow},
      {K::Line, 112, 50, 0, 0, clYellow, 3, clYellow},
  };
  EXPECT_EQ(Canvas.Ops, expected);
  // The next object starts from this.
  EXPECT_EQ(Canvas.PenColor(), clYellow);
  EXPECT_EQ(Canvas.PenWidth(), 3);
  EXPECT_EQ(Canvas.BrushColor(), clYellow);
}

TEST_F(PlayerDraw, MarksPerLifeAtTheirHeadingsFromTheHalfToEvenCentre) {
  const struct {
    double x, y;
    int32_t d, lives;
    int cx, cy;
  } cases[] = {
      {200.5, 100.5, 61, 4, 200, 100},  // the marks' headings run past 63
      {201.5, 101.5, 3, 4, 202, 102},   // headings below 0
      {100.4, 50.6, 16, 1, 100, 51},
      {300.5, 200.5, 0, 0, 300, 200},  // the barrel ends at 312.5: 312
      {300, 200, 7, -1, 300, 200},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " heading " << c.d << " lives " << c.lives);
    Canvas.Ops.clear();
    auto *p = new TTestPlayer(game, "P", c.x, c.y, c.d);
    p->Lives = c.lives;
    p->Draw(Canvas);
    auto end = [&](int32_t h) {
      return std::make_pair(static_cast<int>(nearbyintl(c.x + 12.0L * cosl(AngleOf(h)))),
                            static_cast<int>(nearbyintl(c.y + 12.0L * sinl(AngleOf(h)))));
    };
    std::vector<std::pair<int, int>> expected, lines;
    for (int32_t i = 1; i <= c.lives; ++i) {
      expected.push_back(end(c.d - (5 * i + 3)));
      expected.push_back(end(c.d + (5 * i + 3)));
    }
    expected.push_back(end(c.d));
    for (const auto &op : Canvas.Ops) {
      if (op.Kind == TCanvasOp::Line) lines.push_back({op.A, op.B});
      if (op.Kind == TCanvasOp::Move) {
        EXPECT_EQ(op.A, c.cx);
        EXPECT_EQ(op.B, c.cy);
      }
      if (op.Kind == TCanvasOp::Ellipse) {
        EXPECT_EQ((std::vector<int>{op.A, op.B, op.C, op.D}),
                  (std::vector<int>{c.cx - 6, c.cy - 6, c.cx + 6, c.cy + 6}));
      }
    }
    EXPECT_EQ(lines, expected);
    delete p;
  }
}

}  // namespace
