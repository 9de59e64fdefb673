// The arena's tile rule.
#include <gtest/gtest.h>

#include "world/arena.h"

// Tries pixels on both sides of tile edges: 31 is still tile 0, 32 starts tile 1.
TEST(Arena, TileOfDividesBy32RoundingDown) {
  const struct {
    int32_t Pixel, Tile;
  } cases[] = {{0, 0}, {31, 0}, {32, 1}, {511, 15}, {512, 16}, {543, 16}, {-1, -1}, {-32, -1}, {-33, -2}};
  for (const auto &c : cases) EXPECT_EQ(TileOf(c.Pixel), c.Tile) << c.Pixel;
}
