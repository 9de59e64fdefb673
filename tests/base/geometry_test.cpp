#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/geometry.h"

namespace {
constexpr double kPiDouble = 3.141592653589793;  // the double nearest pi
}  // namespace

// The written-out table is the library's value, never a different one: every
// heading gives the bits of the C library's long double cos and sin, inside
// the table and beyond it. An entry that differs (another C library) is
// printed as the line to write in base/heading_table.h.
TEST(Geometry, HeadingTrigIsTheLibrarysValueBitForBit) {
  volatile int32_t first = -300;  // computed at run time, by the library, not folded by the compiler
  for (int32_t h = first; h <= 300; ++h) {
    const long double c = std::cos(HeadingAngle(h));
    const long double s = std::sin(HeadingAngle(h));
    const long double tc = HeadingCos(h);
    const long double ts = HeadingSin(h);
    char entry[128];
    std::snprintf(entry, sizeof entry, "{%LaL, %LaL},  // %d", c, s, static_cast<int>(h));
    EXPECT_EQ(std::memcmp(&c, &tc, 10), 0) << entry;
    EXPECT_EQ(std::memcmp(&s, &ts, 10), 0) << entry;
  }
  EXPECT_EQ(std::size(HeadingTable), 192u);
}

// A step's table holds the products the multiplication gives at run time,
// bit for bit, for the lengths the game steps by (a player's 2.1 pixels, a
// missile's 3.7) and some others, and beyond the table StepCos and StepSin
// multiply. (A length whose products two doubles cannot hold, 1e-300, does
// not compile.)
template <long double Length>
void ExpectStepsAreProducts() {
  volatile long double length = Length;  // multiplied at run time
  volatile int32_t first = -300;
  for (int32_t h = first; h <= 300; ++h) {
    const long double c = length * HeadingCos(h), s = length * HeadingSin(h);
    const long double tc = StepCos<Length>(h), ts = StepSin<Length>(h);
    EXPECT_EQ(std::memcmp(&c, &tc, 10), 0) << static_cast<double>(Length) << " heading " << h;
    EXPECT_EQ(std::memcmp(&s, &ts, 10), 0) << static_cast<double>(Length) << " heading " << h;
  }
}

TEST(Geometry, StepTablesHoldTheRunTimeProducts) {
  ExpectStepsAreProducts<2.1L>();
  ExpectStepsAreProducts<3.7L>();
  ExpectStepsAreProducts<5.8L>();
  ExpectStepsAreProducts<0.1L>();
  ExpectStepsAreProducts<12345.6789L>();
}

// ClippedDistance compared with its limit answers as Distance does, without
// the root far from the limit. The table holds points whose squared distance
// lies just above limit^2 while the root rounds to the limit exactly (so
// "square > limit^2" alone would say farther), points on the circle, just
// inside and just outside it, and a zero and a negative limit.
void ExpectSameComparisons(double x1, double y1, double x2, double y2, int32_t limit) {
  const long double clipped = ClippedDistance(x1, y1, x2, y2, limit);
  const long double exact = Distance(x1, y1, x2, y2);
  EXPECT_EQ(clipped > limit, exact > limit) << x2 << ", " << y2 << " limit " << limit;
  EXPECT_EQ(clipped >= limit, exact >= limit) << x2 << ", " << y2 << " limit " << limit;
  EXPECT_EQ(clipped < limit, exact < limit) << x2 << ", " << y2 << " limit " << limit;
  EXPECT_EQ(clipped <= limit, exact <= limit) << x2 << ", " << y2 << " limit " << limit;
}

