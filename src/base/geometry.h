#pragma once
// Headings and steps. All intermediate values are long double (80-bit on
// x86-64) and are rounded to double only where a position is stored. What
// decides something (a distance against its limit, a side of a line, a
// bearing against the heading) decides exactly as its long double formula
// does; some are first told in double, where a margin far above the
// roundings makes the answer certain, and the formula decides near the edge.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

#include "base/heading_table.h"

// pi to the last bit of long double (acosl(-1) gives the same), and pi/32,
// exact since 32 is a power of two.
constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double PiOver32 = Pi / 32;

// The angle of a heading value h: -h * pi/32 radians (y grows downwards, so a
// larger h turns anticlockwise on screen).
inline long double HeadingAngle(int32_t h) { return -static_cast<long double>(h) * PiOver32; }

// The table split into doubles: each long double value v is hi + lo, hi the
// double nearest v and lo = v - hi (exact: v has 64 bits, hi the first 53 of
// them). Two doubles load and add (exactly, back to v) faster than a long
// double loads, and hi alone is v rounded to double, for fast paths whose
// margins take in that rounding.
struct THeadingTrigSplit {
  double CosHi, CosLo, SinHi, SinLo;
};

// v as hi + lo; a zero lo is -0, which adds nothing to any hi, -0 included.
// A v that two doubles cannot hold (out of their range) fails to compile.
constexpr void SplitInto(long double v, double &hi, double &lo) {
  hi = static_cast<double>(v);
  lo = static_cast<double>(v - hi);
  if (lo == 0) lo = -0.0;
  const long double back = static_cast<long double>(hi) + lo;
  if (back != v || __builtin_signbit(back) != __builtin_signbit(v)) throw "a value that two doubles do not hold";
}

inline constexpr auto HeadingTableSplit = [] {
  std::array<THeadingTrigSplit, std::size(HeadingTable)> t{};
  for (size_t i = 0; i < t.size(); ++i) {
    SplitInto(HeadingTable[i].Cos, t[i].CosHi, t[i].CosLo);
    SplitInto(HeadingTable[i].Sin, t[i].SinHi, t[i].SinLo);
  }
  return t;
}();

// cos and sin of the angle of heading value h, exactly the C library's long
// double values; the headings the game uses (-64..127) are looked up in the
// written-out table, others are computed.
inline long double HeadingCos(int32_t h) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(h) - HeadingTableLow);
  if (i < HeadingTableSplit.size()) [[likely]]
    return static_cast<long double>(HeadingTableSplit[i].CosHi) + HeadingTableSplit[i].CosLo;
  return std::cos(HeadingAngle(h));
}
inline long double HeadingSin(int32_t h) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(h) - HeadingTableLow);
  if (i < HeadingTableSplit.size()) [[likely]]
    return static_cast<long double>(HeadingTableSplit[i].SinHi) + HeadingTableSplit[i].SinLo;
  return std::sin(HeadingAngle(h));
}

// Length * cos and Length * sin of every heading of the table, each product
// rounded to long double as the multiplication at run time rounds it (the
// compiler rounds a long double product correctly, as the processor does; a
// test holds every entry equal to the product taken at run time), split as
// the table is: a step along a heading without the multiplication.
template <long double Length>
inline constexpr auto HeadingStepTable = [] {
  std::array<THeadingTrigSplit, std::size(HeadingTable)> t{};
  for (size_t i = 0; i < t.size(); ++i) {
    SplitInto(Length * HeadingTable[i].Cos, t[i].CosHi, t[i].CosLo);
    SplitInto(Length * HeadingTable[i].Sin, t[i].SinHi, t[i].SinLo);
  }
  return t;
}();

// Length * HeadingCos(h) and Length * HeadingSin(h), exactly.
template <long double Length>
inline long double StepCos(int32_t h) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(h) - HeadingTableLow);
  if (i < HeadingStepTable<Length>.size()) [[likely]]
    return static_cast<long double>(HeadingStepTable<Length>[i].CosHi) + HeadingStepTable<Length>[i].CosLo;
  return Length * HeadingCos(h);
}
template <long double Length>
inline long double StepSin(int32_t h) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(h) - HeadingTableLow);
  if (i < HeadingStepTable<Length>.size()) [[likely]]
    return static_cast<long double>(HeadingStepTable<Length>[i].SinHi) + HeadingStepTable<Length>[i].SinLo;
  return Length * HeadingSin(h);
}

