#pragma once
// Checked 32-bit integer arithmetic: every counter of the game (lives, reload,
// turn, serial numbers, directions) goes through these, so an overflow raises
// EIntOverflow instead of wrapping silently.
#include <cstdint>

#include "base/errors.h"

inline int32_t CheckedAdd(int32_t a, int32_t b) {
  int32_t r;
  if (__builtin_add_overflow(a, b, &r)) throw EIntOverflow();
  return r;
}

inline int32_t CheckedSub(int32_t a, int32_t b) {
  int32_t r;
  if (__builtin_sub_overflow(a, b, &r)) throw EIntOverflow();
  return r;
}

inline int32_t CheckedMul(int32_t a, int32_t b) {
  int32_t r;
  if (__builtin_mul_overflow(a, b, &r)) throw EIntOverflow();
  return r;
}

// Increments a counter in place: Inc(ReloadCount).
inline void Inc(int32_t &v) { v = CheckedAdd(v, 1); }
inline void Dec(int32_t &v) { v = CheckedSub(v, 1); }
