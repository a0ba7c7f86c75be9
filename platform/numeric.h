// Float-to-integer conversions with a defined result for every input. C++ leaves the conversion of
// NaN, an infinity or an out-of-range value undefined; every such conversion in the program goes
// through these: NaN gives 0, values beyond the range give its nearest end.
#pragma once
#include <cstdint>

namespace platform {

int32_t SaturateToInt32(double x);  // truncates toward zero
int64_t SaturateToInt64(double x);

// round: to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
int32_t RoundToInt(double x);
int64_t RoundToInt64(double x);
// trunc: toward zero.
int32_t TruncToInt(double x);
// floor: toward minus infinity.
int32_t FloorToInt(double x);

}  // namespace platform
