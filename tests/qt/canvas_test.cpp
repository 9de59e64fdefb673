// The canvas over a QImage, pixel by pixel.
#include <gtest/gtest.h>

#include <vector>

#include "pixels.h"

namespace {

using TPixels = std::set<std::pair<int, int>>;

// Gives each test a fresh 40 x 30 bitmap, so valid pixels run from (0, 0) to (39, 29), and cases
// that reach past an edge are written against those limits.
class QtCanvas : public ::testing::Test {
 protected:
  QtCanvas() : bitmap_(40, 30) {
    // A new bitmap is white, and most tests draw with a white pen; on black, whatever a test draws
    // stands out. The brush stays black afterwards, so a test that needs another fill sets its
    // own.
    canvas().SetBrushColor(clBlack);
    canvas().FillRect(0, 0, 40, 30);
  }
  TCanvas &canvas() { return bitmap_.Canvas(); }
  const QImage &image() { return bitmap_.Image(); }

  TQtBitmap bitmap_;
};

// Uses no fixture, since the fixture's constructor already changes the brush and the pixels whose
// initial values are checked here.
TEST(QtBitmap, NewBitmapIsWhiteWithTheDefaultPenAndBrush) {
  TQtBitmap bitmap(512, 384);
  EXPECT_EQ(bitmap.Width(), 512);
  EXPECT_EQ(bitmap.Height(), 384);
  EXPECT_EQ(bitmap.Image().format(), QImage::Format_RGB32);
  EXPECT_EQ(ColoursOf(bitmap.Image()), std::set<TColor>{clWhite});
  EXPECT_EQ(bitmap.Canvas().PenColor(), clBlack);
  EXPECT_EQ(bitmap.Canvas().PenWidth(), 1);
  EXPECT_EQ(bitmap.Canvas().BrushColor(), clWhite);
}

TEST_F(QtCanvas, FillRectCoversRightAndBottomExclusiveWithNoOutline) {
  // A wide pen in a colour of its own: if FillRect drew an outline, lime would turn up among the
  // colours and the extent would grow.
  canvas().SetPenColor(clLime);
  canvas().SetPenWidth(3);
  canvas().SetBrushColor(clRed);
  canvas().FillRect(2, 3, 7, 9);
  // QRect built from two points includes both, so the exclusive edges 7 and 9 become 6 and 8: 5
  // columns by 6 rows.
  EXPECT_EQ(ExtentOf(image(), clBlack), QRect(QPoint(2, 3), QPoint(6, 8)));
  EXPECT_EQ(PixelsOf(image(), clRed).size(), 5u * 6u);
  EXPECT_EQ(ColoursOf(image()), (std::set<TColor>{clBlack, clRed}));
}

TEST_F(QtCanvas, FillRectOfNoAreaFillsNothingAndFarEdgesAreClipped) {
  canvas().SetBrushColor(clRed);
  canvas().FillRect(5, 5, 5, 10);    // no width
  canvas().FillRect(5, 5, 10, 5);    // no height
  canvas().FillRect(10, 10, 5, 20);  // right before left
  EXPECT_EQ(ColoursOf(image()), std::set<TColor>{clBlack});
  // Huge coordinates whose width and height still fit in an int. Clipping leaves columns 0-1 by
  // rows 0-2 here and columns 38-39 by rows 27-29 below, 6 pixels each.
  canvas().FillRect(-2000000000, -2000000000, 2, 3);
  canvas().FillRect(38, 27, 2000000000, 2000000000);
  EXPECT_EQ(PixelsOf(image(), clRed).size(), 2u * 3u + 2u * 3u);
  EXPECT_EQ(PixelAt(image(), 1, 2), clRed);
  EXPECT_EQ(PixelAt(image(), 39, 29), clRed);
}

struct TLineCase {
  const char *name;
  int x0, y0, x1, y1;
  TPixels pixels;  // exactly these, start point in, end point out
};
// Named in test lists by its name alone.
void PrintTo(const TLineCase &c, std::ostream *os) { *os << c.name; }


class QtCanvasLine : public QtCanvas, public ::testing::WithParamInterface<TLineCase> {};

TEST_P(QtCanvasLine, CoversStartButNotEndPoint) {
  const TLineCase &c = GetParam();
  canvas().SetPenColor(clWhite);
  canvas().SetPenWidth(1);
  canvas().MoveTo(c.x0, c.y0);
  canvas().LineTo(c.x1, c.y1);
  EXPECT_EQ(PixelsOf(image(), clWhite), c.pixels);
  // The ground alone when no pixel is expected, otherwise ground and pen: a blended shade would
  // make a third colour.
  EXPECT_EQ(ColoursOf(image()).size(), c.pixels.empty() ? 1u : 2u);
}

// Right and Left join the same two points but differ in pixels, as each drops its own end. Sloping
// lines take the nearest pixel: in Shallow y is x / 3 rounded, so x = 2 gives 0.67 and row 1, x =
// 5 gives 1.67 and row 2. Where a line leaves the bitmap, only the pixels on it are listed.
INSTANTIATE_TEST_SUITE_P(
    Lines, QtCanvasLine,
    ::testing::Values(
        TLineCase{"Right", 2, 5, 6, 5, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
        TLineCase{"Left", 6, 5, 2, 5, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
        TLineCase{"Down", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
        TLineCase{"Up", 3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
        TLineCase{"Diagonal", 1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
        TLineCase{"DiagonalBack", 4, 4, 1, 1, {{4, 4}, {3, 3}, {2, 2}}},
        TLineCase{"Shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        TLineCase{"Steep", 10, 10, 8, 16, {{10, 10}, {10, 11}, {9, 12}, {9, 13}, {9, 14}, {8, 15}}},
        TLineCase{"OneStep", 7, 7, 8, 7, {{7, 7}}},
        TLineCase{"NoLength", 7, 7, 7, 7, {}},
        TLineCase{"IntoTheEdge", 37, 2, 45, 2, {{37, 2}, {38, 2}, {39, 2}}},
        TLineCase{"FromFarOff", -2000000000, 29, 3, 29, {{0, 29}, {1, 29}, {2, 29}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Each corner is left out as the end of one line and drawn as the start of the next, so three
// lines of 3 pixels give 9, and only the last end, (1, 4), stays empty.
TEST_F(QtCanvas, LineToMovesThePenSoConnectedLinesShareTheirCorners) {
  canvas().SetPenColor(clWhite);
  canvas().MoveTo(1, 1);
  canvas().LineTo(4, 1);
  canvas().LineTo(4, 4);
  canvas().LineTo(1, 4);
  EXPECT_EQ(PixelsOf(image(), clWhite),
            (TPixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}}));
}

TEST_F(QtCanvas, EllipseLiesWithinLeftToRightMinusOneAndIsFilledWithTheBrush) {
  canvas().SetPenColor(clWhite);
  canvas().SetPenWidth(1);
  canvas().SetBrushColor(clRed);
  canvas().Ellipse(10, 4, 30, 18);
  // The box excludes its right and bottom edges, 30 and 18, leaving 20 columns by 14 rows.
  EXPECT_EQ(ExtentOf(image(), clBlack), QRect(QPoint(10, 4), QPoint(29, 17)));
  EXPECT_EQ(ColoursOf(image()), (std::set<TColor>{clBlack, clWhite, clRed}));
  // Outlined at the middle of each side, filled in the centre, corners empty.
  EXPECT_EQ(PixelAt(image(), 10, 11), clWhite);
  EXPECT_EQ(PixelAt(image(), 29, 11), clWhite);
  EXPECT_EQ(PixelAt(image(), 20, 4), clWhite);
  EXPECT_EQ(PixelAt(image(), 20, 17), clWhite);
  EXPECT_EQ(PixelAt(image(), 20, 11), clRed);
  EXPECT_EQ(PixelAt(image(), 10, 4), clBlack);
  EXPECT_EQ(PixelAt(image(), 29, 17), clBlack);
}

// A pen 2 wide keeps the extent of a pen 1 wide; a pen 3 wide adds one pixel on every side.
TEST_F(QtCanvas, WidePenEllipsesSpreadEvenlyAboutTheOutline) {
  struct {
    int width;
    QRect extent;
  } cases[] = {{2, QRect(QPoint(10, 4), QPoint(29, 17))}, {3, QRect(QPoint(9, 3), QPoint(30, 18))}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    // Wipes the previous case's ellipse, which would otherwise count in this one's extent.
    canvas().SetBrushColor(clBlack);
    canvas().FillRect(0, 0, 40, 30);
    canvas().SetPenWidth(c.width);
    canvas().SetPenColor(clWhite);
    canvas().SetBrushColor(clRed);
    canvas().Ellipse(10, 4, 30, 18);
    EXPECT_EQ(ExtentOf(image(), clBlack), c.extent);
    // Mirror images left to right and top to bottom about the centre.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        // The sums of the outermost pixels, 10 + 29 and 4 + 17. Both coordinates flip together, so
        // (10, 11) is compared with (29, 10). Rows below 21 have no partner on the bitmap and are
        // skipped.
        const int mx = 39 - x, my = 21 - y;  // centre (19.5, 10.5)
        if (my < 0 || my >= 30) continue;
        ASSERT_EQ(PixelAt(image(), x, y), PixelAt(image(), mx, my)) << x << "," << y;
      }
  }
}

TEST_F(QtCanvas, SmallEllipseOfTheMissileSizeKeepsItsExtent) {
  canvas().SetPenColor(clWhite);
  canvas().SetBrushColor(clWhite);
  // The right and bottom edges are exclusive, so 20 - 3 to 20 + 3 covers columns 17 to 22, six
  // pixels rather than seven.
  canvas().Ellipse(17, 12, 23, 18);  // a centre at (20, 15), 3 each way
  EXPECT_EQ(ExtentOf(image(), clBlack), QRect(QPoint(17, 12), QPoint(22, 17)));
}

TEST_F(QtCanvas, WidePensDrawOnlyExactColoursAroundTheLine) {
  canvas().SetPenColor(clYellow);
  canvas().SetPenWidth(3);
  canvas().MoveTo(5, 10);
  canvas().LineTo(30, 10);
  for (int y = 9; y <= 11; ++y) EXPECT_EQ(PixelAt(image(), 17, y), clYellow) << y;
  EXPECT_EQ(PixelAt(image(), 17, 13), clBlack);
  // A slanted line and a curve, the shapes on which smoothing would leave in-between shades.
  canvas().SetPenWidth(2);
  canvas().MoveTo(3, 3);
  canvas().LineTo(31, 23);
  canvas().SetBrushColor(clLime);
  canvas().Ellipse(20, 12, 33, 27);
  // No antialiasing: no blend of the pen, the brush and the background.
  EXPECT_EQ(ColoursOf(image()), (std::set<TColor>{clBlack, clYellow, clLime}));
}

TEST_F(QtCanvas, DrawingGoesOnAfterTheImageIsReadAndLeavesEarlierCopiesAlone) {
  canvas().SetBrushColor(clRed);
  canvas().FillRect(0, 0, 10, 10);
  // Held by value: QImage copies share pixels until one is written to, so the drawing below must
  // not reach this one.
  const QImage copy = image();
  canvas().SetBrushColor(clBlue);
  canvas().FillRect(0, 0, 10, 10);
  canvas().SetPenColor(clWhite);
  // Row 20 was untouched when the copy was taken, so the line shows in the bitmap while the copy
  // stays black there.
  canvas().MoveTo(0, 20);
  canvas().LineTo(10, 20);
  EXPECT_EQ(PixelAt(copy, 5, 5), clRed);
  EXPECT_EQ(PixelAt(copy, 5, 20), clBlack);
  EXPECT_EQ(PixelAt(image(), 5, 5), clBlue);
  EXPECT_EQ(PixelAt(image(), 5, 20), clWhite);
}

}  // namespace
