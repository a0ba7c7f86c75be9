// Small track layouts for the network tests: polylines and closed loops of track rails.
#pragma once
#include <algorithm>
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

// A small city: loop A (13 rails, 0..12) with a bypass between A1 and A2, a spur from A3 to a
// terminal stop of class 2 with its reversing twin and a way back that rejoins A; stops of classes
// 1 and 3 on A's left side; loop B running the other way inside A, with two raised rails on its
// bottom side; loop C crossing A and B; a traffic light beside rail 0; buildings near the stops.
struct TMiniCity {
  std::vector<TRail> Rails;
  int32_t A[13];           // loop A: A[0] runs from (1040, 1000) east to the bypass switch
  int32_t Bypass;          // 3 rails from A1 to A2
  int32_t Spur, Outward;   // from A3 to the terminal
  int32_t Stop, Twin;      // the terminal stop and its twin
  int32_t Back;            // 3 rails from the twin to A3b
  int32_t B0, Raised;      // loop B's first rail; its first raised rail
  int32_t C0;              // loop C's first rail
  int32_t Light;
  int32_t Buildings;       // first building edge
};

inline TMiniCity MakeMiniCity() {
  TMiniCity c;
  auto& r = c.Rails;
  const std::vector<Point> a = {{1040, 1000}, {1200, 1000}, {1300, 1000}, {1400, 1000}, {1460, 1000},
                                {1560, 1000}, {1600, 1040}, {1600, 1560}, {1560, 1600}, {1040, 1600},
                                {1000, 1560}, {1000, 1300}, {1000, 1040}};
  const int32_t a0 = AddPath(r, a, true, kindTrack, 200);
  for (int32_t i = 0; i < 13; ++i) c.A[i] = a0 + i;
  r[c.A[10]].Flags = 0x40;  // class 1 stop, (1000, 1560) -> (1000, 1300)
  r[c.A[11]].Flags = 0xC0;  // class 3 stop
  c.Bypass = AddPath(r, {{1200, 1000}, {1220, 980}, {1280, 980}, {1300, 1000}}, false, kindTrack, 200);
  c.Spur = AddPath(r, {{1400, 1000}, {1420, 980}}, false, kindTrack, 200);
  c.Outward = AddPath(r, {{1420, 980}, {1420, 900}}, false, kindTrack, 200);
  c.Stop = AddPath(r, {{1420, 900}, {1420, 860}}, false, kindTrack, 200);
  c.Twin = AddPath(r, {{1420, 860}, {1420, 900}}, false, kindTrack, 200);
  r[c.Stop].Flags = r[c.Twin].Flags = 0x80;
  c.Back = AddPath(r, {{1420, 900}, {1440, 920}, {1440, 980}, {1460, 1000}}, false, kindTrack, 200);
  // Loop B, the other way round, raised between x = 1100 and 1500 on its bottom side.
  const std::vector<Point> b = Reversed({{1060, 1020}, {1100, 1020}, {1300, 1020}, {1500, 1020}, {1540, 1020},
                                         {1580, 1060}, {1580, 1540}, {1540, 1580}, {1060, 1580},
                                         {1020, 1540}, {1020, 1060}});
  c.B0 = AddPath(r, b, true, kindTrack, 200);
  c.Raised = -1;
  for (int32_t i = c.B0; i < static_cast<int32_t>(r.size()); ++i)
    if (r[i].Y1 == 1020 && r[i].Y2 == 1020 && std::min(r[i].X1, r[i].X2) >= 1100 && std::max(r[i].X1, r[i].X2) <= 1500) {
      r[i].KindFlags = kindRaisedTrack;
      if (c.Raised < 0) c.Raised = i;
    }
  c.C0 = AddPath(r, ChamferedSquare(1500, 1300, 600, 40), true, kindTrack, 200);
  c.Light = static_cast<int32_t>(r.size());
  r.push_back(testing_support::MakeRail(kindTrafficLight, 1100, 1003, 1110, 1003, 10, 20));
  // Buildings west of the class 1 stop's end (1000, 1300): three edges of kind 1, five of kind 2.
  c.Buildings = static_cast<int32_t>(r.size());
  for (int32_t k = 0; k < 3; ++k) r.push_back(testing_support::MakeRail(kindArea1, 800, 1250 + 30 * k, 850, 1250 + 30 * k));
  for (int32_t k = 0; k < 5; ++k) r.push_back(testing_support::MakeRail(kindArea2, 900, 1200 + 40 * k, 900, 1230 + 40 * k));
  return c;
}

}  // namespace network_fixtures
