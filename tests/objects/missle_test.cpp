// The missile: launch point, flight, the edge and wall endings, the contact
// scan over players and missiles, its name and its drawing, and the frame in
// which a freshly fired missile first moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/frame.h"
#include "objects/humanplayer.h"
#include "objects_fixture.h"
#include "recording_canvas.h"
#include "world/map.h"

using namespace objtest;

namespace {

class MissileTest : public TObjectTest {
 protected:
  // A missile with the given number, launched by `shooter` and then put at
  // (x, y) heading d by hand.
  TMissle *MissileAt(TPlayer *shooter, double x, double y, int32_t d, int32_t number = 1) {
    game.NextNumber = number;
    shooter->Direction = d;
    auto *m = new TMissle(game, shooter);
    m->X = x;
    m->Y = y;
    return m;
  }
  int SlotOf(const TGameObject *o) const {
    const auto &slots = game.GameObjects;
    return static_cast<int>(std::find(slots.begin(), slots.end(), o) - slots.begin());
  }
  bool Live(int slot) const { return game.GameObjects.at(static_cast<size_t>(slot)) != nullptr; }
};

TEST_F(MissileTest, LaunchesElevenPointSixAheadBitForBitAndTakesTheNextNumber) {
  const std::pair<double, double> starts[] = {{5.5, 12.3}, {200.3, 150.7}};
  new TTestPlayer(game, "A", 0, 0);  // the shooter is in slot 1
  auto *s = new TTestPlayer(game, "S", 0, 0);
  game.NextNumber = 1;
  int32_t number = 1;
  for (const auto &[x, y] : starts)
    for (int32_t d = 0; d < 64; ++d) {
      SCOPED_TRACE(testing::Message() << x << "," << y << " heading " << d);
      s->X = x;
      s->Y = y;
      s->Direction = d;
      auto *m = new TMissle(game, s);
      // The cosine times 5.8, times 2, added to the shooter's X in long double.
      EXPECT_EQ(Bits(m->X), Bits(static_cast<double>(x + cosl(AngleOf(d)) * 5.8L * 2)));
      EXPECT_EQ(Bits(m->Y), Bits(static_cast<double>(y + sinl(AngleOf(d)) * 5.8L * 2)));
      EXPECT_EQ(m->Direction, d);
      EXPECT_EQ(m->Radius, 3);
      EXPECT_EQ(m->Number, number++);
      EXPECT_EQ(game.NextNumber, number);
      EXPECT_EQ(m->Shooter, 1);
      EXPECT_EQ(s->X, x);
      EXPECT_EQ(s->Y, y);
      delete m;
    }
}

TEST_F(MissileTest, NameIsSnaryadAndTheNumber) {
  auto *s = new TTestPlayer(game, "S", 400, 300);
  const struct {
    int32_t number;
    std::string name;
  } cases[] = {{0, "Снаряд0"}, {5, "Снаряд5"}, {1234, "Снаряд1234"}};
  for (const auto &c : cases) EXPECT_EQ(MissileAt(s, 100, 100, 0, c.number)->GetName(), c.name);
}

TEST_F(MissileTest, FliesThreePointSevenATickBitForBit) {
  const std::pair<double, double> starts[] = {{7.7, 9.9}, {300.3, 200.7}};
  auto *s = new TTestPlayer(game, "S", 480, 360);
  for (const auto &[x, y] : starts)
    for (int32_t d = 0; d < 64; ++d) {
      SCOPED_TRACE(testing::Message() << x << "," << y << " heading " << d);
      auto *m = MissileAt(s, x, y, d);
      const int slot = SlotOf(m);
      m->Tick();
      ASSERT_TRUE(Live(slot));
      EXPECT_EQ(Bits(m->X), Bits(StepX(x, d, 3.7L)));
      EXPECT_EQ(Bits(m->Y), Bits(StepY(y, d, 3.7L)));
      delete m;
    }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MissileTest, EndsSilentlyPastTheTopOrLeftEdgeAndWithTheWallLineInAWallTile) {
  game.Map(3, 1) = true;  // x 32..63, y 96..127
  game.Map(6, 0) = true;  // x 0..31, y 192..223
  // Heading 48 moves down and leaves X as it is; heading 0 moves right and
  // leaves Y exactly as it is (sin(-0) is -0).
  ASSERT_EQ(StepX(31.5, 48, 3.7L), 31.5);
  ASSERT_EQ(StepY(95.5, 0, 3.7L), 95.5);
  enum TEnd { Flies, Silent, Wall };
  const struct {
    double x, y;
    int32_t d;
    TEnd end;
  } cases[] = {
      {2.0, 100.0, 32, Silent},  // X below 0
      {100.0, 2.0, 16, Silent},  // Y below 0
      {0.0, 200.0, 16, Silent},  // straight up along X = 0: cos is about -2.5e-20
      {100.0, 0.0, 0, Flies},    // along Y = 0: exactly 0 keeps flying
      {0.0, 250.0, 48, Flies},   // straight down along X = 0
      {510.0, 100.0, 0, Wall},   // 513.7: the right border wall
      {100.0, 382.0, 48, Wall},  // 385.7: the bottom border wall
      {31.5, 100.0, 48, Wall},   // rounds to 32: column 1
      {32.5, 100.0, 48, Wall},   // rounds to 32 as well
      {31.4, 100.0, 48, Flies},  // column 0
      {63.5, 100.0, 48, Flies},  // rounds to 64: column 2
      {31.5, 200.0, 48, Flies},  // the body overlaps column 0's wall, the centre is in column 1
      {31.4, 200.0, 48, Wall},
      {40.0, 95.5, 0, Wall},    // rounds to 96: row 3
      {40.0, 95.4, 0, Flies},   // row 2
      {40.0, 127.5, 0, Flies},  // rounds to 128: row 4
      {40.0, 127.4, 0, Wall},
  };
  auto *s = new TTestPlayer(game, "S", 480, 300);
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " heading " << c.d);
    const size_t before = Messages().size();
    auto *m = MissileAt(s, c.x, c.y, c.d);
    const int slot = SlotOf(m);
    m->Tick();
    EXPECT_EQ(Live(slot), c.end == Flies);
    if (c.end == Wall) {
      ASSERT_EQ(Messages().size(), before + 1);
      EXPECT_EQ(Messages().back(), "Снаряд \"Снаряд1\" уничтожен: столкновение со стеной");
    } else {
      EXPECT_EQ(Messages().size(), before);
    }
    if (c.end == Flies && Live(slot)) {
      EXPECT_EQ(Bits(m->X), Bits(StepX(c.x, c.d, 3.7L)));
      EXPECT_EQ(Bits(m->Y), Bits(StepY(c.y, c.d, 3.7L)));
      delete m;
    }
  }
}

