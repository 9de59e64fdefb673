// Players and missiles as they come out on the back buffer, pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "objects/game.h"
#include "objects/missle.h"
#include "objects/player.h"
#include "pixels.h"

namespace {

// A player placed by hand, without random draws.
class TDrawnPlayer : public TPlayer {
 public:
  TDrawnPlayer(TGame &game, double x, double y, int32_t direction, int32_t lives) : TPlayer(game) {
    Radius = 6;
    Color = clYellow;
    X = x;
    Y = y;
    Direction = direction;
    Lives = lives;
  }
  std::string GetName() const override { return "P"; }
  void Tick() override {}
};

class ObjectDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    game.FreeAllObjects();
    Bitmap = std::make_unique<TQtBitmap>(ClientWidth, ClientHeight);
    // A blue floor and the pen the arena drawing leaves.
    Canvas().SetBrushColor(clBlue);
    Canvas().FillRect(0, 0, ClientWidth, ClientHeight);
    Canvas().SetPenColor(clWhite);
    Canvas().SetPenWidth(1);
  }

  TCanvas &Canvas() { return Bitmap->Canvas(); }
  const QImage &Image() { return Bitmap->Image(); }

  // The pixel at distance len along heading h from (cx, cy).
  TColor Along(int cx, int cy, int32_t h, long double len) {
    const long double a = -static_cast<long double>(h) * (acosl(-1.0L) / 32);
    return PixelAt(Image(), static_cast<int>(nearbyintl(cx + len * cosl(a))),
                   static_cast<int>(nearbyintl(cy + len * sinl(a))));
  }

  TGame game;
  std::unique_ptr<TQtBitmap> Bitmap;
};

TEST_F(ObjectDraw, PlayerShowsOnePairOfWhiteMarksPerLife) {
  const int32_t lives[] = {4, 1, 0, -1};
  for (int32_t n : lives) {
    SCOPED_TRACE(n);
    SetUp();
    (new TDrawnPlayer(game, 100, 100, 5, n))->Draw(Canvas());
    for (int32_t i = 1; i <= 4; ++i) {
      const TColor expected = i <= n ? clWhite : clBlue;
      const int32_t spread = 5 * i + 3;  // 8, 13, 18, 23 heading units
      EXPECT_EQ(Along(100, 100, 5 - spread, 10), expected) << "pair " << i;
      EXPECT_EQ(Along(100, 100, 5 + spread, 10), expected) << "pair " << i;
      // The body covers the inner part of each mark.
      EXPECT_EQ(Along(100, 100, 5 - spread, 3), clYellow);
    }
    // Between the pairs, behind the player and beside the barrel: floor.
    for (int32_t h : {5 + 32, 5 + 4, 5 - 4, 5 + 28}) EXPECT_EQ(Along(100, 100, h, 10), clBlue) << "heading " << h;
    if (n <= 0) {
      EXPECT_EQ(ColoursOf(Image()), (std::set<TColor>{clBlue, clYellow}));
    }
  }
}

TEST_F(ObjectDraw, PlayerBodyIsAFilledDiscWithTheBarrelOnTop) {
  (new TDrawnPlayer(game, 100, 100, 0, 4))->Draw(Canvas());
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx) {
      if (dx * dx + dy * dy <= 16) {
        EXPECT_EQ(PixelAt(Image(), 100 + dx, 100 + dy), clYellow) << dx << "," << dy;
      }
    }
  // The barrel: three pixels wide, out to the 12th pixel along the heading.
  for (int x = 106; x <= 111; ++x)
    for (int y = 99; y <= 101; ++y) EXPECT_EQ(PixelAt(Image(), x, y), clYellow) << x << "," << y;
  EXPECT_EQ(PixelAt(Image(), 114, 100), clBlue);
  // Where neither barrel nor marks run, the body ends within 8 pixels.
  for (int32_t h : {32, 4, -4}) EXPECT_EQ(Along(100, 100, h, 8), clBlue) << "heading " << h;
  EXPECT_EQ(ColoursOf(Image()), (std::set<TColor>{clBlue, clWhite, clYellow}));
}

TEST_F(ObjectDraw, PlayerAndMissileCentresRoundHalfToEven) {
  // Each pair must come out the same: (100.5 -> 100, 101.5 -> 102).
  const struct {
    double x, y, rx, ry;
    bool missile;
  } cases[] = {
      {100.5, 100.5, 100, 100, false},
      {101.5, 101.5, 102, 102, false},
      {100.5, 50.5, 100, 50, true},
      {100.4, 49.6, 100, 50, true},
      {99.5, 51.5, 100, 52, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    QImage images[2];
    for (int k = 0; k < 2; ++k) {
      SetUp();
      const double x = k == 0 ? c.x : c.rx, y = k == 0 ? c.y : c.ry;
      // Heading 16, no lives: the barrel end, Round(X + ~0), Round(Y - 12), rounds like the centre.
      auto *p = new TDrawnPlayer(game, x, y, 16, 0);
      if (c.missile) {
        auto *m = new TMissle(game, p);
        m->X = x;
        m->Y = y;
        m->Draw(Canvas());
      } else {
        p->Draw(Canvas());
      }
      images[k] = Image().copy();
    }
    EXPECT_TRUE(images[0] == images[1]);
  }
}

TEST_F(ObjectDraw, MissileIsABlackDiscInTheRectangle97_47To103_53) {
  auto *p = new TDrawnPlayer(game, 400, 300, 0, 0);
  auto *m = new TMissle(game, p);
  m->X = 100;
  m->Y = 50;
  m->Draw(Canvas());
  // With a 1-pixel pen the outline lies within left..right-1, top..bottom-1.
  EXPECT_EQ(ExtentOf(Image(), clBlue), QRect(QPoint(97, 47), QPoint(102, 52)));
  EXPECT_EQ(ColoursOf(Image()), (std::set<TColor>{clBlue, clBlack}));
  for (int dy = -2; dy <= 1; ++dy)
    for (int dx = -2; dx <= 1; ++dx) EXPECT_EQ(PixelAt(Image(), 100 + dx, 50 + dy), clBlack) << dx << "," << dy;
}

TEST_F(ObjectDraw, MissileDrawnAfterAPlayerKeepsItsThreePixelPen) {
  auto *p = new TDrawnPlayer(game, 400, 300, 0, 4);
  auto *m = new TMissle(game, p);
  m->X = 100;
  m->Y = 50;
  p->Draw(Canvas());
  m->Draw(Canvas());
  EXPECT_EQ(Canvas().PenWidth(), 3);
  const QImage around = Image().copy(80, 30, 40, 40);
  const QRect extent = ExtentOf(around, clBlue).translated(80, 30);
  // A wider outline than the 1-pixel one, all black.
  EXPECT_TRUE(extent.contains(QRect(QPoint(97, 47), QPoint(102, 52))));
  EXPECT_NE(extent, QRect(QPoint(97, 47), QPoint(102, 52)));
  EXPECT_TRUE(QRect(QPoint(95, 45), QPoint(104, 54)).contains(extent));
  EXPECT_EQ(ColoursOf(around), (std::set<TColor>{clBlue, clBlack}));
}

}  // namespace
