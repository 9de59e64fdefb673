#pragma once
// The key table: True while the key with that virtual-key code is held in the
// main window. Written by the key handlers, read by the human player's Tick.
#include "base/bounded_array.h"

extern TBoundedArray<bool, 0, 255> Keys;

void ClearKeys();
