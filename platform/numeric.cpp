#include "platform/numeric.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

template <class Int>
Int Saturate(double x) {
  if (std::isnan(x)) return 0;
  // 2^31 and 2^63 are exact doubles; anything at or above them does not fit.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
  if (x >= kLimit) return std::numeric_limits<Int>::max();
  if (x <= -kLimit) return std::numeric_limits<Int>::min();
  return static_cast<Int>(x);
}

double RoundHalfEven(double x) {
  // nearbyint follows the current rounding mode; the program never leaves round-to-nearest-even,
  // but a library could, so the mode is pinned here.
  const int mode = std::fegetround();
  if (mode == FE_TONEAREST) return std::nearbyint(x);
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(x);
  std::fesetround(mode);
  return r;
}

}  // namespace

int32_t SaturateToInt32(double x) { return Saturate<int32_t>(x); }
int64_t SaturateToInt64(double x) { return Saturate<int64_t>(x); }
int32_t RoundToInt(double x) { return Saturate<int32_t>(RoundHalfEven(x)); }
int64_t RoundToInt64(double x) { return Saturate<int64_t>(RoundHalfEven(x)); }
int32_t TruncToInt(double x) { return Saturate<int32_t>(x); }
int32_t FloorToInt(double x) { return Saturate<int32_t>(std::floor(x)); }

}  // namespace platform