TEST(Geometry, ClippedDistanceComparesWithItsLimitAsTheDistanceDoes) {
  struct TCase {
    double X, Y;
    int32_t Limit;
    bool Beyond;  // Distance > Limit
  };
  const TCase cases[] = {
      {7.886878933051765, 4.335566940480132, 9, false},  // square above 81, root exactly 9
      {0.9954880422231519, 0.094887079155784607, 1, false},
      {4.7787707789539562, 8.7842671773014622, 10, false},
      {9, 0, 9, false},
      {std::nextafter(9.0, 10.0), 0, 9, true},
      {std::nextafter(9.0, 0.0), 0, 9, false},
      {6, 8, 10, false},
      {6, 8.0000001, 10, true},
      {10, 0.5, 9, true},
      {0, 60, 60, false},
      {0, 0, 0, false},
      {0, 1e-300, 0, true},
      {0, 0, -1, true},
      {3, 4, -5, true},
      {1e300, 0, 9, true},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(ClippedDistance(0, 0, c.X, c.Y, c.Limit) > c.Limit, c.Beyond) << c.X << ", " << c.Y;
    ExpectSameComparisons(0, 0, c.X, c.Y, c.Limit);
  }
  // The distance itself up to limit + 1, and limit + 1 beyond.
  EXPECT_EQ(ClippedDistance(0, 0, 6, 8, 9), 10.0L);
  EXPECT_EQ(ClippedDistance(0, 0, 6, 8, 12), 10.0L);
  EXPECT_EQ(ClippedDistance(0, 0, 60, 80, 12), 13.0L);

  // Around every limit the game compares with (missile contacts, player
  // contacts, nearness), at every angle.
  for (int32_t limit : {6, 9, 12, 60}) {
    for (int step = 0; step < 20000; ++step) {
      const double angle = step * 1e-4;
      for (double scale : {1.0, 1.0 + 1e-16, 1.0 - 1e-16, 1.0 + 1e-12}) {
        const double x = 100.5 + limit * scale * std::cos(angle), y = 50.25 + limit * scale * std::sin(angle);
        ExpectSameComparisons(100.5, 50.25, x, y, limit);
        if (HasFailure()) return;
      }
    }
  }
}

// ---- the fast paths against the exact formulas ---------------------------------

namespace {

// The comparisons the game makes, by the root itself.
struct TExactSides {
  bool Below, AtMost, Above;
};
TExactSides ExactSides(double x1, double y1, double x2, double y2, int32_t limit) {
  const long double d = Distance(x1, y1, x2, y2);
  return {d < limit, d <= limit, d > limit};
}

// Every fast comparison answers as the root does; where the square alone
// decides (DistanceSideFast), it decides as the root does. Returns whether
// the square alone decided.
bool ExpectFastSides(double x1, double y1, double x2, double y2, int32_t limit) {
  const TExactSides exact = ExactSides(x1, y1, x2, y2, limit);
  const std::string where = ::testing::PrintToString(x2) + ", " + ::testing::PrintToString(y2) + " from " +
                            ::testing::PrintToString(x1) + ", " + ::testing::PrintToString(y1) + " limit " +
                            std::to_string(limit);
  EXPECT_EQ(DistanceBelow(x1, y1, x2, y2, limit), exact.Below) << where;
  EXPECT_EQ(DistanceAtMost(x1, y1, x2, y2, limit), exact.AtMost) << where;
  EXPECT_EQ(DistanceAbove(x1, y1, x2, y2, limit), exact.Above) << where;
  // By the axes first, then the square; and by the square alone.
  const int side = DistanceSideFast(x1, y1, x2, y2, limit);
  const int bySquare = DistanceSideBySquare(DistanceSquared(x1, y1, x2, y2), limit);
  if (side != 0 && bySquare != 0) {
    EXPECT_EQ(side, bySquare) << where;
  }
  if (bySquare < 0) {
    EXPECT_TRUE(exact.Below && exact.AtMost && !exact.Above) << where;
  }
  if (bySquare > 0) {
    EXPECT_TRUE(!exact.Below && !exact.AtMost && exact.Above) << where;
  }
  if (side < 0) {
    EXPECT_TRUE(exact.Below && exact.AtMost && !exact.Above) << where;
  }
  if (side > 0) {
    EXPECT_TRUE(!exact.Below && !exact.AtMost && exact.Above) << where;
  }
  return side != 0;
}

}  // namespace

