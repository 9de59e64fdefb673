#pragma once
// Headings and steps. All intermediate values are long double (80-bit on
// x86-64) and are rounded to double only where a position is stored.
#include <cmath>
#include <cstdint>

inline const long double Pi = std::acos(-1.0L);
inline const long double PiOver32 = Pi / 32;

// The angle of a heading value h: -h * pi/32 radians (y grows downwards, so a
// larger h turns anticlockwise on screen).
inline long double HeadingAngle(int32_t h) { return -static_cast<long double>(h) * PiOver32; }

// cos and sin of the angle of heading value h, exactly the C library's long
// double values; the headings the game uses (-64..127) are looked up in a
// table computed once, others are computed.
long double HeadingCos(int32_t h);
long double HeadingSin(int32_t h);

// Distance between two centres, in long double.
inline long double Distance(double x1, double y1, double x2, double y2) {
  long double dx = static_cast<long double>(x1) - x2;
  long double dy = static_cast<long double>(y1) - y2;
  return std::sqrt(dx * dx + dy * dy);
}