TEST_F(MissileTest, LaunchPointInAWallIsAcceptedAndTheWallEndsItOnItsFirstStep) {
  game.Map(3, 1) = true;
  auto *s = new TTestPlayer(game, "S", 22, 110, 0);
  game.NextNumber = 1;
  auto *m = new TMissle(game, s);  // at 33.6: column 1
  const int slot = SlotOf(m);
  EXPECT_TRUE(Messages().empty());
  m->Tick();
  EXPECT_FALSE(Live(slot));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Снаряд \"Снаряд1\" уничтожен: столкновение со стеной"});
}

TEST_F(MissileTest, TouchesAtExactlyItsReachNinePixelsToAPlayerSixToAMissile) {
  // The missile steps from (100, 100) heading 0 to (x1, 100); Y stays exact.
  const double x1 = StepX(100, 0, 3.7L);
  const struct {
    bool missile;
    double tx, ty;
    bool touch;
  } cases[] = {
      {false, x1, 109.0, true},
      {false, x1, 109.001, false},
      {false, 112.69999962155001, 100.00260999996341, false},  // 9 + 6.7e-16: only long double sees it
      {true, x1, 106.0, true},
      {true, x1, 106.001, false},
      {true, 109.69999969280001, 100.00191999996723, false},  // 6 + 3.8e-16
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << (c.missile ? "missile " : "player ") << c.tx << "," << c.ty);
    Fresh();
    auto *s = new TTestPlayer(game, "S", 480, 360);
    TGameObject *target = c.missile ? static_cast<TGameObject *>(MissileAt(s, c.tx, c.ty, 0, 7))
                                    : new TTestPlayer(game, "T", c.tx, c.ty);
    const int targetSlot = SlotOf(target);
    auto *m = MissileAt(s, 100, 100, 0, 3);
    const int slot = SlotOf(m);
    m->Tick();
    EXPECT_EQ(Live(slot), !c.touch);
    if (!c.touch) {
      EXPECT_TRUE(Journal.empty());
      EXPECT_TRUE(Live(targetSlot));
      continue;
    }
    if (c.missile) {
      // One line for the pair; the missile it touched goes without a word.
      EXPECT_EQ(Journal, std::vector<std::string>{
                             "log: Снаряд \"Снаряд3\" уничтожен: столкновение с объектом (\"Снаряд7\")"});
      EXPECT_FALSE(Live(targetSlot));
    } else {
      EXPECT_EQ(Journal, (std::vector<std::string>{"log: Снаряд \"Снаряд3\" уничтожен: столкновение с объектом (\"T\")",
                                                   "T.OnWounded", "log: Игрок \"T\" был ранен"}));
      EXPECT_EQ(static_cast<TPlayer *>(target)->Lives, 3);
    }
  }
}

