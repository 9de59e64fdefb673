#pragma once
// The program's one random generator. std::mt19937's sequence is fixed by the
// C++ standard and Random(n) takes the high half of a 64-bit product, so a seed
// gives the same draws on every machine and compiler.
#include <cstdint>
#include <random>

void Randomize(uint32_t seed);
// A seed taken from the clock, different from run to run.
uint32_t ClockSeed();
// A uniform integer in 0..n-1 (n >= 1).
int32_t Random(int32_t n);
// The generator's whole state, to take a game up again where it was.
std::mt19937 RandomState();
void SetRandomState(const std::mt19937 &state);
