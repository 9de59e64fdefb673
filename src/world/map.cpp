#include "world/map.h"

#include "base/random.h"

TMap Map;

void BuildMap() {
  Map.Fill(false);
  for (int c = -1; c <= MapCols; ++c) {
    Map(-1, c) = true;
    Map(MapRows, c) = true;
  }
  for (int r = -1; r <= MapRows; ++r) {
    Map(r, -1) = true;
    Map(r, MapCols) = true;
  }
  for (int i = 0; i < RandomWalls; ++i) {
    int c = Random(MapCols);
    int r = Random(MapRows);
    Map(r, c) = true;
  }
}

void DrawArena(TCanvas &canvas, int width, int height) {
  for (int r = 0; r < MapRows; ++r)
    for (int c = 0; c < MapCols; ++c) {
      canvas.SetBrushColor(Map(r, c) ? clRed : clBlue);
      canvas.FillRect(TileSize * c, TileSize * r, TileSize * c + TileSize, TileSize * r + TileSize);
    }
  canvas.SetPenColor(clWhite);
  canvas.SetPenWidth(1);
  for (int a = 1; a <= width / TileSize; ++a) {
    canvas.MoveTo(TileSize * a, 0);
    canvas.LineTo(TileSize * a, height);
  }
  for (int a = 1; a <= height / TileSize; ++a) {
    canvas.MoveTo(0, TileSize * a);
    canvas.LineTo(width, TileSize * a);
  }
}
