#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/geometry.h"

// The table is a cache, never a different value: every heading gives the bits
// of the C library's long double cos and sin, inside the table and beyond it.
TEST(Geometry, HeadingTrigIsTheLibrarysValueBitForBit) {
  for (int32_t h = -300; h <= 300; ++h) {
    const long double c = std::cos(HeadingAngle(h));
    const long double s = std::sin(HeadingAngle(h));
    const long double tc = HeadingCos(h);
    const long double ts = HeadingSin(h);
    EXPECT_EQ(std::memcmp(&c, &tc, 10), 0) << h;
    EXPECT_EQ(std::memcmp(&s, &ts, 10), 0) << h;
  }
}
