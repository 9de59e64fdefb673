#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/geometry.h"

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
