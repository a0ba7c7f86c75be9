// Small track layouts for the network tests: polylines and closed loops of track rails.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "tests/support/map_writer.h"
#include "world/map.h"

namespace network_fixtures {

using Point = std::pair<int32_t, int32_t>;

// Appends one rail per leg of the polyline (closed when `closed`); returns the index of the first.
inline int32_t AddPath(std::vector<TRail>& rails, const std::vector<Point>& points, bool closed = false,
                       uint8_t kind = kindTrack, uint8_t param = 0) {
  const auto first = static_cast<int32_t>(rails.size());
  const size_t legs = closed ? points.size() : points.size() - 1;
  for (size_t i = 0; i < legs; ++i) {
    const Point& a = points[i];
    const Point& b = points[(i + 1) % points.size()];
    rails.push_back(testing_support::MakeRail(kind, a.first, a.second, b.first, b.second, param));
  }
  return first;
}

// A square loop with 45-degree chamfers at the corners, running anticlockwise (in map coordinates:
// x right, y down, so it turns right on paper); side s, lower-left corner (x, y), chamfer c.
inline std::vector<Point> ChamferedSquare(int32_t x, int32_t y, int32_t s, int32_t c = 20) {
  return {{x + c, y},     {x + s - c, y}, {x + s, y + c}, {x + s, y + s - c},
          {x + s - c, y + s}, {x + c, y + s}, {x, y + s - c}, {x, y + c}};
}

// The same loop the other way round.
inline std::vector<Point> Reversed(std::vector<Point> points) {
  return {points.rbegin(), points.rend()};
}

inline std::unique_ptr<TMap> LoadRails(const std::vector<TRail>& rails,
                                       const std::vector<testing_support::TRouteDescription>& routes = {}) {
  auto map = std::make_unique<TMap>();
  testing_support::TMapDescription d;
  d.Rails = rails;
  d.Routes = routes;
  if (!testing_support::LoadMapDescription(*map, d)) return nullptr;
  return map;
}

inline bool Marked(const TMap& map, int32_t rail) { return (map.Rails[rail].KindFlags & railMark) != 0; }

}  // namespace network_fixtures
