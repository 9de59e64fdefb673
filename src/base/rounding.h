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
