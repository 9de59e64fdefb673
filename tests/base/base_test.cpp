// The base layer: checked arithmetic, bounded arrays, rounding, the
// generator and the heading constants.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/bounded_array.h"
#include "base/checked.h"
#include "base/decimal.h"
#include "base/geometry.h"
#include "base/random.h"
#include "base/rounding.h"

namespace {

// Pins down results and failures of small numeric helpers at the edges of their ranges, where an
// error of one shows first. The arithmetic, rounding and decimal tests loop over tables of inputs,
// tracing the current case so that a failure names it. Where a second way to the answer exists,
// the two are compared: double rounding against long double, and the generator against a
// std::mt19937 that must be advanced in step with it. Each test builds its own objects, so their
// order does not matter.
constexpr int32_t Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Min = std::numeric_limits<int32_t>::min();

// ---- Checked arithmetic -------------------------------------------------

struct TArithCase {
  char Op;  // '+', '-', '*'
  int32_t A, B;
  bool Overflows;
  // Ignored when Overflows is set, so those rows hold a plain 0.
  int32_t Result;  // when it does not overflow
};

// Does not catch EIntOverflow, so the exception reaches the EXPECT_THROW around the call. Any Op
// other than '+' and '-' multiplies.
int32_t Apply(const TArithCase &c) {
  switch (c.Op) {
    case '+': return CheckedAdd(c.A, c.B);
    case '-': return CheckedSub(c.A, c.B);
    default: return CheckedMul(c.A, c.B);
  }
}

TEST(Checked, OverflowAtThe32BitLimitsThrowsAndTheLimitsThemselvesFit) {
  // The negative range is one longer than the positive: 0 - Min is 2^31, one past Max, while -1 -
  // Min is exactly Max. Negating Min by multiplication overflows for the same reason, in either
  // operand order.
  const TArithCase cases[] = {
      {'+', Max, 1, true, 0},
      {'+', Max - 1, 1, false, Max},
      {'+', Min, -1, true, 0},
      {'+', Min + 1, -1, false, Min},
      {'+', Max, Min, false, -1},
      {'-', Min, 1, true, 0},
      {'-', Min + 1, 1, false, Min},
      {'-', Max, -1, true, 0},
      {'-', 0, Min, true, 0},
      {'-', -1, Min, false, Max},
      {'*', Min, -1, true, 0},
      {'*', -1, Min, true, 0},
      {'*', 65536, 32768, true, 0},       // 2^31
      {'*', -65536, 32768, false, Min},   // -2^31 fits
      {'*', 46341, 46341, true, 0},       // just over 2^31
      {'*', 46340, 46340, false, 2147395600},
      {'*', Max, -1, false, -Max},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << ' ' << c.Op << ' ' << c.B);
    if (c.Overflows)
      EXPECT_THROW(Apply(c), EIntOverflow);
    else
      EXPECT_EQ(Apply(c), c.Result);
  }
}

TEST(Checked, IncAndDecThrowAtTheLimitsAndLeaveTheCounterAlone) {
  // Starting one short of the limit makes the first Inc land exactly on Max and the second fail.
  // Reading v again afterwards would catch an Inc that stored before it checked.
  int32_t v = Max - 1;
  Inc(v);
  EXPECT_EQ(v, Max);
  EXPECT_THROW(Inc(v), EIntOverflow);
  EXPECT_EQ(v, Max);

  v = Min + 1;
  Dec(v);
  EXPECT_EQ(v, Min);
  EXPECT_THROW(Dec(v), EIntOverflow);
  EXPECT_EQ(v, Min);
}

// ---- Bounded arrays -----------------------------------------------------

TEST(BoundedArray, AcceptsBothBoundsAndThrowsJustOutsideEither) {
  // Both bounds are inclusive, so -1 to 12 makes 14 elements.
  TBoundedArray<int, -1, 12> a;
  a[-1] = 7;
  a[12] = 9;
  EXPECT_EQ(a[-1], 7);
  EXPECT_EQ(a[12], 9);
  EXPECT_EQ(a[0], 0);  // value-initialised
  EXPECT_THROW(a[-2], ERangeError);
  EXPECT_THROW(a[13], ERangeError);
  // A const reference can only use const access, which has to check the bounds as well.
  const auto &ca = a;
  EXPECT_THROW(ca[-2], ERangeError);
  EXPECT_THROW(ca[13], ERangeError);
}

