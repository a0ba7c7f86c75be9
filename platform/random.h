// The program's random generator: a 32-bit linear congruential generator, seed x 134775813 + 1.
// Its seed is a plain global, because scenery saves it, seeds it from a map item and restores it.
#pragma once
#include <cstdint>

namespace platform {

extern uint32_t RandSeed;

// Seeds the generator from the clock (see platform/clock.h, so tests can fix it).
void Randomize();
// A whole number in 0..n-1 (0 for n <= 0).
int32_t Random(int32_t n);
// A number in [0, 1).
double Random();

}  // namespace platform
