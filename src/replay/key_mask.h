#pragma once
// The four keys the game reads, as the bits of a script tick.
// Applying a mask sets those four entries of the key table; every other entry
// becomes False.
void ApplyKeyMask(unsigned keys);
// The bits of the four keys as the key table holds them now.
unsigned CurrentKeyMask();
