// The arena map: the ring, the 24 random walls in their draw order, lookups
// and the drawing calls of the arena.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "base/errors.h"
#include "base/random.h"
#include "recording_canvas.h"
#include "world/map.h"

namespace {

using TTile = std::pair<int, int>;  // (row, column)

// The walls a seed must give: 24 times a column out of 16, then a row out of
// 12, each the high half of the next mt19937 output times n.
std::set<TTile> ExpectedWalls(uint32_t seed) {
  std::mt19937 g(seed);
  auto draw = [&](uint64_t n) { return static_cast<int>((static_cast<uint64_t>(g()) * n) >> 32); };
  std::set<TTile> walls;
  for (int i = 0; i < 24; ++i) {
    const int c = draw(16);
    const int r = draw(12);
    walls.insert({r, c});
  }
  return walls;
}

// A map and a generator of the test's own, as a game holds them.
class MapTest : public ::testing::Test {
 protected:
  void Build(uint32_t seed) {
    generator.Randomize(seed);
    BuildMap(Map, generator);
  }

  TMap Map;
  TRandom generator;
};

TEST_F(MapTest, FixedSeedMarksExactlyTheDrawnTilesColumnThenRow) {
  for (uint32_t seed : {1u, 2u, 7u, 123456789u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const auto walls = ExpectedWalls(seed);
    Build(seed);
    for (int r = 0; r < MapRows; ++r)
      for (int c = 0; c < MapCols; ++c) EXPECT_EQ(Map(r, c), walls.count({r, c}) == 1) << "tile " << r << "," << c;

    // Exactly 48 draws were taken: the next one is the 49th output.
    std::mt19937 g(seed);
    g.discard(48);
    EXPECT_EQ(generator.Random(1000), static_cast<int32_t>((static_cast<uint64_t>(g()) * 1000) >> 32));
  }
}

TEST_F(MapTest, RingIsAllWallsWhateverTheSeed) {
  for (uint32_t seed : {1u, 99u}) {
    Build(seed);
    for (int c = -1; c <= 16; ++c) {
      EXPECT_TRUE(Map(-1, c)) << "row -1 col " << c;
      EXPECT_TRUE(Map(12, c)) << "row 12 col " << c;
    }
    for (int r = -1; r <= 12; ++r) {
      EXPECT_TRUE(Map(r, -1)) << "col -1 row " << r;
      EXPECT_TRUE(Map(r, 16)) << "col 16 row " << r;
    }
  }
}

TEST_F(MapTest, OpenMapLeavesOnlyTheRingWhateverWasBuiltBefore) {
  Build(1);
  OpenMap(Map);
  for (int r = -1; r <= 12; ++r)
    for (int c = -1; c <= 16; ++c) {
      const bool ring = r == -1 || r == 12 || c == -1 || c == 16;
      EXPECT_EQ(Map(r, c), ring) << "tile " << r << "," << c;
    }
}

TEST_F(MapTest, TileDrawnTwiceIsOneWall) {
  // Seed 1 draws one tile twice (23 distinct tiles); seed 2 draws 24 distinct.
  for (auto [seed, distinct] : {std::pair{1u, 23}, std::pair{2u, 24}}) {
    ASSERT_EQ(static_cast<int>(ExpectedWalls(seed).size()), distinct);
    Build(seed);
    int walls = 0;
    for (int r = 0; r < MapRows; ++r)
      for (int c = 0; c < MapCols; ++c) walls += Map(r, c);
    EXPECT_EQ(walls, distinct) << "seed " << seed;
  }
}

TEST_F(MapTest, RebuildClearsTheWallsOfTheLastBuild) {
  Build(1);
  Build(2);
  const auto walls = ExpectedWalls(2);
  for (int r = 0; r < MapRows; ++r)
    for (int c = 0; c < MapCols; ++c) EXPECT_EQ(Map(r, c), walls.count({r, c}) == 1) << r << "," << c;
}

TEST_F(MapTest, LookupsInsideTheRingWorkAndOutsideThrow) {
  for (int r = -1; r <= 12; ++r)
    for (int c = -1; c <= 16; ++c) EXPECT_NO_THROW((void)Map(r, c)) << r << "," << c;
  const TTile outside[] = {{-2, 0}, {13, 0}, {0, -2}, {0, 17}, {-2, -2}, {13, 17}, {12, 17}, {13, 16}};
  for (auto [r, c] : outside) EXPECT_THROW((void)Map(r, c), ERangeError) << r << "," << c;
}

// ---- Drawing --------------------------------------------------------------

class ArenaDrawing : public MapTest {
 protected:
  // Draws the arena built from seed 1 onto a canvas whose pen and brush start
  // somewhere else, so every state the arena leaves is its own doing.
  std::vector<TCanvasOp> Draw(bool cornerWall) {
    Build(1);
    Map(11, 15) = cornerWall;
    TRecordingCanvas canvas;
    canvas.SetPenColor(clLime);
    canvas.SetPenWidth(3);
    canvas.SetBrushColor(clYellow);
    DrawArena(Map, canvas, ClientWidth, ClientHeight);
    end_ = {canvas.PenColor(), canvas.PenWidth(), canvas.BrushColor()};
    return canvas.Ops;
  }
  struct {
    TColor Pen;
    int Width;
    TColor Brush;
  } end_{};
};

TEST_F(ArenaDrawing, TilesRowByRowThenSixteenVerticalThenTwelveHorizontalLines) {
  const auto ops = Draw(false);
  ASSERT_EQ(ops.size(), 192u + 2 * 16 + 2 * 12);

  size_t i = 0;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 16; ++c, ++i) {
      SCOPED_TRACE(testing::Message() << "tile " << r << "," << c);
      const auto &op = ops[i];
      EXPECT_EQ(op.Kind, TCanvasOp::Fill);
      EXPECT_EQ((std::tuple{op.A, op.B, op.C, op.D}), (std::tuple{32 * c, 32 * r, 32 * c + 32, 32 * r + 32}));
      EXPECT_EQ(op.Brush, Map(r, c) ? clRed : clBlue);
    }

  // Every line with a white pen, 1 pixel wide, none along the left or top
  // edge; the last of each family lies just outside the buffer.
  for (int a = 1; a <= 16; ++a, i += 2) {
    SCOPED_TRACE(testing::Message() << "vertical " << a);
    EXPECT_EQ(ops[i], (TCanvasOp{TCanvasOp::Move, 32 * a, 0, 0, 0, clWhite, 1, ops[i].Brush}));
    EXPECT_EQ(ops[i + 1], (TCanvasOp{TCanvasOp::Line, 32 * a, 384, 0, 0, clWhite, 1, ops[i].Brush}));
  }
  for (int a = 1; a <= 12; ++a, i += 2) {
    SCOPED_TRACE(testing::Message() << "horizontal " << a);
    EXPECT_EQ(ops[i], (TCanvasOp{TCanvasOp::Move, 0, 32 * a, 0, 0, clWhite, 1, ops[i].Brush}));
    EXPECT_EQ(ops[i + 1], (TCanvasOp{TCanvasOp::Line, 512, 32 * a, 0, 0, clWhite, 1, ops[i].Brush}));
  }
}

TEST_F(ArenaDrawing, LeavesWhitePenWidth1AndTheBrushOfTile11_15) {
  for (bool wall : {false, true}) {
    Draw(wall);
    EXPECT_EQ(end_.Pen, clWhite);
    EXPECT_EQ(end_.Width, 1);
    EXPECT_EQ(end_.Brush, wall ? clRed : clBlue) << "tile (11,15) wall " << wall;
  }
}

}  // namespace
