#pragma once
// What the game draws on: a canvas with a pen (colour, width) and a brush
// (colour). Coordinates are whole pixels; shapes are drawn without
// antialiasing. The Qt layer provides the real one over a QImage.
#include <cstdint>

using TColor = uint32_t;  // 0xRRGGBB

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0xFFFF00;
constexpr TColor clNavy = 0x000080;

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void SetPenColor(TColor c) = 0;
  virtual void SetPenWidth(int w) = 0;
  virtual void SetBrushColor(TColor c) = 0;
  virtual TColor PenColor() const = 0;
  virtual int PenWidth() const = 0;
  virtual TColor BrushColor() const = 0;
  // Fills left <= x < right, top <= y < bottom with the brush, no outline.
  virtual void FillRect(int left, int top, int right, int bottom) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // A line with the pen from the current position to (x, y), end point not
  // drawn; (x, y) becomes the current position.
  virtual void LineTo(int x, int y) = 0;
  // An ellipse inscribed in the rectangle, outlined with the pen and filled
  // with the brush.
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
};

// A bitmap of a fixed size with a canvas.
class TBitmap {
 public:
  virtual ~TBitmap() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual TCanvas &Canvas() = 0;
};
