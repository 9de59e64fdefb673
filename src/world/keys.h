#pragma once
// The keys of a tick. The game reads four keys, held or not during the tick,
// as the bits of a mask: what a script line holds and what the main window
// hands the game from the key table it keeps.
#include "base/bounded_array.h"
#include "base/vkeys.h"

constexpr unsigned KeyLeft = 1, KeyRight = 2, KeyUp = 4, KeyFire = 8;

// The key table: True while the key with that virtual-key code is held.
using TKeyTable = TBoundedArray<bool, 0, 255>;

// The bits of the four keys as the key table holds them.
inline unsigned KeyMaskOf(const TKeyTable &keys) {
  return (keys[VK_LEFT] ? KeyLeft : 0u) | (keys[VK_RIGHT] ? KeyRight : 0u) | (keys[VK_UP] ? KeyUp : 0u) |
         (keys[VK_SPACE] ? KeyFire : 0u);
}
