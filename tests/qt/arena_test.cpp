// The arena drawn on a real QImage: tile colours from the map, the white grid,
// and the pen and brush it leaves for the objects drawn after it.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "pixels.h"
#include "world/map.h"

namespace {

// What each pixel of the arena must be: a white line on the first pixel
// column or row of every tile but those in column 0 or row 0, the tile's
// colour elsewhere.
TColor ExpectedArenaPixel(const TMap &map, int x, int y) {
  if ((x % TileSize == 0 && x > 0) || (y % TileSize == 0 && y > 0)) return clWhite;
  return map(y / TileSize, x / TileSize) ? clRed : clBlue;
}

struct TArenaCase {
  const char *name;
  uint32_t seed;
  bool lastTileWall;  // tile (11, 15), whose colour the brush keeps
};
// Named in test lists by its name alone.
void PrintTo(const TArenaCase &c, std::ostream *os) { *os << c.name; }


class ArenaPixels : public TGameTest, public ::testing::WithParamInterface<TArenaCase> {};

TEST_P(ArenaPixels, EveryPixelIsItsTileOrTheGrid) {
  game.Randomize(GetParam().seed);
  BuildMap(game.Map, game.Generator);
  game.Map(0, 0) = true;  // the corner tile must show no line even as a wall
  game.Map(MapRows - 1, MapCols - 1) = GetParam().lastTileWall;
  TQtBitmap bitmap(ClientWidth, ClientHeight);
  bitmap.Canvas().SetPenWidth(4);  // whatever the objects left last frame
  bitmap.Canvas().SetPenColor(clLime);

  DrawArena(game.Map, bitmap.Canvas(), bitmap.Width(), bitmap.Height());

  const QImage &image = bitmap.Image();
  int wrong = 0;
  for (int y = 0; y < ClientHeight; ++y)
    for (int x = 0; x < ClientWidth; ++x)
      if (PixelAt(image, x, y) != ExpectedArenaPixel(game.Map, x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << PixelAt(image, x, y);
  EXPECT_EQ(wrong, 0);

  // 15 full-height lines at x = 32..480 and 11 full-width ones at y = 32..352.
  for (int a = 1; a <= 15; ++a) EXPECT_EQ(PixelAt(image, 32 * a, 5), clWhite) << a;
  for (int a = 1; a <= 11; ++a) EXPECT_EQ(PixelAt(image, 5, 32 * a), clWhite) << a;
  EXPECT_NE(PixelAt(image, 0, 5), clWhite);
  EXPECT_NE(PixelAt(image, 5, 0), clWhite);
  EXPECT_EQ(PixelsOf(image.copy(0, 0, 32, 32), clRed).size(), 32u * 32u);  // tile (0, 0): no line at all

  EXPECT_EQ(bitmap.Canvas().PenColor(), clWhite);
  EXPECT_EQ(bitmap.Canvas().PenWidth(), 1);
  EXPECT_EQ(bitmap.Canvas().BrushColor(), GetParam().lastTileWall ? clRed : clBlue);
}

INSTANTIATE_TEST_SUITE_P(Maps, ArenaPixels,
                         ::testing::Values(TArenaCase{"LastTileFree", 1, false},
                                           TArenaCase{"LastTileWall", 12345, true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
