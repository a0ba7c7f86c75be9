// The clocks the program reads: milliseconds since start for the game loop, the time of day for
// passengers and daylight, and a seed for the random generator. Tests install a fixed clock.
#pragma once
#include <cstdint>

namespace platform {

class TClock {
 public:
  virtual ~TClock() = default;
  virtual uint32_t TickCount() = 0;   // milliseconds, wrapping at 2^32
  virtual double TimeOfDay() = 0;     // fraction of the day since local midnight, 0 <= t < 1
  virtual uint32_t RandomSeed() = 0;  // what Randomize seeds the generator with
};

TClock& CurrentClock();
// Installs a clock (nullptr restores the system clock); the caller keeps it alive while installed.
void SetClock(TClock* clock);

inline uint32_t GetTickCount() { return CurrentClock().TickCount(); }
inline double TimeOfDay() { return CurrentClock().TimeOfDay(); }

// A clock that stands still until a test moves it.
class TFixedClock : public TClock {
 public:
  explicit TFixedClock(double timeOfDay = 0.5, uint32_t ticks = 0, uint32_t seed = 1)
      : Ticks(ticks), Day(timeOfDay), Seed(seed) {}
  uint32_t TickCount() override { return Ticks; }
  double TimeOfDay() override { return Day; }
  uint32_t RandomSeed() override { return Seed; }
  uint32_t Ticks;
  double Day;
  uint32_t Seed;
};

}  // namespace platform
