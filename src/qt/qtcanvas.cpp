#include "qt/qtcanvas.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

TQtCanvas::TQtCanvas(QImage &image) : image_(image) {}

TQtCanvas::~TQtCanvas() { Flush(); }

QPainter &TQtCanvas::Painter() {
  if (!painter_.isActive()) {
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    penApplied_ = false;
    brushApplied_ = false;
  }
  return painter_;
}

void TQtCanvas::Flush() {
  if (painter_.isActive()) painter_.end();
}

void TQtCanvas::SetPenColor(TColor c) {
  pen_ = c & 0xFFFFFFu;
  penApplied_ = false;
}

void TQtCanvas::SetPenWidth(int w) {
  width_ = w;
  penApplied_ = false;
}

void TQtCanvas::SetBrushColor(TColor c) {
  brush_ = c & 0xFFFFFFu;
  brushApplied_ = false;
}

void TQtCanvas::ApplyPen() {
  QPainter &p = Painter();
  if (!penApplied_) {
    p.setPen(QPen(QColor::fromRgb(ToQRgb(pen_)), std::max(width_, 1), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    penApplied_ = true;
  }
}

void TQtCanvas::FillRect(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  // Clip first, so that far-off coordinates cannot overflow the width.
  const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
  const int64_t r = std::min<int64_t>(right, image_.width()), b = std::min<int64_t>(bottom, image_.height());
  if (r <= l || b <= t) return;
  FillClipped(QRect(int(l), int(t), int(r - l), int(b - t)), brush_);
}

// A solid rectangle already clipped to the image. On the 32-bit formats the
// pixels are written row by row, as the painter would write them (an opaque
// colour replaces what is there) but without its per-call set-up, which costs
// more than the pixels of a tile; other formats go through the painter.
namespace {
constexpr size_t TileRowBytes = 32 * sizeof(QRgb);  // the arena's tiles are 32 pixels wide
}  // namespace

void TQtCanvas::FillClipped(const QRect &rect, TColor color) {
  const QImage::Format format = image_.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    Painter().fillRect(rect, QColor::fromRgb(ToQRgb(color)));
    return;
  }
  // bits() would copy an image that is shared, and an open painter would go
  // on drawing into the old copy: end the painting first.
  if (!image_.isDetached()) Flush();
  uchar *bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  const QRgb value = ToQRgb(color);
  if (rect.width() == 1) {
    // A vertical run of a thin line: one store a row.
    uchar *pixel = bits + rect.top() * stride + rect.left() * qsizetype(sizeof(QRgb));
    for (int y = rect.top(); y <= rect.bottom(); ++y, pixel += stride) *reinterpret_cast<QRgb *>(pixel) = value;
    return;
  }
  // The first row pixel by pixel, the others copied from it: memcpy writes
  // many pixels per store.
  QRgb *first = reinterpret_cast<QRgb *>(bits + rect.top() * stride) + rect.left();
  std::fill_n(first, rect.width(), value);
  const size_t rowBytes = size_t(rect.width()) * sizeof(QRgb);
  uchar *row = bits + (rect.top() + 1) * stride + rect.left() * qsizetype(sizeof(QRgb));
  if (rowBytes == TileRowBytes) {
    // A whole tile row: a copy of known size is a few wide stores.
    for (int y = rect.top() + 1; y <= rect.bottom(); ++y, row += stride) std::memcpy(row, first, TileRowBytes);
    return;
  }
  for (int y = rect.top() + 1; y <= rect.bottom(); ++y, row += stride) std::memcpy(row, first, rowBytes);
}

void TQtCanvas::MoveTo(int x, int y) {
  x_ = x;
  y_ = y;
}

void TQtCanvas::LineTo(int x, int y) {
  const int x0 = std::exchange(x_, x), y0 = std::exchange(y_, y);
  if (x0 == x && y0 == y) return;
  if (width_ <= 1) {
    PlotThinLine(x0, y0, x, y);
  } else {
    ApplyPen();
    Painter().drawLine(QPoint(x0, y0), QPoint(x, y));
  }
}

// Steps along the longer axis from the start point, one pixel per step, with
// the other coordinate rounded to the nearest pixel of the ideal line; the
// last step, the end point, is left out. Runs of pixels in one row or column
// go in one fill.
void TQtCanvas::PlotThinLine(int x0, int y0, int x1, int y1) {
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t minorDelta = xMajor ? dy : dx;
  const int64_t majorLimit = xMajor ? image_.width() : image_.height();
  const int64_t minorLimit = xMajor ? image_.height() : image_.width();

  // Only the steps whose major coordinate lies on the image can show.
  int64_t first = 0, last = n - 1;
  if (majorStep > 0) {
    first = std::max(first, -major0);
    last = std::min(last, majorLimit - 1 - major0);
  } else {
    first = std::max(first, major0 - (majorLimit - 1));
    last = std::min(last, major0);
  }
  if (first > last) return;

  // Nearest pixel of the ideal line at step i, halves rounded up.
  auto minorAt = [&](int64_t i) {
    // floor(i * delta / n + 1/2), in 128 bits: far-off end points overflow 64.
    const __int128 twoN = 2 * static_cast<__int128>(n);
    const __int128 num = 2 * static_cast<__int128>(i) * minorDelta + n;
    const __int128 q = num >= 0 ? num / twoN : -((-num + twoN - 1) / twoN);
    return minor0 + static_cast<int64_t>(q);
  };
  int64_t runStart = first;
  int64_t runMinor = minorAt(first);
  auto flush = [&](int64_t endStep) {  // steps runStart..endStep-1 share runMinor
    if (runMinor < 0 || runMinor >= minorLimit) return;
    const int64_t a = major0 + majorStep * runStart, b = major0 + majorStep * (endStep - 1);
    const int lo = int(std::min(a, b)), len = int(std::llabs(b - a) + 1);
    if (xMajor)
      FillClipped(QRect(lo, int(runMinor), len, 1), pen_);
    else
      FillClipped(QRect(int(runMinor), lo, 1, len), pen_);
  };
  // A horizontal or vertical line is one run.
  for (int64_t i = first + 1; minorDelta != 0 && i <= last; ++i) {
    const int64_t m = minorAt(i);
    if (m != runMinor) {
      flush(i);
      runStart = i;
      runMinor = m;
    }
  }
  flush(last + 1);
}

void TQtCanvas::Ellipse(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  const int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
  if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) return;
  ApplyPen();
  QPainter &p = Painter();
  if (!brushApplied_) {
    p.setBrush(QColor::fromRgb(ToQRgb(brush_)));
    brushApplied_ = true;
  }
  if (width_ <= 1) {
    // Qt's 1-pixel outline of QRect(x, y, w, h) covers x..x+w, y..y+h.
    p.drawEllipse(QRect(left, top, int(w - 1), int(h - 1)));
  } else {
    // A wide pen is centred on the outline through the centres of the pixels
    // left..right-1 and top..bottom-1, so it spreads evenly to both sides.
    p.drawEllipse(QRectF(left + 0.5, top + 0.5, double(w - 1), double(h - 1)));
  }
}

TQtBitmap::TQtBitmap(int width, int height)
    : pixels_(static_cast<size_t>(width + RowPadding) * static_cast<size_t>(std::max(height, 0))),
      image_(reinterpret_cast<uchar *>(pixels_.data()), width, height, (width + RowPadding) * 4,
             QImage::Format_RGB32),
      canvas_(image_) {
  image_.fill(ToQRgb(clWhite));
}

const QImage &TQtBitmap::Image() {
  canvas_.Flush();
  return image_;
}
