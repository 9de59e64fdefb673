#pragma once
// Headings and steps. All intermediate values are long double (80-bit on
// x86-64) and are rounded to double only where a position is stored.
#include <cmath>
#include <cstdint>
#include <iterator>

#include "base/heading_table.h"

// pi to the last bit of long double (acosl(-1) gives the same), and pi/32,
// exact since 32 is a power of two.
constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double PiOver32 = Pi / 32;

// The angle of a heading value h: -h * pi/32 radians (y grows downwards, so a
// larger h turns anticlockwise on screen).
inline long double HeadingAngle(int32_t h) { return -static_cast<long double>(h) * PiOver32; }

// cos and sin of the angle of heading value h, exactly the C library's long
// double values; the headings the game uses (-64..127) are looked up in the
// written-out table, others are computed.
inline long double HeadingCos(int32_t h) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(h) - HeadingTableLow);
  if (i < std::size(HeadingTable)) [[likely]] return HeadingTable[i].Cos;
  return std::cos(HeadingAngle(h));
}
inline long double HeadingSin(int32_t h) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(h) - HeadingTableLow);
  if (i < std::size(HeadingTable)) [[likely]] return HeadingTable[i].Sin;
  return std::sin(HeadingAngle(h));
}

// The square of the distance between two centres, in long double.
inline long double DistanceSquared(double x1, double y1, double x2, double y2) {
  long double dx = static_cast<long double>(x1) - x2;
  long double dy = static_cast<long double>(y1) - y2;
  return dx * dx + dy * dy;
}

// Distance between two centres, in long double.
inline long double Distance(double x1, double y1, double x2, double y2) {
  return std::sqrt(DistanceSquared(x1, y1, x2, y2));
}

// Distance for a comparison with limit (>= 0): the distance itself up to
// limit + 1, and limit + 1 for anything farther, without taking the root.
// Compared with limit (<, <=, >, >=, ==) it answers as Distance does. The
// root is correctly rounded and so never decreases as its argument grows: a
// square above (limit + 1)^2 (exact in long double for any 32-bit limit) has
// a root of at least limit + 1. Just above limit^2 itself the root may round
// down to limit, so there the root decides.
inline long double ClippedDistance(double x1, double y1, double x2, double y2, int32_t limit) {
  const long double square = DistanceSquared(x1, y1, x2, y2);
  const long double beyond = static_cast<long double>(limit) + 1;
  if (limit >= 0 && square > beyond * beyond) return beyond;
  return std::sqrt(square);
}