// Points on, just inside and just outside the circle of every limit the game
// compares with and of random ones, at random angles and a few ulps off the
// circle; the squares that lie above limit^2 while the root rounds to the
// limit; limits of zero and below, and squares that are no number.
TEST(Geometry, DistanceComparisonsByTheSquareAnswerAsTheRoot) {
  struct TCase {
    double X, Y;
    int32_t Limit;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TCase cases[] = {
      {7.886878933051765, 4.335566940480132, 9},  // square above 81, root exactly 9
      {0.9954880422231519, 0.094887079155784607, 1},
      {4.7787707789539562, 8.7842671773014622, 10},
      {9, 0, 9},
      {std::nextafter(9.0, 10.0), 0, 9},
      {std::nextafter(9.0, 0.0), 0, 9},
      {6, 8, 10},
      {0, 60, 60},
      {36, 48, 60},
      {0, 0, 0},
      {0, 1e-300, 0},
      {0, 0, -1},
      {3, 4, -5},
      {1e300, 0, 9},
      {inf, 0, 9},
      {nan, 0, 9},
      {0, nan, 60},
      {std::numeric_limits<int32_t>::max(), 0, std::numeric_limits<int32_t>::max()},
  };
  for (const TCase &c : cases) ExpectFastSides(0, 0, c.X, c.Y, c.Limit);
  // The square alone decides on the circle's far side of the margin, not on it.
  EXPECT_EQ(DistanceSideBySquare(81, 9), 0);
  EXPECT_EQ(DistanceSideBySquare(81 * (1 + 0x1p-39L), 9), 1);
  EXPECT_EQ(DistanceSideBySquare(81 * (1 - 0x1p-39L), 9), -1);
  EXPECT_EQ(DistanceSideBySquare(0, 0), 0);
  // Along an axis just beyond limit + 1 the difference alone says above;
  // at limit + 1 the square does.
  EXPECT_EQ(DistanceSideFast(100, 50, 110.0000001, 50, 9), 1);
  EXPECT_EQ(DistanceSideFast(100, 50, 100, 39.9999999, 9), 1);
  EXPECT_EQ(DistanceSideFast(100, 50, 110, 50, 9), 1);
  EXPECT_EQ(DistanceSideFast(100, 50, 109, 50, 9), 0);

  std::mt19937_64 random(20270103);
  std::uniform_real_distribution<double> unit(0, 1);
  int decided = 0, total = 0;
  for (int32_t limit : {1, 6, 9, 12, 60, 1000, 46340}) {
    for (int i = 0; i < 20000; ++i) {
      const double x1 = 512 * unit(random), y1 = 384 * unit(random);
      const double angle = 2 * kPiDouble * unit(random);
      // Right on the circle as doubles give it, some ulps off it, and anywhere
      // up to twice the limit away.
      const double on = limit * (1 + (static_cast<int>(i % 41) - 20) * 0x1p-52);
      const double r = i % 2 ? on : 2 * limit * unit(random);
      const double x2 = x1 + r * std::cos(angle), y2 = y1 + r * std::sin(angle);
      decided += ExpectFastSides(x1, y1, x2, y2, limit);
      ++total;
      if (HasFailure()) return;
    }
  }
  // Off the circle's margin, the square decides.
  EXPECT_GT(decided, total * 4 / 10);
  // Along each axis a pixel and half a pixel within the limit, at it, and as
  // far beyond it, some ulps either side, on either side of the centre, with
  // a little of the other axis.
  for (int32_t limit : {1, 9, 60, 46340, std::numeric_limits<int32_t>::max() - 1})
    for (double beyond : {-1.0, -0.5, 0.0, 0.5, 1.0})
      for (int k = -4; k <= 4; ++k)
        for (double sign : {1.0, -1.0})
          for (double across : {0.0, 0.5, 1e-9}) {
            const double x1 = 300.25, y1 = 200.5;
            const double along = sign * (limit + beyond) * (1 + k * 0x1p-52);
            ExpectFastSides(x1, y1, x1 + along, y1 + across, limit);
            ExpectFastSides(x1, y1, x1 + across, y1 + along, limit);
            if (HasFailure()) return;
          }
}

namespace {

bool ExactBearingBelow(double x, double y, double tx, double ty, int32_t d) {
  return std::atan2(static_cast<long double>(ty) - y, static_cast<long double>(tx) - x) < HeadingNumber(d);
}

// The fast test answers as atan2l does or not at all, and the whole one as
// atan2l does. Returns whether the fast test answered.
bool ExpectSameSteering(double x, double y, double tx, double ty, int32_t d) {
  const bool exact = ExactBearingBelow(x, y, tx, ty, d);
  const int fast = BearingBelowHeadingFast(x, y, tx, ty, d);
  const std::string where = "from " + ::testing::PrintToString(x) + ", " + ::testing::PrintToString(y) + " to " +
                            ::testing::PrintToString(tx) + ", " + ::testing::PrintToString(ty) + " heading " +
                            std::to_string(d);
  if (fast >= 0) {
    EXPECT_EQ(fast == 1, exact) << where;
  }
  EXPECT_EQ(BearingBelowHeading(x, y, tx, ty, d), exact) << where;
  return fast >= 0;
}

// The same with the target at (dx, dy) from the bot, from the origin and from
// a point inside the arena (where the target's coordinates round).
bool ExpectSameSteeringAt(long double dx, long double dy, int32_t d) {
  bool told = ExpectSameSteering(0, 0, static_cast<double>(dx), static_cast<double>(dy), d);
  told &= ExpectSameSteering(256.5, 192.25, static_cast<double>(256.5L + dx), static_cast<double>(192.25L + dy), d);
  return told;
}

}  // namespace

// The heading as steering compares it: 0 is -0.0, 1..31 below zero, 32 the
// double nearest pi (below the long double pi), 33..63 above zero.
TEST(Geometry, HeadingNumberLiesInMinusPiToPi) {
  EXPECT_TRUE(std::signbit(HeadingNumber(0)));
  EXPECT_EQ(HeadingNumber(0), 0.0);
  EXPECT_EQ(HeadingNumber(32), kPiDouble);
  EXPECT_LT(static_cast<long double>(HeadingNumber(32)), Pi);
  for (int32_t d = 1; d < 32; ++d) EXPECT_LT(HeadingNumber(d), 0) << d;
  for (int32_t d = 32; d < 64; ++d) EXPECT_GT(HeadingNumber(d), 0) << d;
}

// Steering by the cross product with the heading's ray answers as atan2l
// does, and leaves it the cases it cannot tell: points on the heading's line
// (as the table gives its ray, and as the arena's whole pixels do), due left
// of the bot (dy == 0 with dx < 0, where atan2l gives +pi), straight right,
// on the bot itself, within a hair of the line or of due left on either
// side, headings outside 0..63 and differences that are no finite number.
TEST(Geometry, SteeringByTheCrossProductAnswersAsTheArcTangent) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int32_t d = 0; d < 64; ++d) {
    SCOPED_TRACE("heading " + std::to_string(d));
    // dy == 0 (+0, and -0 from 0 to -0): atan2l alone, whatever dx is.
    for (double dx : {-100.0, -1e-300, 0.0, -0.0, 1e-300, 100.0}) {
      EXPECT_EQ(BearingBelowHeadingFast(0, 0, dx, 0, d), -1);
      EXPECT_EQ(BearingBelowHeadingFast(0, 0, dx, -0.0, d), -1);
      EXPECT_EQ(BearingBelowHeadingFast(0, 50, dx, 50, d), -1);
      ExpectSameSteering(0, 0, dx, 0, d);
      ExpectSameSteering(0, 0, dx, -0.0, d);
      ExpectSameSteering(0, -0.0, dx, 0, d);
      ExpectSameSteering(100, 50, 100 + dx, 50, d);
    }
    // Due left with a hair of dy: decided by its sign, or left to atan2l
    // when the heading's own line comes that near (heading 32).
    for (long double dy : {1e-300L, -1e-300L, 1e-17L, -1e-17L, 1e-10L, -1e-10L, 1.0L, -1.0L}) {
      ExpectSameSteeringAt(-100, dy, d);
      ExpectSameSteeringAt(-1e-6L, dy * 1e-8L, d);
    }
    // On the heading's line as the table's ray gives it: ahead, within the
    // margin, so that atan2l decides; behind, where the sign of dy may.
    for (long double r : {1e-3L, 1.0L, 59.5L, 300.0L, -1.0L, -300.0L}) {
      const double dx = static_cast<double>(r * HeadingCos(d)), dy = static_cast<double>(r * HeadingSin(d));
      if (r > 0) {
        EXPECT_EQ(BearingBelowHeadingFast(0, 0, dx, dy, d), -1) << r;
      }
      ExpectSameSteeringAt(dx, dy, d);
    }
    // Just off the line on either side: the ray turned by angles from far
    // inside the margin to far outside it.
    for (int k = 20; k <= 64; k += 2)
      for (long double sign : {1.0L, -1.0L})
        for (long double r : {0.01L, 7.0L, 450.0L}) {
          const long double a = HeadingAngle(d) + sign * std::ldexp(1.0L, -k);
          ExpectSameSteeringAt(r * std::cos(a), r * std::sin(a), d);
          ExpectSameSteeringAt(-r * std::cos(a), -r * std::sin(a), d);
        }
    // On the line at whole pixels: straight up, down, diagonals.
    for (double dx : {-100.0, 0.0, 100.0})
      for (double dy : {-100.0, 100.0}) ExpectSameSteeringAt(dx, dy, d);
    // No finite difference, or one too large for a double.
    for (double v : {nan, inf, -inf}) {
      EXPECT_EQ(BearingBelowHeadingFast(0, 0, v, 1, d), -1);
      EXPECT_EQ(BearingBelowHeadingFast(0, 0, 1, v, d), -1);
      EXPECT_EQ(BearingBelowHeadingFast(v, 0, 1, 1, d), -1);
      ExpectSameSteering(0, 0, v, 1, d);
      ExpectSameSteering(0, 0, v, -1, d);
      ExpectSameSteering(0, 0, 1, v, d);
      ExpectSameSteering(0, 0, -1, v, d);
      ExpectSameSteering(v, 0, 1, -1, d);
    }
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(BearingBelowHeadingFast(-big, -big, big, big, d), -1);
    ExpectSameSteering(-big, -big, big, big, d);
    ExpectSameSteering(-big, big, big, -big, d);
    if (HasFailure()) return;
  }
  // A heading outside 0..63 is left to atan2l.
  for (int32_t d : {-1, 64, 100, std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(BearingBelowHeadingFast(0, 0, 100, -1, d), -1) << d;
    ExpectSameSteeringAt(100, -1, d);
    ExpectSameSteeringAt(-100, 1, d);
  }

  // Two players anywhere on the arena, at whole pixels and between them, at
  // every heading.
  std::mt19937_64 random(27);
  std::uniform_real_distribution<double> unit(0, 1);
  int decided = 0, total = 0;
  for (int i = 0; i < 200000; ++i) {
    double x1 = 512 * unit(random), y1 = 384 * unit(random);
    double x2 = 512 * unit(random), y2 = 384 * unit(random);
    if (i % 4 == 0) {
      x1 = std::floor(x1), y1 = std::floor(y1), x2 = std::floor(x2), y2 = std::floor(y2);
    }
    if (i % 16 == 1) y2 = y1;  // level with the bot
    if (i % 16 == 2) x2 = x1;  // straight above or below it
    const int32_t d = static_cast<int32_t>(i % 64);
    decided += ExpectSameSteering(x1, y1, x2, y2, d);
    ++total;
    if (HasFailure()) return;
  }
  EXPECT_GT(decided, total * 8 / 10);
}

