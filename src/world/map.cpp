/*
 * Fills the tile map with its surrounding walls and random ones, and paints it.
 */
#include "world/map.h"

void OpenMap(TMap &map) {
  map.Fill(false);
  // Both loops run one past the playing area at each end, so the corners are closed too.
  for (int c = -1; c <= MapCols; ++c) {
    map(-1, c) = true;
    map(MapRows, c) = true;
  }
  for (int r = -1; r <= MapRows; ++r) {
    map(r, -1) = true;
    map(r, MapCols) = true;
  }
}

void BuildMap(TMap &map, TRandom &generator) {
  OpenMap(map);
  for (int i = 0; i < RandomWalls; ++i) {
    // The order of the two draws decides which map a seed gives. A tile drawn twice stays one
    // wall, so there may be fewer than RandomWalls.
    int c = generator.Random(MapCols);
    int r = generator.Random(MapRows);
    map(r, c) = true;
  }
}

void DrawArena(const TMap &map, TCanvas &canvas, int width, int height) {
  for (int r = 0; r < MapRows; ++r)
    for (int c = 0; c < MapCols; ++c) {
      canvas.SetBrushColor(map(r, c) ? clRed : clBlue);
      canvas.FillRect(TileSize * c, TileSize * r, TileSize * c + TileSize, TileSize * r + TileSize);
    }
  canvas.SetPenColor(clWhite);
  canvas.SetPenWidth(1);
  // The lines start at the second tile's edge; for a width of 512 the last is at x = 512.
  for (int a = 1; a <= width / TileSize; ++a) {
    canvas.MoveTo(TileSize * a, 0);
    canvas.LineTo(TileSize * a, height);
  }
  for (int a = 1; a <= height / TileSize; ++a) {
    canvas.MoveTo(0, TileSize * a);
    canvas.LineTo(width, TileSize * a);
  }
}
