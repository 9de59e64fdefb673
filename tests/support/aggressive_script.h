#pragma once
// Generated input scripts of aggressive play: short runs of turning, moving
// and firing in every combination, broken by long idle stretches in which the
// bot looks around and attacks. The same arguments give the same script on
// every machine (the engine's output is used directly, no distributions).
#include <algorithm>
#include <cstdint>
#include <random>

#include "replay/script.h"

inline TScript AggressiveScript(uint32_t seed, uint64_t ticks) {
  std::mt19937 gen(seed);
  auto below = [&gen](uint32_t n) { return static_cast<uint32_t>(gen() % n); };
  TScript s;
  s.Seed = seed;
  uint64_t total = 0;
  while (total < ticks) {
    uint64_t count;
    unsigned keys;
    switch (below(8)) {
      case 0:  // idle: the bot looks around and comes for the player
        count = 100 + below(301);
        keys = 0;
        break;
      case 1:
      case 2:  // turn on the spot, often firing: a sweep of shots
        count = 1 + below(32);
        keys = below(2) ? KeyLeft : KeyRight;
        break;
      case 3:
      case 4:  // run straight ahead
        count = 1 + below(40);
        keys = KeyUp;
        break;
      case 5:  // an arc
        count = 1 + below(40);
        keys = KeyUp | (below(2) ? KeyLeft : KeyRight);
        break;
      case 6:  // fire in place
        count = 1 + below(30);
        keys = KeyFire;
        break;
      default:  // any combination, both turn keys included
        count = 1 + below(30);
        keys = below(16);
        break;
    }
    if (below(3) != 0) keys |= KeyFire;  // aggressive: fire most of the time
    count = std::min<uint64_t>(count, ticks - total);
    total += count;
    if (!s.Runs.empty() && s.Runs.back().Keys == keys)
      s.Runs.back().Count += count;  // as the parser would read it
    else
      s.Runs.push_back({count, keys});
  }
  return s;
}
