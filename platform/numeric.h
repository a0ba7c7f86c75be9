// Float-to-integer conversions with a defined result for every input. C++ leaves the conversion of
// NaN, an infinity or an out-of-range value undefined; every such conversion in the program goes
// through these: NaN gives 0, values beyond the range give its nearest end.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

namespace numeric_detail {

template <class Int>
inline Int Saturate(double x) {
  if (std::isnan(x)) return 0;
  // 2^31 and 2^63 are exact doubles; anything at or above them does not fit.
  constexpr double kLimit = static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
  if (x >= kLimit) return std::numeric_limits<Int>::max();
  if (x <= -kLimit) return std::numeric_limits<Int>::min();
  return static_cast<Int>(x);
}

}  // namespace numeric_detail

inline int32_t SaturateToInt32(double x) { return numeric_detail::Saturate<int32_t>(x); }  // toward zero
inline int64_t SaturateToInt64(double x) { return numeric_detail::Saturate<int64_t>(x); }

// round: to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4), the same in every
// floating-point rounding mode: a value minus its integer part is exact, so no step here rounds. From
// 2^52 on every double is whole already. The world step rounds a few times for every tram, so the
// common case is worked in integers without a branch on the fraction (whose sides come at random).
[[gnu::always_inline]] inline int64_t RoundToInt64(double x) {
  const double size = std::fabs(x);
  if (!(size < 4503599627370496.0)) [[unlikely]]
    return numeric_detail::Saturate<int64_t>(x);  // whole already, or NaN or an infinity
  // Halves to even rounds the same either side of zero: the size is rounded, then given the sign.
  const auto whole = static_cast<int64_t>(size);
  const double fraction = size - static_cast<double>(whole);
  const int64_t r = whole + ((fraction > 0.5) | ((fraction >= 0.5) & whole));  // the last: whole is odd
  return std::signbit(x) ? -r : r;
}
[[gnu::always_inline]] inline int32_t RoundToInt(double x) {
  const int64_t r = RoundToInt64(x);
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r < lo ? lo : r > hi ? hi : r);
}
// trunc: toward zero.
inline int32_t TruncToInt(double x) { return numeric_detail::Saturate<int32_t>(x); }
// floor: toward minus infinity.
inline int32_t FloorToInt(double x) { return numeric_detail::Saturate<int32_t>(std::floor(x)); }

}  // namespace platform