TEST(BoundedArray, GridChecksRowAndColumnEachAgainstItsOwnBounds) {
  // Rows come first, -1 to 12, then columns, -1 to 16. The four corners get different values, so
  // two corners sharing a cell would show up.
  TBoundedGrid<int, -1, 12, -1, 16> g;
  g(-1, -1) = 1;
  g(12, 16) = 2;
  g(-1, 16) = 3;
  g(12, -1) = 4;
  EXPECT_EQ(g(-1, -1), 1);
  EXPECT_EQ(g(12, 16), 2);
  EXPECT_EQ(g(-1, 16), 3);
  EXPECT_EQ(g(12, -1), 4);
  // A column past its end must not slide into the next row.
  EXPECT_THROW(g(0, 17), ERangeError);
  // With rows of 18 cells laid end to end, (0, -2) would fall at offset 18 - 1 = 17, the existing
  // cell of (-1, 16). Only a check on the column itself catches it.
  EXPECT_THROW(g(0, -2), ERangeError);
  EXPECT_THROW(g(13, 0), ERangeError);
  EXPECT_THROW(g(-2, 0), ERangeError);
  // 13 is a valid column but not a valid row: the bounds are not mixed up.
  EXPECT_NO_THROW(g(0, 13));
  EXPECT_THROW(g(13, 13), ERangeError);
}

// ---- Rounding -----------------------------------------------------------

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const struct {
    long double In;
    int32_t Out;
  } cases[] = {
      {0.5L, 0},   {1.5L, 2},    {2.5L, 2},   {3.5L, 4},     {-0.5L, 0},
      {-1.5L, -2}, {-2.5L, -2},  {0.49L, 0},  {0.51L, 1},    {2.5000001L, 3},
      {-2.51L, -3}, {7.0L, 7},   {-0.0L, 0},
      {2147483647.4L, Max},
      {-2147483648.5L, Min},  // the even neighbour is still in range
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.In));
    EXPECT_EQ(Round(c.In), c.Out);
  }
}

TEST(Rounding, ResultsOutsideInt32Throw) {
  // The range applies to the rounded result, not the input: 2147483647.5 lies between the odd Max
  // and the even 2^31, so it goes up and out, while -2147483648.5 goes to the even Min and stays
  // in.
  const long double cases[] = {
      2147483647.5L,   // rounds to 2^31
      2147483648.0L,   -2147483649.0L,
      -2147483649.5L,  // rounds to -2^31 - 2
      1e30L,           std::numeric_limits<long double>::infinity(),
      -std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::quiet_NaN(),
  };
  for (long double v : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(v));
    EXPECT_THROW(Round(v), ERangeError);
  }
}

