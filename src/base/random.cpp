/*
 * Folds both halves of the clock count into a 32-bit seed.
 */
#include "base/random.h"

#include <chrono>

uint32_t ClockSeed() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  auto v = static_cast<uint64_t>(ticks);
  return static_cast<uint32_t>(v ^ (v >> 32));
}
