// Helpers of the drawing tests: maps whose rails are set directly (rails a map file could not keep,
// such as ones of no length), and probes of a bitmap's pixels.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "tests/support/map_writer.h"
#include "world/map.h"

namespace drawing_support {

using Pixels = std::set<std::pair<int, int>>;

inline Pixels PixelsOf(const platform::TBitmap& b, uint32_t colour, int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1) {
  if (x2 < 0) x2 = b.Width();
  if (y2 < 0) y2 = b.Height();
  Pixels out;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if (b.Pixel(x, y) == colour) out.insert({x, y});
  return out;
}

// Pixels differing from the background colour.
inline Pixels PixelsNot(const platform::TBitmap& b, uint32_t background, int x1 = 0, int y1 = 0, int x2 = -1,
                        int y2 = -1) {
  if (x2 < 0) x2 = b.Width();
  if (y2 < 0) y2 = b.Height();
  Pixels out;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if (b.Pixel(x, y) != background) out.insert({x, y});
  return out;
}

// The rows of column x that carry the colour.
inline std::vector<int> RowsAt(const platform::TBitmap& b, int x, uint32_t colour) {
  std::vector<int> rows;
  for (int y = 0; y < b.Height(); ++y)
    if (b.Pixel(x, y) == colour) rows.push_back(y);
  return rows;
}

inline std::vector<int> Range(int from, int to) {
  std::vector<int> v;
  for (int i = from; i <= to; ++i) v.push_back(i);
  return v;
}

// A map holding exactly these rails, as they stand.
inline std::unique_ptr<TMap> MapOfRails(const std::vector<TRail>& rails) {
  auto map = std::make_unique<TMap>();
  for (size_t i = 0; i < rails.size(); ++i) map->Rails[i] = rails[i];
  map->RailCount = static_cast<int32_t>(rails.size());
  return map;
}

}  // namespace drawing_support