TEST_F(MissileTest, OfTwoObjectsInReachOnlyTheLowerSlotIsTouched) {
  for (bool playerFirst : {true, false}) {
    SCOPED_TRACE(playerFirst ? "player below the missile" : "missile below the player");
    Fresh();
    auto *s = new TTestPlayer(game, "S", 480, 360);
    const double x1 = StepX(100, 0, 3.7L);
    TTestPlayer *p = nullptr;
    TMissle *q = nullptr;
    if (playerFirst) p = new TTestPlayer(game, "P", x1, 105);
    q = MissileAt(s, x1, 97, 0, 2);
    if (!playerFirst) p = new TTestPlayer(game, "P", x1, 105);
    const int qSlot = SlotOf(q);
    auto *m = MissileAt(s, 100, 100, 0, 9);
    const int slot = SlotOf(m);
    m->Tick();
    EXPECT_FALSE(Live(slot));
    if (playerFirst) {
      EXPECT_EQ(Journal, (std::vector<std::string>{"log: Снаряд \"Снаряд9\" уничтожен: столкновение с объектом (\"P\")",
                                                   "P.OnWounded", "log: Игрок \"P\" был ранен"}));
      EXPECT_TRUE(Live(qSlot));
      EXPECT_EQ(p->Lives, 3);
    } else {
      EXPECT_EQ(Journal, std::vector<std::string>{
                             "log: Снаряд \"Снаряд9\" уничтожен: столкновение с объектом (\"Снаряд2\")"});
      EXPECT_FALSE(Live(qSlot));
      EXPECT_EQ(p->Lives, 4);
    }
  }
}

// An object of a kind that is neither player nor missile: the contact scan
// then walks the registry itself.
class TStone : public TGameObject {
 public:
  explicit TStone(TGame &game, double x, double y) : TGameObject(game) {
    Radius = 6;
    X = x;
    Y = y;
  }
  void Draw(TCanvas &) override {}
  void Tick() override {}
  std::string GetName() const override { return "Stone"; }
};