// A double rounds as the same value does in long double: the same integer,
// or the same error. Halves and their neighbours, around zero, around the
// 32-bit limits, around 2^51 where the double way hands over to the long
// double one, beyond it, tiny and subnormal values, infinities, no number,
// and random positions.
TEST(Rounding, ADoubleRoundsAsTheLongDoubleDoes) {
  // Widening a double to long double is exact, so both calls see the same number and the long
  // double outcome, value or error, can serve as the reference.
  auto expectSame = [](double v) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << v);
    int32_t wide = 0;
    bool wideThrows = false;
    try {
      wide = Round(static_cast<long double>(v));
    } catch (const ERangeError &) {
      wideThrows = true;
    }
    if (wideThrows) {
      EXPECT_THROW(Round(v), ERangeError);
    } else {
      EXPECT_EQ(Round(v), wide);
    }
  };
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                1e-300,
                                0x1p51,
                                -0x1p51,
                                0x1.8p52,
                                0x1p53,
                                1e30,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // Just below 2^51 doubles are still 0.25 apart, so every part adds exactly, even to the largest
  // base.
  for (double base : {0.0, 1.0, 2.0, 255.0, 256.0, 511.0, 2147483646.0, 2147483647.0, 2147483648.0, 0x1p50, 0x1p51 - 2})
    for (double sign : {1.0, -1.0})
      for (double part : {0.0, 0.25, 0.5, 0.75, 1.5}) {
        const double v = sign * (base + part);
        // Adds the neighbour towards zero and the one away from it. Around 0.5 these fall on
        // either side of the tie: the lower rounds to 0, the upper to 1.
        values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, sign * 1e300)});
      }
  // 2 * v lies farther out with the same sign, so the second step leads away from zero. One step
  // below 2147483647.5 rounds to Max, one step above throws.
  for (double v : {0x1p51, -0x1p51, -2147483648.5, 2147483647.5})
    values.insert(values.end(), {std::nextafter(v, 0.0), std::nextafter(v, 2 * v)});
  for (double v : values) expectSame(v);
  std::mt19937_64 random(51);
  std::uniform_real_distribution<double> arena(-600, 600);
  for (int i = 0; i < 100000; ++i) expectSame(arena(random));
  std::uniform_int_distribution<uint64_t> bits;
  // Random bit patterns spread the exponents evenly, so most of these values either round to 0 or
  // lie far outside int32; the draws from -600 to 600 above cover ordinary fractions.
  for (int i = 0; i < 100000; ++i) expectSame(std::bit_cast<double>(bits(random)));
}

// ---- Random -------------------------------------------------------------

// The rule the generator must follow: the next 32-bit output of mt19937 times
// n, high 32 bits of the 64-bit product.
int32_t ReferenceDraw(std::mt19937 &g, int32_t n) {
  // Widening before the multiplication keeps the high bits. An output of 2^31 with n = 16 gives
  // 2^35 >> 32 = 8. Since the output is below 2^32, the result is below n, which must be positive.
  return static_cast<int32_t>((static_cast<uint64_t>(g()) * static_cast<uint64_t>(n)) >> 32);
}

TEST(Random, Seed1GivesTheMt19937HighProductSequence) {
  // Alternating 16 and 12, the way the map draws columns and rows.
  const int32_t pinned[] = {6, 11, 11, 11, 0, 1, 4, 11};
  TRandom generator(1);
  std::mt19937 ref(1);
  // Both engines use one output per draw. The first for seed 1 is 1791095845; times 16 and divided
  // by 2^32 that is 6.67, hence the pinned 6.
  for (int i = 0; i < 8; ++i) {
    const int32_t n = i % 2 == 0 ? 16 : 12;
    const int32_t got = generator.Random(n);
    EXPECT_EQ(got, ReferenceDraw(ref, n)) << "draw " << i;
    EXPECT_EQ(got, pinned[i]) << "draw " << i;
  }
}

TEST(Random, ReseedingRestartsTheSequenceForAnyN) {
  const int32_t ns[] = {1, 2, 3, 12, 16, 64, 1000, Max};
  TRandom generator(7);
  // Moves the generator off its starting point, so Randomize has to replace a used state.
  generator.Random(16);
  for (uint32_t seed : {0u, 1u, 42u, 0xFFFFFFFFu}) {
    generator.Randomize(seed);
    std::mt19937 ref(seed);
    for (int i = 0; i < 200; ++i) {
      // n changes with each draw. An n of 1 can only give 0 but must still consume an output, or
      // all later draws would be out of step.
      const int32_t n = ns[i % std::size(ns)];
      ASSERT_EQ(generator.Random(n), ReferenceDraw(ref, n)) << "seed " << seed << " draw " << i;
    }
  }
}

TEST(Random, ACopyGoesOnFromWhereTheOriginalStandsAndTheTwoAreApart) {
  TRandom a(99);
  // Puts the copy in the middle of the sequence, where a copy that merely restarted from the seed
  // would differ.
  for (int i = 0; i < 10; ++i) a.Random(1000);
  TRandom b = a;
  std::vector<int32_t> fromA, fromB;
  for (int i = 0; i < 50; ++i) fromA.push_back(a.Random(1000));
  EXPECT_FALSE(a == b) << "drawing from one leaves the other where it was";
  for (int i = 0; i < 50; ++i) fromB.push_back(b.Random(1000));
  EXPECT_EQ(fromA, fromB);
  // Both have now made 60 draws, so equality has to reflect the position in the sequence.
  EXPECT_TRUE(a == b);
}

