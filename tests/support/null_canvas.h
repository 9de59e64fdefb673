#pragma once
#include "base/canvas.h"

// A canvas that remembers its pen and brush and draws nothing: what tests
// draw the game on when they look at no pixel.
class TNullCanvas : public TCanvas {
 public:
  void SetPenColor(TColor c) override { pen_ = c; }
  void SetPenWidth(int w) override { width_ = w; }
  void SetBrushColor(TColor c) override { brush_ = c; }
  TColor PenColor() const override { return pen_; }
  int PenWidth() const override { return width_; }
  TColor BrushColor() const override { return brush_; }
  void FillRect(int, int, int, int) override {}
  void MoveTo(int, int) override {}
  void LineTo(int, int) override {}
  void Ellipse(int, int, int, int) override {}

 private:
  TColor pen_ = clBlack;
  int width_ = 1;
  TColor brush_ = clWhite;
};
