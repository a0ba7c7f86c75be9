/*
 * Each draw steps the shared RandSeed in place; Random() scales the stepped seed by 2^-32 into [0,
 * 1).
 */
#include "platform/random.h"

#include "platform/clock.h"

namespace platform {

uint32_t RandSeed = 0;

void Randomize() { RandSeed = CurrentClock().RandomSeed(); }

int32_t Random(int32_t n) { return RandomFrom(RandSeed, n); }

double Random() { return StepSeed(RandSeed) * (1.0 / 4294967296.0); }

}  // namespace platform
