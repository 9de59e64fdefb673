// The arena drawing alone, as every frame starts with it (192 tile fills and
// 27 grid lines on the Qt canvas of the back buffer), flushed so that every
// pixel is in the image; and beside it the floor that no drawing can beat:
// the 512 x 384 image filled once with a single colour.
#include <benchmark/benchmark.h>

#include <QImage>

#include "base/random.h"
#include "qt/qtcanvas.h"
#include "world/arena.h"
#include "world/map.h"

namespace {

void BM_DrawArena(benchmark::State &state) {
  TRandom generator(777);
  TMap map;
  BuildMap(map, generator);
  TQtBitmap bitmap(ClientWidth, ClientHeight);
  for (auto _ : state) {
    DrawArena(map, bitmap.Canvas(), bitmap.Width(), bitmap.Height());
    benchmark::DoNotOptimize(bitmap.Image().constBits());  // ends the painting
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawArena)->Unit(benchmark::kMicrosecond);

void BM_FillBuffer(benchmark::State &state) {
  QImage image(ClientWidth, ClientHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(ToQRgb(clBlue));
    benchmark::DoNotOptimize(image.constBits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