TEST_F(MissileTest, TheFirstObjectTouchedInSlotOrderWhateverTheOrderTheyCameIn) {
  // Slots are reused from the highest empty one down, so a missile's slot
  // says nothing of when it was fired. Each case fills slots 0..4 (slot 0
  // the shooter), frees some, fires again into the holes, and then the moving
  // missile looks for the first object it touches, by slot.
  const double x1 = StepX(100, 0, 3.7L);
  const struct {
    const char *name;
    const char *layout;  // slots 1..: P player in reach, p out of reach, M / m missile, S stone in reach
    const char *touched;
  } cases[] = {
      {"a missile in reach below the player", "mMP", "Снаряд2"},
      {"the player below a missile in reach", "Pm M", "P"},
      {"only missiles out of reach", "mmm", ""},
      {"a missile in reach above one out of reach", "pmM", "Снаряд2"},
      {"a stone below the player", "SP", "Stone"},
      {"a stone above a missile", "pMS", "Снаряд1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    auto *s = new TTestPlayer(game, "S", 480, 360);
    std::vector<TGameObject *> made;
    int32_t number = 1;
    for (const char *k = c.layout; *k; ++k) {
      switch (*k) {
        case 'P': made.push_back(new TTestPlayer(game, "P", x1, 105)); break;
        case 'p': made.push_back(new TTestPlayer(game, "p", 300, 300)); break;
        case 'M': made.push_back(MissileAt(s, x1, 97, 0, number++)); break;
        case 'm': made.push_back(MissileAt(s, 250, 250, 0, number++)); break;
        case 'S': made.push_back(new TStone(game, x1, 104)); break;
        case ' ': made.push_back(MissileAt(s, 400, 50, 0, 90)); break;  // freed below
      }
    }
    // A hole in the middle: the moving missile takes it, below the later ones.
    for (size_t i = 0; i < made.size(); ++i)
      if (c.layout[i] == ' ') delete made[i];
    auto *m = MissileAt(s, 100, 100, 0, 50);
    const int slot = SlotOf(m);
    m->Tick();
    EXPECT_EQ(Live(slot), *c.touched == 0);
    if (*c.touched == 0) {
      EXPECT_TRUE(Journal.empty());
      continue;
    }
    ASSERT_FALSE(Journal.empty());
    EXPECT_EQ(Journal[0], std::string("log: Снаряд \"Снаряд50\" уничтожен: столкновение с объектом (\"") + c.touched +
                              "\")");
  }
}

TEST_F(MissileTest, AReachThatOverflowsIsAnErrorOnlyWhenTheScanComesToIt) {
  // The scan adds each object's radius to the missile's, checked, in slot
  // order, and stops at the first object touched.
  for (bool before : {true, false}) {
    SCOPED_TRACE(before ? "the huge radius below the player touched" : "above it");
    Fresh();
    auto *s = new TTestPlayer(game, "S", 480, 360);
    const double x1 = StepX(100, 0, 3.7L);
    TTestPlayer *p = nullptr;
    if (!before) p = new TTestPlayer(game, "P", x1, 105);
    TMissle *huge = MissileAt(s, 250, 250, 0, 2);
    huge->Radius = INT32_MAX;
    if (before) p = new TTestPlayer(game, "P", x1, 105);
    auto *m = MissileAt(s, 100, 100, 0, 9);
    if (before) {
      EXPECT_THROW(m->Tick(), EIntOverflow);
      EXPECT_EQ(p->Lives, 4);
    } else {
      m->Tick();
      EXPECT_EQ(p->Lives, 3);
    }
  }
}

TEST_F(MissileTest, KillingAPlayerLogsTheContactFirstAndLeavesThePlayerPlacedAnew) {
  auto *s = new TTestPlayer(game, "S", 480, 360);
  const double x1 = StepX(100, 0, 3.7L);
  auto *t = new TTestPlayer(game, "T", x1 + 4, 100);
  t->Lives = 1;
  auto *m = MissileAt(s, 100, 100, 0, 4);
  const int slot = SlotOf(m);
  m->Tick();
  EXPECT_FALSE(Live(slot));
  EXPECT_EQ(Journal, (std::vector<std::string>{"log: Снаряд \"Снаряд4\" уничтожен: столкновение с объектом (\"T\")",
                                               "T.OnKilled", "log: Игрок \"T\" был убит и восстановлен на новом месте",
                                               "S.OnEnemyKilled"}));
  EXPECT_EQ(t->Lives, 4);
  EXPECT_LT(t->Direction, 16);
}

// Whoever watches the game hears of a shot, a wound and a kill as it happens,
// before the notifications it causes, with what caused it: the missile and
// its shooter's slot, or the other body.
TEST_F(MissileTest, WatcherIsToldOfShotsWoundsAndKillsWithTheirCauseFirst) {
  struct TJournalWatcher : TGameWatcher {
    void Played(const TPlayEvent &e) override {
      static const char *const kinds[] = {"Shot", "Wounded", "Killed"};
      Journal.push_back(std::string("told: ") + kinds[e.Kind] + " slot " + std::to_string(e.Slot) + " number " +
                        std::to_string(e.Number) + " missile " + std::to_string(e.Missile) + " by " +
                        std::to_string(e.By));
    }
  } watcher;
  sinks_.Watcher = &watcher;
  new TTestPlayer(game, "O", 400, 300);
  auto *s = new TTestPlayer(game, "S", 100, 100, 0);
  auto *t = new TTestPlayer(game, "T", StepX(StepX(100, 0, 11.6L), 0, 3.7L) + 8, 100);
  s->ReloadCount = 9;
  game.NextNumber = 5;
  s->Fire();
  Missiles()[0]->Tick();
  EXPECT_EQ(Journal, (std::vector<std::string>{
                         "told: Shot slot 1 number 5 missile -1 by -1", "O.OnEnemyFired", "T.OnEnemyFired",
                         "log: Снаряд \"Снаряд5\" уничтожен: столкновение с объектом (\"T\")",
                         "told: Wounded slot 2 number 3 missile 5 by 1", "T.OnWounded", "log: Игрок \"T\" был ранен"}));

  Journal.clear();
  t->Lives = 1;
  s->X = t->X - 12;
  t->CheckContacts();
  EXPECT_EQ(Journal, (std::vector<std::string>{
                         "told: Killed slot 2 number 0 missile -1 by 1", "T.OnKilled",
                         "log: Игрок \"T\" был убит и восстановлен на новом месте", "O.OnEnemyKilled",
                         "S.OnEnemyKilled", "told: Wounded slot 1 number 3 missile -1 by 2", "S.OnWounded",
                         "log: Игрок \"S\" был ранен"}));
}

TEST_F(MissileTest, CanHitItsOwnShooterButNotOnLeaving) {
  auto *h = new THumanPlayer(game);
  h->X = 100;
  h->Y = 100;
  h->Direction = 0;
  h->ReloadCount = 9;
  game.NextNumber = 1;
  h->Fire();
  ASSERT_EQ(Missiles().size(), 1u);
  TMissle *m = Missiles()[0];
  const int slot = SlotOf(m);
  m->Tick();  // 15.3 pixels ahead: no contact
  ASSERT_TRUE(Live(slot));
  EXPECT_TRUE(Messages().empty());
  h->X = 120;  // as if placed anew in its path
  m->Tick();
  EXPECT_FALSE(Live(slot));
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Снаряд \"Снаряд1\" уничтожен: столкновение с объектом (\"Игрок-человек\")",
                            "Игрок \"Игрок-человек\" был ранен"}));
  EXPECT_EQ(h->Lives, 3);
}

