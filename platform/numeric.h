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

// Round half to even, the same in every floating-point rounding mode: a value minus its integer
// part is exact, so no step here rounds. From 2^52 on every double is whole already.
inline double RoundHalfEven(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const auto whole = static_cast<int64_t>(x);  // toward zero
  const double t = static_cast<double>(whole);
  const double fraction = x - t;
  const bool odd = (whole & 1) != 0;
  if (fraction > 0.5 || (fraction == 0.5 && odd)) return t + 1;
  if (fraction < -0.5 || (fraction == -0.5 && odd)) return t - 1;
  return t;
}

}  // namespace numeric_detail

inline int32_t SaturateToInt32(double x) { return numeric_detail::Saturate<int32_t>(x); }  // toward zero
inline int64_t SaturateToInt64(double x) { return numeric_detail::Saturate<int64_t>(x); }

// round: to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
inline int32_t RoundToInt(double x) { return numeric_detail::Saturate<int32_t>(numeric_detail::RoundHalfEven(x)); }
inline int64_t RoundToInt64(double x) { return numeric_detail::Saturate<int64_t>(numeric_detail::RoundHalfEven(x)); }
// trunc: toward zero.
inline int32_t TruncToInt(double x) { return numeric_detail::Saturate<int32_t>(x); }
// floor: toward minus infinity.
inline int32_t FloorToInt(double x) { return numeric_detail::Saturate<int32_t>(std::floor(x)); }

}  // namespace platform
