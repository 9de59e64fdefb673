/*
 * Looks up heading cosines and sines in a table and computes those outside its range; both ways go
 * through HeadingAngle, so they agree.
 */
#include "base/geometry.h"

#include <array>

namespace {

constexpr int32_t TableLow = -64;
constexpr int32_t TableHigh = 127;

struct TTrigTable {
  std::array<long double, TableHigh - TableLow + 1> Cos{}, Sin{};
  TTrigTable() {
    for (int32_t h = TableLow; h <= TableHigh; ++h) {
      // Heading -64 lands at index 0, and 127 at 191.
      Cos[static_cast<size_t>(h - TableLow)] = std::cos(HeadingAngle(h));
      Sin[static_cast<size_t>(h - TableLow)] = std::sin(HeadingAngle(h));
    }
  }
};

const TTrigTable &Table() {
  // Built on the first call, and once even if threads race.
  static const TTrigTable table;
  return table;
}

bool InTable(int32_t h) { return h >= TableLow && h <= TableHigh; }

}  // namespace

long double HeadingCos(int32_t h) {
  return InTable(h) ? Table().Cos[static_cast<size_t>(h - TableLow)] : std::cos(HeadingAngle(h));
}

long double HeadingSin(int32_t h) {
  return InTable(h) ? Table().Sin[static_cast<size_t>(h - TableLow)] : std::sin(HeadingAngle(h));
}
