#pragma once
// Round to the nearest integer, an exact half to the even neighbour; a result
// outside the 32-bit range raises ERangeError.
#include <cmath>
#include <cstdint>

#include "base/errors.h"

inline int32_t Round(long double v) {
  // nearbyintl rounds in the current mode, which the program never changes
  // from round-to-nearest-even.
  long double r = std::nearbyint(v);
  if (!(r >= -2147483648.0L && r <= 2147483647.0L)) throw ERangeError("Range check error: rounded value out of range");
  return static_cast<int32_t>(r);
}

// The same for a double (a position), without the library's call: below 2^51
// in magnitude, v + 1.5 * 2^52 lies in (2^52, 2^53), where the doubles are the
// integers, so the addition rounds v to an integer in the current mode (round
// to nearest, a half to even: 1.5 * 2^52 is even) and the subtraction is
// exact. Anything else (larger, infinite, no number) takes the long double
// way, which gives a double the same answer.
inline int32_t Round(double v) {
  constexpr double Shift = 0x1.8p52;
  if (std::fabs(v) < 0x1p51) [[likely]] {
    const double r = (v + Shift) - Shift;
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ERangeError("Range check error: rounded value out of range");
    return static_cast<int32_t>(r);
  }
  return Round(static_cast<long double>(v));
}
