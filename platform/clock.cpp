/*
 * Supplies the system clock behind TClock and the switch that lets tests install another clock.
 * Every reader goes through CurrentClock, which follows the pointer `current` set by SetClock.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace platform {

namespace {

class TSystemClock : public TClock {
 public:
  uint32_t TickCount() override {
    using namespace std::chrono;
    // Steady-clock milliseconds cut to 32 bits, so the count wraps after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  double TimeOfDay() override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Whole seconds come from local time and the milliseconds from the epoch count; 18:00:00.500
    // gives 64800.5 / 86400 = 0.75000579.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0;
    return seconds / 86400.0;
  }
  uint32_t RandomSeed() override {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
  }
};

TSystemClock systemClock;
TClock* current = &systemClock;

}  // namespace

TClock& CurrentClock() { return *current; }
void SetClock(TClock* clock) { current = clock ? clock : &systemClock; }

}  // namespace platform