// Which side of the line through (x0, y0) along heading h the point (x, y)
// lies on, as the sight test's long double formula
//   s = HeadingCos(h) x + HeadingSin(h) y + (-HeadingCos(h) x0 - HeadingSin(h) y0)
// says, but computed in double as t = cos h (x - x0) + sin h (y - y0): 1 where
// s > 0, -1 where s < 0, 0 where t is too near zero to tell (or h is outside
// the table, or a coordinate is not finite), where only s decides.
// With c, s the table's long double cos and sin and E = c (x - x0) + s (y - y0)
// exactly, and T = |x| + |y| + |x0| + |y0|: the long double formula rounds
// four products and three sums of terms at most T each, 2^-64 of them a
// rounding, so it is within 2^-61 T of E; in double, c and s are rounded by
// 2^-53, the differences and the products by 2^-53 of them, the sum by 2^-53
// of it, so t is within 2^-50 T of E. Where |t| > 2^-44 T, s lies on t's side
// of zero, far from it.
inline int HeadingLineSideFast(double x0, double y0, int32_t h, double x, double y) {
  const uint64_t i = static_cast<uint64_t>(static_cast<int64_t>(h) - HeadingTableLow);
  if (i >= HeadingTableSplit.size()) return 0;
  const double t = HeadingTableSplit[i].CosHi * (x - x0) + HeadingTableSplit[i].SinHi * (y - y0);
  const double margin = 0x1p-44 * (std::fabs(x) + std::fabs(y) + std::fabs(x0) + std::fabs(y0));
  if (t > margin) return 1;
  if (t < -margin) return -1;
  return 0;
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

// The distance between two centres compared with limit, as ClippedDistance
// (or Distance) compared with it answers: by the square alone where that is
// certain, by ClippedDistance near the limit. For limit > 0, limit^2 is exact
// in long double; a square below limit^2 (1 - 2^-40) (that product rounded
// by at most an ulp) has its exact root below limit (1 - 2^-41), and the
// correctly rounded root of it stays below limit, which is a long double
// itself; a square above limit^2 (1 + 2^-40) likewise has a root above limit.
// Between the two, a zero or negative limit, or a square that is no number,
// the root decides.
constexpr long double DistanceMargin = 0x1p-40L;

// The answer by the square alone: -1 below limit, 1 above it, 0 too near
// (or no positive limit, or no number) to tell without the root.
inline int DistanceSideBySquare(long double square, int32_t limit) {
  if (limit <= 0) return 0;
  const long double l2 = static_cast<long double>(limit) * limit;
  if (square < l2 * (1 - DistanceMargin)) return -1;
  if (square > l2 * (1 + DistanceMargin)) return 1;
  return 0;
}

// The same answer, first by the difference along each axis in double: where
// one exceeds limit + 1 the square says "above" too. That difference errs by
// half an ulp at most, so the true one exceeds limit + 1/2, and so does the
// long double one (within an ulp of it); its square alone, rounded, exceeds
// (limit + 1/2)^2 (1 - 2^-62) > limit^2 (1 + 2^-31) (1 - 2^-62), above the
// square's margin for every limit below 2^31.
inline int DistanceSideFast(double x1, double y1, double x2, double y2, int32_t limit) {
  if (limit <= 0) return 0;
  const double box = limit + 1.0;
  if (std::fabs(x1 - x2) > box || std::fabs(y1 - y2) > box) return 1;
  return DistanceSideBySquare(DistanceSquared(x1, y1, x2, y2), limit);
}

// Distance(x1, y1, x2, y2) < limit.
inline bool DistanceBelow(double x1, double y1, double x2, double y2, int32_t limit) {
  const int side = DistanceSideFast(x1, y1, x2, y2, limit);
  if (side != 0) return side < 0;
  return ClippedDistance(x1, y1, x2, y2, limit) < limit;
}

// Distance(x1, y1, x2, y2) <= limit.
inline bool DistanceAtMost(double x1, double y1, double x2, double y2, int32_t limit) {
  const int side = DistanceSideFast(x1, y1, x2, y2, limit);
  if (side != 0) return side < 0;
  return ClippedDistance(x1, y1, x2, y2, limit) <= limit;
}

// Distance(x1, y1, x2, y2) > limit.
inline bool DistanceAbove(double x1, double y1, double x2, double y2, int32_t limit) {
  const int side = DistanceSideFast(x1, y1, x2, y2, limit);
  if (side != 0) return side > 0;
  return ClippedDistance(x1, y1, x2, y2, limit) > limit;
}

// The sign of s = cos(a) dy - sin(a) dx, a the angle of heading h, dx = tx - x
// and dy = ty - y, all in long double: -1 where (tx, ty) lies left of the
// heading's line through (x, y) as seen on screen (y grows downwards), 1
// right of it, 0 where s is 0.
inline int HeadingCrossSign(double x, double y, int32_t h, double tx, double ty) {
  const long double dx = static_cast<long double>(tx) - x, dy = static_cast<long double>(ty) - y;
  const long double s = HeadingCos(h) * dy - HeadingSin(h) * dx;
  return s < 0 ? -1 : s > 0 ? 1 : 0;
}

// ---- steering ------------------------------------------------------------------

// Heading value d as steering compares it: a plain number in (-pi, pi] for d
// in 0..63 (heading 32, due left, is +pi), rounded to double.
inline double HeadingNumber(int32_t d) {
  long double heading = HeadingAngle(d);
  if (d >= 32) heading = 2 * Pi + heading;
  return static_cast<double>(heading);
}

// Whether the bearing from (x, y) to (tx, ty), atan2l(dy, dx) of the long
// double differences dx = tx - x, dy = ty - y, lies below HeadingNumber(d),
// told without the arc tangent and in double where that is certain: 1 below,
// 0 not, -1 too near the boundary to tell (or d outside 0..63, dy == 0, a
// difference not finite), where only atan2l decides.
//
// Let theta be the exact angle of (dx, dy) and h = HeadingNumber(d). The
// differences in double have the signs of the long double ones, and are zero
// together with them. With dy != 0, theta is in (0, pi) or (-pi, 0) by the
// sign of dy, and atan2l's result has that sign and is never 0 (no quotient
// of two finite differences of doubles comes near the least long double).
// For d in 0..63, h is -0.0 (d = 0), lies in (-pi, 0) for d up to 31 and in
// (0, pi] from 32 on. So:
//   dy > 0, d < 32 (h <= 0): the bearing is above h; dy < 0, d >= 32 (h > 0):
//   below it.
//   dy > 0, d >= 32, or dy < 0, d < 32: theta - h lies in (-pi, pi), where it
//   has the sign of sin(theta - h), and r sin(theta - h) = dy cos h - dx sin h
//   (r the length of (dx, dy)): the cross product with the heading's ray.
// The cross product is taken in double, with the table's cos and sin of the
// long double angle a = HeadingAngle(d) rounded to double. a is h up to 2 pi,
// the rounding of h to double (at most 2^-52, h being below 4 in magnitude)
// and the long double roundings of a, 2 pi + a and Pi (under 2^-61
// together); the library's cos and sin err by far less than 2^-60, their
// rounding to double by 2^-54: the cos and sin used are within 2^-51 of
// cos h and sin h. The differences in double are within 2^-53 of the long
// double ones, the products and the difference add 2^-52 (|dx| + |dy|). So
// the cross product computed is r sin(theta - h) within 2^-49 (|dx| + |dy|).
// Where it exceeds 2^-40 (|dx| + |dy|) in magnitude, |sin(theta - h)| exceeds
// 2^-41 (|dx| + |dy| >= r), so theta lies more than 2^-41 from h, farther
// than atan2l's result errs (a few ulps of long double, under 2^-59): the
// computed bearing is on the same side of h as theta, the side the sign says.
// Nearer the ray (within some 2^-40 rad of it, or of its opposite) it says -1.
inline int BearingBelowHeadingFast(double x, double y, double tx, double ty, int32_t d) {
  constexpr double Margin = 0x1p-40;
  const double dx = tx - x, dy = ty - y;
  const double size = std::fabs(dx) + std::fabs(dy);
  if (d < 0 || d > 63 || dy == 0 || !(size <= std::numeric_limits<double>::max())) return -1;
  const bool above = d >= 32;  // h > 0
  if (dy > 0 && !above) return 0;
  if (dy < 0 && above) return 1;
  const THeadingTrigSplit &t = HeadingTableSplit[static_cast<size_t>(d - HeadingTableLow)];
  const double cross = t.CosHi * dy - t.SinHi * dx;
  const double margin = Margin * size;
  if (cross < -margin) return 1;
  if (cross > margin) return 0;
  return -1;
}

// atan2l(ty - y, tx - x) < HeadingNumber(d), the differences in long
// double: the arc tangent only where the fast test cannot tell.
inline bool BearingBelowHeading(double x, double y, double tx, double ty, int32_t d) {
  const int fast = BearingBelowHeadingFast(x, y, tx, ty, d);
  if (fast >= 0) return fast == 1;
  return std::atan2(static_cast<long double>(ty) - y, static_cast<long double>(tx) - x) < HeadingNumber(d);
}
