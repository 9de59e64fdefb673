#pragma once
// The random generator of a game. std::mt19937's sequence is fixed by the C++
// standard and Random(n) takes the high half of a 64-bit product, so a seed
// gives the same draws on every machine and compiler. A generator is a value:
// a copy goes on from where the original stands.
#include <cstdint>
#include <random>

class TRandom {
 public:
  explicit TRandom(uint32_t seed = std::mt19937::default_seed) : engine_(seed) {}
  void Randomize(uint32_t seed) { engine_.seed(seed); }
  // A uniform integer in 0..n-1 (n >= 1).
  int32_t Random(int32_t n) {
    const uint64_t draw = static_cast<uint32_t>(engine_());
    return static_cast<int32_t>((draw * static_cast<uint64_t>(static_cast<uint32_t>(n))) >> 32);
  }
  bool operator==(const TRandom &) const = default;

 private:
  std::mt19937 engine_;
};

// A seed taken from the clock, different from run to run.
uint32_t ClockSeed();
