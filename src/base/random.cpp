#include "base/random.h"

#include <chrono>
#include <random>

namespace {
std::mt19937 Generator;
}

void Randomize(uint32_t seed) { Generator.seed(seed); }

std::mt19937 RandomState() { return Generator; }
void SetRandomState(const std::mt19937 &state) { Generator = state; }

uint32_t ClockSeed() {
  auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  auto v = static_cast<uint64_t>(ticks);
  return static_cast<uint32_t>(v ^ (v >> 32));
}

int32_t Random(int32_t n) {
  uint64_t draw = static_cast<uint32_t>(Generator());
  return static_cast<int32_t>((draw * static_cast<uint64_t>(static_cast<uint32_t>(n))) >> 32);
}