TEST_F(MissileTest, DrawsABlackCircleOfRadiusThreeAroundTheRoundedCentre) {
  TRecordingCanvas canvas;
  auto *s = new TTestPlayer(game, "S", 480, 360);
  const struct {
    double x, y;
    int width;
  } cases[] = {{100.4, 49.6, 3}, {100.5, 50.5, 1}, {99.5, 49.5, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    canvas.Ops.clear();
    canvas.SetPenColor(clYellow);
    canvas.SetBrushColor(clYellow);
    canvas.SetPenWidth(c.width);  // left by the drawing before: kept
    MissileAt(s, c.x, c.y, 0)->Draw(canvas);
    EXPECT_EQ(canvas.Ops, (std::vector<TCanvasOp>{{TCanvasOp::Ellipse, 97, 47, 103, 53, clBlack, c.width, clBlack}}));
  }
}

TEST_F(MissileTest, FiredIntoAnEmptySlotAboveTheShooterItMovesInTheSameFrame) {
  // F fires in its first Tick from (100, 100) heading 0; '.' is a slot freed
  // before the frame.
  const double launch = StepX(100, 0, 11.6L);
  const double once = StepX(launch, 0, 3.7L), twice = StepX(once, 0, 3.7L);
  const struct {
    std::string layout;
    double afterFirst, afterSecond;
  } cases[] = {
      {"F.G", once, twice},       // above F, within the frame's slots
      {"FG", launch, once},       // appended after the last slot
      {".FG", launch, once},      // below F: that slot's turn has passed
      {"F.G.", once, twice},      // the highest empty slot is taken
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.layout);
    Fresh();
    TRecordingCanvas canvas;
    std::vector<TGameObject *> made;
    for (char ch : c.layout) {
      auto *p = new TTestPlayer(game, std::string(1, ch), ch == 'G' ? 400 : 100, ch == 'G' ? 300 : 100);
      if (ch == 'F')
        p->OnTick = [](TTestPlayer &self) {
          if (self.Game().NextNumber > 1) return;
          self.ReloadCount = 9;
          self.Fire();
        };
      made.push_back(p);
    }
    for (size_t i = 0; i < made.size(); ++i)
      if (c.layout[i] == '.') delete made[i];
    game.NextNumber = 1;

    PlayTick(game, 0, sinks_);
    ASSERT_EQ(Missiles().size(), 1u);
    TMissle *m = Missiles()[0];
    EXPECT_EQ(Bits(m->X), Bits(c.afterFirst));
    DrawScene(game, canvas, ClientWidth, ClientHeight);
    // Drawn in the frame it was fired in, where it stands after the ticks.
    int drawn = 0;
    for (const auto &op : canvas.Ops)
      if (op.Kind == TCanvasOp::Ellipse && op.C - op.A == 6) {
        ++drawn;
        EXPECT_EQ(op.A, static_cast<int>(nearbyint(c.afterFirst)) - 3);
      }
    EXPECT_EQ(drawn, 1);
    PlayTick(game, 0, sinks_);
    EXPECT_EQ(Bits(m->X), Bits(c.afterSecond));
  }
}

}  // namespace
