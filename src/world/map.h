#pragma once
// The arena map: 16 x 12 tiles with a ring of walls just outside them (row -1
// and 12, column -1 and 16). True = wall. Built once at the start of a game,
// never changed after.
#include "base/bounded_array.h"
#include "base/canvas.h"
#include "base/random.h"
#include "world/arena.h"

constexpr int RandomWalls = 24;

using TMap = TBoundedGrid<bool, -1, MapRows, -1, MapCols>;

// Clears the map, closes the ring and drops 24 random walls (column drawn
// first, then row).
void BuildMap(TMap &map, TRandom &generator);
// Only the ring of walls: the whole playing area is free.
void OpenMap(TMap &map);
// Tiles row by row, then the white grid; leaves a white 1-pixel pen and the
// brush in the colour of tile (11, 15).
void DrawArena(const TMap &map, TCanvas &canvas, int width, int height);
