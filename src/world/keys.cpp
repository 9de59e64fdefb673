/*
 * Holds one flag per index from 0 to 255, all cleared together.
 */
#include "world/keys.h"

TBoundedArray<bool, 0, 255> Keys;

void ClearKeys() { Keys.Fill(false); }
