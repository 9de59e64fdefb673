#pragma once
// The keys of a tick. The game reads four keys, held or not during the tick,
// as the bits of a mask: what a script line holds and what the windows hand
// the game from the keys held.
constexpr unsigned KeyLeft = 1, KeyRight = 2, KeyUp = 4, KeyFire = 8;