TEST(Random, ValuesStayIn0ToNMinus1AndReachBothEnds) {
  TRandom generator(12345);
  for (int32_t n : {1, 2, 12, 16}) {
    bool sawLow = false, sawHigh = false;
    // With n = 16 the chance of missing one end in 2000 draws is (15/16)^2000, practically nil,
    // and the fixed seed makes the outcome repeatable. For n = 1 both ends are 0.
    for (int i = 0; i < 2000; ++i) {
      const int32_t v = generator.Random(n);
      ASSERT_GE(v, 0) << "n " << n;
      ASSERT_LT(v, n) << "n " << n;
      sawLow |= v == 0;
      sawHigh |= v == n - 1;
    }
    EXPECT_TRUE(sawLow && sawHigh) << "n " << n;
  }
  // Only the bounds are checked here, as 2000 draws cannot be expected to hit either end of so
  // wide a range. The highest possible output gives Max - 1.
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = generator.Random(Max);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, Max);
  }
}

// ---- Headings -----------------------------------------------------------

TEST(Geometry, PiIsHeldToExtendedPrecision) {
  // A pi computed in double would differ from this in its last long double bits.
  EXPECT_EQ(Pi, 3.141592653589793238462643383279502884L);
  EXPECT_EQ(Pi, std::acos(-1.0L)) << "the C library's pi, to the last bit";
  // Holds only where long double is wider than double; it fails if Pi has passed through a double.
  EXPECT_NE(Pi, static_cast<long double>(3.141592653589793));
  EXPECT_EQ(HeadingAngle(0), 0.0L);
  // The angles fit -h * Pi / 32, a full turn being 64 headings. Halving Pi is exact in binary, so
  // no tolerance is needed.
  EXPECT_EQ(HeadingAngle(16), -Pi / 2);
  EXPECT_EQ(HeadingAngle(32), -Pi);
}

}  // namespace

// ---- Decimal numbers ----------------------------------------------------

TEST(Decimal, DigitsUpToTheLimitAndTheFirstFaultFromTheLeftDecides) {
  const struct {
    const char *Text;
    uint64_t Limit;
    TDecimal Result;
    uint64_t Value;
  } cases[] = {
      {"0", 0, TDecimal::Ok, 0},
      {"4294967295", 4294967295u, TDecimal::Ok, 4294967295u},
      {"0004294967295", 4294967295u, TDecimal::Ok, 4294967295u},  // leading zeros
      {"4294967296", 4294967295u, TDecimal::TooLarge, 0},
      {"1000000000", 1000000000, TDecimal::Ok, 1000000000},
      {"1000000001", 1000000000, TDecimal::TooLarge, 0},
      {"1", 0, TDecimal::TooLarge, 0},
      {"", 10, TDecimal::Empty, 0},
      {"+1", 10, TDecimal::NotDigits, 0},
      {"-1", 10, TDecimal::NotDigits, 0},
      {"1 ", 10, TDecimal::NotDigits, 0},
      {"12x", 100, TDecimal::NotDigits, 0},
      {"99999x", 100, TDecimal::TooLarge, 0},  // too large before the x is read
      // Far beyond 64 bits: still no overflow, just too large.
      {"99999999999999999999999999999999", 18446744073709551615u, TDecimal::TooLarge, 0},
      {"18446744073709551615", 18446744073709551615u, TDecimal::Ok, 18446744073709551615u},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    // A marker that is no expected value in the table: on failure ParseDecimal must leave its
    // output alone, so 77 has to survive.
    uint64_t v = 77;
    // Digits and limit are judged together from the left: "99999x" passes 100 at its third digit,
    // 999, and is TooLarge, while "12x" is still within 100 when the x makes it NotDigits.
    EXPECT_EQ(ParseDecimal(c.Text, c.Limit, v), c.Result);
    EXPECT_EQ(v, c.Result == TDecimal::Ok ? c.Value : 77u);
  }
}
