// The key table, the keys of a tick as bits, and the arena's tile rule.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/vkeys.h"
#include "world/arena.h"
#include "world/keys.h"

// Checks the edge inputs of three lookups: an index just past either end of the key table must
// throw, and keys the game does not use must leave the mask at 0.
TEST(Keys, KeyTableCoversExactlyTheByteRange) {
  const TKeyTable keys{};
  EXPECT_FALSE(keys[0]);
  EXPECT_FALSE(keys[255]);
  EXPECT_THROW(keys[-1], ERangeError);
  EXPECT_THROW(keys[256], ERangeError);
}

TEST(Keys, MaskHasABitForEachOfTheFourKeysOfTheGameAndNoneForOthers) {
  const struct {
    int Key;
    unsigned Bit;
  } cases[] = {{VK_LEFT, KeyLeft}, {VK_RIGHT, KeyRight}, {VK_UP, KeyUp}, {VK_SPACE, KeyFire},
               {VK_DOWN, 0},       {VK_ESCAPE, 0},       {VK_RETURN, 0},   {'A', 0}};
  TKeyTable all{};
  unsigned allBits = 0;
  for (const auto &c : cases) {
    TKeyTable keys{};
    keys[c.Key] = true;
    EXPECT_EQ(KeyMaskOf(keys), c.Bit) << c.Key;
    all[c.Key] = true;
    allBits |= c.Bit;
  }
  EXPECT_EQ(KeyMaskOf(TKeyTable{}), 0u);
  EXPECT_EQ(KeyMaskOf(all), allBits);
  // 15 is binary 1111, so the four keys together fill the lowest four bits and use none above
  // them.
  EXPECT_EQ(allBits, 15u);
}

TEST(Arena, TileOfDividesBy32RoundingDown) {
  const struct {
    int32_t Pixel, Tile;
  } cases[] = {{0, 0}, {31, 0}, {32, 1}, {511, 15}, {512, 16}, {543, 16}, {-1, -1}, {-32, -1}, {-33, -2}};
  // Negative pixels tell rounding down from C++ division, which truncates toward zero: -1 / 32 is
  // 0, but the tile must be -1.
  for (const auto &c : cases) EXPECT_EQ(TileOf(c.Pixel), c.Tile) << c.Pixel;
}
