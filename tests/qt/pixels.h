#pragma once
// Pixel helpers for the widget tests.
#include <QImage>
#include <QRect>
#include <set>

#include "base/canvas.h"
#include "qt/qtcanvas.h"

inline TColor PixelAt(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// Every colour in the image.
inline std::set<TColor> ColoursOf(const QImage &image) {
  std::set<TColor> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.insert(PixelAt(image, x, y));
  return out;
}

// The smallest rectangle holding every pixel not of the background colour.
inline QRect ExtentOf(const QImage &image, TColor background) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (PixelAt(image, x, y) != background) box |= QRect(x, y, 1, 1);
  return box;
}

// The pixels of a colour, as (x, y) pairs.
inline std::set<std::pair<int, int>> PixelsOf(const QImage &image, TColor colour) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (PixelAt(image, x, y) == colour) out.insert({x, y});
  return out;
}
