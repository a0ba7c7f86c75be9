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
// One step of the generator: the seed it leaves, which every draw starts from.
[[gnu::always_inline]] inline uint32_t StepSeed(uint32_t& seed) { return seed = seed * 134775813u + 1u; }
// Random(n) drawn from a copy of the seed, which steps as RandSeed would: for a run of draws that
// keeps the seed in a register (the caller stores it back into RandSeed after the run).
[[gnu::always_inline]] inline int32_t RandomFrom(uint32_t& seed, int32_t n) {
  const uint32_t s = StepSeed(seed);
  return n <= 0 ? 0 : static_cast<int32_t>((static_cast<uint64_t>(s) * static_cast<uint64_t>(n)) >> 32);
}
// A number in [0, 1).
double Random();

}  // namespace platform
