#pragma once
// A canvas that draws nothing and records every drawing call together with the
// pen and brush in force at that moment, so tests can check what was drawn,
// in which order and with which colours.
#include <vector>

#include "base/canvas.h"
#include "null_canvas.h"

struct TCanvasOp {
  enum TKind { Fill, Move, Line, Ellipse } Kind;
  int A, B, C, D;  // FillRect/Ellipse: left, top, right, bottom; MoveTo/LineTo: x, y
  TColor Pen;
  int Width;
  TColor Brush;
  bool operator==(const TCanvasOp &) const = default;
};

class TRecordingCanvas : public TNullCanvas {
 public:
  void FillRect(int l, int t, int r, int b) override { Record(TCanvasOp::Fill, l, t, r, b); }
  void MoveTo(int x, int y) override { Record(TCanvasOp::Move, x, y, 0, 0); }
  void LineTo(int x, int y) override { Record(TCanvasOp::Line, x, y, 0, 0); }
  void Ellipse(int l, int t, int r, int b) override { Record(TCanvasOp::Ellipse, l, t, r, b); }

  std::vector<TCanvasOp> Ops;

 private:
  void Record(TCanvasOp::TKind k, int a, int b, int c, int d) {
    Ops.push_back({k, a, b, c, d, PenColor(), PenWidth(), BrushColor()});
  }
};

class TRecordingBitmap : public TBitmap {
 public:
  TRecordingBitmap(int w, int h) : w_(w), h_(h) {}
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  TCanvas &Canvas() override { return Rec; }

  TRecordingCanvas Rec;

 private:
  int w_, h_;
};
