#pragma once
// The arena: 16 x 12 tiles of 32 x 32 pixels, with a ring of walls just outside
// it (row -1 and 12, column -1 and 16). True = wall.
#include "platform/bounded_array.h"
#include "platform/canvas.h"

constexpr int TileSize = 32;
constexpr int MapRows = 12;
constexpr int MapCols = 16;
constexpr int RandomWalls = 24;

using TMap = TBoundedGrid<bool, -1, MapRows, -1, MapCols>;
extern TMap Map;

// Clears the map, closes the ring and drops 24 random walls (column drawn
// first, then row).
void BuildMap();
// Tiles row by row, then the white grid; leaves a white 1-pixel pen and the
// brush in the colour of tile (11, 15).
void DrawArena(TCanvas &canvas, int width, int height);