namespace {

// The side of the line as the sight test's long double formula gives it.
int SideByFormula(double x0, double y0, int32_t h, double x, double y) {
  const long double c = HeadingCos(h), s = HeadingSin(h);
  const long double k = -c * x0 - s * y0;
  const long double v = c * x + s * y + k;
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// The fast side is the formula's or none. Returns whether it told.
bool ExpectSameSide(double x0, double y0, int32_t h, double x, double y) {
  const int fast = HeadingLineSideFast(x0, y0, h, x, y);
  if (fast != 0) {
    EXPECT_EQ(fast, SideByFormula(x0, y0, h, x, y))
        << "from " << x0 << ", " << y0 << " heading " << h << " to " << std::hexfloat << x << ", " << y;
  }
  return fast != 0;
}

}  // namespace

// The sight test's side of an edge, told in double, is the long double
// formula's wherever it tells: at the centre itself, on the edge's line as
// the table's long double ray gives it and as whole pixels give it (where
// the formula's sum is often exactly 0), some ulps and a hair off it, far
// off, at random; and it leaves the formula the headings outside the table
// and coordinates that are no finite number.
TEST(Geometry, SideOfAHeadingLineInDoubleIsTheFormulas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int32_t h = HeadingTableLow; h <= HeadingTableHigh; ++h) {
    SCOPED_TRACE("heading " + std::to_string(h));
    for (double x0 : {0.0, 100.0, 255.5, 511.99})
      for (double y0 : {0.0, 97.0, 383.25}) {
        EXPECT_EQ(HeadingLineSideFast(x0, y0, h, x0, y0), 0) << "the centre is on every line";
        for (long double r : {-300.0L, -1.0L, 1e-3L, 1.0L, 50.0L, 300.0L})
          for (int k = -8; k <= 8; ++k)
            for (long double across : {0.0L, 1e-15L, 1e-12L, 1e-9L, 1e-6L}) {
              // r along the line, then k ulps and a hair across it.
              const long double lx = x0 + r * HeadingCos(h) - across * HeadingSin(h);
              const long double ly = y0 + r * HeadingSin(h) + across * HeadingCos(h);
              const double x = static_cast<double>(lx), y = static_cast<double>(ly);
              ExpectSameSide(x0, y0, h, x + k * 0x1p-44, y);
              ExpectSameSide(x0, y0, h, x, y - k * 0x1p-44);
            }
        // Whole pixels on the lines of the headings that run along them
        // (0, 8, 16 ... on the axes and diagonals).
        for (double d : {-50.0, -1.0, 1.0, 50.0}) {
          ExpectSameSide(x0, y0, h, x0 + d, y0);
          ExpectSameSide(x0, y0, h, x0, y0 + d);
          ExpectSameSide(x0, y0, h, x0 + d, y0 + d);
          ExpectSameSide(x0, y0, h, x0 + d, y0 - d);
        }
      }
    for (double v : {nan, inf, -inf}) {
      EXPECT_EQ(HeadingLineSideFast(100, 100, h, v, 100), 0);
      EXPECT_EQ(HeadingLineSideFast(100, 100, h, 100, v), 0);
      EXPECT_EQ(HeadingLineSideFast(v, 100, h, 200, 100), 0);
    }
    if (HasFailure()) return;
  }
  for (int32_t h : {HeadingTableLow - 1, HeadingTableHigh + 1, std::numeric_limits<int32_t>::max()})
    EXPECT_EQ(HeadingLineSideFast(100, 100, h, 200, 150), 0) << h;

  std::mt19937_64 random(44);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int32_t> heading(-8, 71);  // a cone's edges
  int told = 0;
  const int total = 200000;
  for (int i = 0; i < total; ++i) {
    double x0 = 512 * unit(random), y0 = 384 * unit(random), x = 512 * unit(random), y = 384 * unit(random);
    if (i % 3 == 0) x0 = std::floor(x0), y0 = std::floor(y0), x = std::floor(x), y = std::floor(y);
    told += ExpectSameSide(x0, y0, heading(random), x, y);
    if (HasFailure()) return;
  }
  EXPECT_GT(told, total * 9 / 10);
}
