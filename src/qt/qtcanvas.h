#pragma once
// The canvas over a QImage: the back buffer of the window and of pixel tests.
//
// Drawing is pixel-exact, without antialiasing, in the conventions the game's
// drawing code is written for:
// - FillRect fills left <= x < right, top <= y < bottom, with no outline; an
//   empty rectangle (right <= left or bottom <= top) fills nothing.
// - A 1-pixel line covers its start point and every pixel up to, but not
//   including, its end point. Wider pens draw with round ends and joins.
// - Ellipse(left, top, right, bottom) outlines with a 1-pixel pen within
//   left..right-1 and top..bottom-1 and fills the inside with the brush; a
//   wider pen is centred on that outline (width 2 stays within it, width 3
//   reaches one pixel beyond it on every side).
// Pen and brush are always solid. A new canvas has a black 1-pixel pen and a
// white brush; a new bitmap is white.
#include <QImage>
#include <cstdint>
#include <vector>
#include <QPainter>

#include "base/canvas.h"

class TQtCanvas : public TCanvas {
 public:
  explicit TQtCanvas(QImage &image);
  ~TQtCanvas() override;
  TQtCanvas(const TQtCanvas &) = delete;
  TQtCanvas &operator=(const TQtCanvas &) = delete;

  void SetPenColor(TColor c) override;
  void SetPenWidth(int w) override;
  void SetBrushColor(TColor c) override;
  TColor PenColor() const override { return pen_; }
  int PenWidth() const override { return width_; }
  TColor BrushColor() const override { return brush_; }
  void FillRect(int left, int top, int right, int bottom) override;
  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void Ellipse(int left, int top, int right, int bottom) override;

  // Ends the painting in progress, so that the image holds every drawing so
  // far and may be read or copied. The next drawing starts a new one.
  void Flush();

 private:
  // One painter stays open across the drawings of a frame; opening one per
  // call would cost more than most of the drawings themselves.
  QPainter &Painter();
  void ApplyPen();
  void PlotThinLine(int x0, int y0, int x1, int y1);
  void FillClipped(const QRect &rect, TColor color);

  QImage &image_;
  QPainter painter_;
  bool penApplied_ = false;
  bool brushApplied_ = false;
  TColor pen_ = clBlack;
  int width_ = 1;
  TColor brush_ = clWhite;
  int x_ = 0, y_ = 0;
};

class TQtBitmap : public TBitmap {
 public:
  TQtBitmap(int width, int height);
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  TCanvas &Canvas() override { return canvas_; }
  // The pixels (QImage::Format_RGB32), with every drawing so far in them.
  const QImage &Image();

 private:
  // Rows are padded: at 512 pixels a row is 2 KiB, and a vertical line then
  // hits the same few cache sets on every row.
  static constexpr int RowPadding = 16;
  std::vector<uint32_t> pixels_;  // before image_: the image lives in it
  QImage image_;                  // before canvas_: the canvas paints on it
  TQtCanvas canvas_;
};

// The colour of a canvas as a pixel of the image.
inline QRgb ToQRgb(TColor c) { return 0xFF000000u | (c & 0xFFFFFFu); }
