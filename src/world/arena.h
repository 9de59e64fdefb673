#pragma once
// The size of the arena: 16 x 12 tiles of 32 x 32 pixels, which is also the
// main window's client area and the back buffer, 512 x 384 pixels.
#include <cstdint>

constexpr int TileSize = 32;
constexpr int MapRows = 12;
constexpr int MapCols = 16;
constexpr int ClientWidth = MapCols * TileSize;   // 512
constexpr int ClientHeight = MapRows * TileSize;  // 384

// The tile (row or column) of a pixel coordinate: divided by 32, rounded down.
inline int32_t TileOf(int32_t pixel) { return pixel >= 0 ? pixel / TileSize : -((-pixel + TileSize - 1) / TileSize); }
