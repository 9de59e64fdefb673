#pragma once
// Arrays with declared bounds, like array[-1..12, -1..16] of Boolean: every
// access is range-checked and an index outside the bounds raises ERangeError.
#include <array>
#include <cstddef>
#include <string>

#include "base/errors.h"

template <typename T, int Low, int High>
class TBoundedArray {
 public:
  static constexpr int Count = High - Low + 1;

  T &operator[](int i) { return items_[Offset(i)]; }
  const T &operator[](int i) const { return items_[Offset(i)]; }
  void Fill(const T &v) { items_.fill(v); }

 private:
  static std::size_t Offset(int i) {
    if (i < Low || i > High) [[unlikely]]
      OutOfBounds(i);
    return static_cast<std::size_t>(i - Low);
  }
  // Out of line, so that the check itself is a compare where it is made.
  [[noreturn, gnu::cold, gnu::noinline]] static void OutOfBounds(int i) {
    throw ERangeError("Range check error: index " + std::to_string(i) + " outside " + std::to_string(Low) + ".." +
                      std::to_string(High));
  }
  std::array<T, Count> items_{};
};

template <typename T, int RowLow, int RowHigh, int ColLow, int ColHigh>
class TBoundedGrid {
 public:
  T &operator()(int r, int c) { return rows_[r][c]; }
  const T &operator()(int r, int c) const { return rows_[r][c]; }
  void Fill(const T &v) {
    for (int r = RowLow; r <= RowHigh; ++r) rows_[r].Fill(v);
  }

 private:
  TBoundedArray<TBoundedArray<T, ColLow, ColHigh>, RowLow, RowHigh> rows_{};
};
