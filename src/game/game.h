#pragma once
// Start and end of a game, shared by the window and by runs without one.
#include <cstdint>
#include <memory>

#include "base/canvas.h"

// The game half of the main window's creation: keys cleared, the generator
// seeded, Buffer made, the map built, the human player and then the CPU player
// created (slots 0 and 1).
void StartGame(uint32_t seed, std::unique_ptr<TBitmap> buffer);
// The main window's close: frees Buffer, then every registered object.
void CloseGame();
// Everything back to the state before the first game: frees what is left and
// resets every unit's globals (registry, NextNumber, Unhurt, the CPU player's
// sensor memories, keys, map, log settings).
void ResetGame();
