// Stop intensities and tram flows (once per map load), traffic-light phases and the passengers
// waiting at stops (every world step).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/network.h"

namespace {

// A stop is a plain track rail with either of the top two bits of Flags set; the low six bits then
// hold the intensity that CalcStopIntensity writes.
bool IsStop(const TRail& r) { return r.Kind() == kindTrack && r.Flags > 63; }

// How much fewer passengers come than at rush hour, by the hour 0..24: a load grows 2^shift slower.
constexpr int StopShift[25] = {5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 0, 1, 1, 2, 2, 1, 1, 0, 0, 0, 1, 2, 3, 4, 5};

constexpr int32_t BuildingReach = 300;  // buildings closer than this to a stop's end draw passengers
constexpr int32_t BuildingCells = WorldSize / BuildingReach;

// Clamping folds coordinates outside the world into the edge cells, so cell indices stay in range:
// with a reach of 300, -50 gives cell 0 and a coordinate past the world gives the last cell.
int32_t BuildingCell(int64_t coordinate) {
  return static_cast<int32_t>(std::clamp<int64_t>(coordinate / BuildingReach, 0, BuildingCells - 1));
}

}  // namespace

// The fraction from TimeOfDay scaled to radians, then brought into 0..2π by whole turns.
double DayAngleOfClock() {
  double angle = platform::TimeOfDay() * 2 * std::numbers::pi;
  while (angle > 2 * std::numbers::pi) angle -= 2 * std::numbers::pi;
  while (angle < 0) angle += 2 * std::numbers::pi;
  return angle;
}

// ---------------------------------------------------------------- flows and stop intensities

void TMap::CalcStopIntensity() {
  // Flows are sums over every route, so each is cleared first.
  for (TRailInfo& info : RailInfoPool) info.Flow = 0;
  for (int32_t digit = 0; digit < RouteDigitCount; ++digit)
    for (int32_t suffix = 0; suffix < RouteSuffixCount; ++suffix) {
      const TRoute& route = Routes[digit][suffix];
      if (route.PointCount < 2) continue;
      // A headway of 0 minutes would make the weight infinite: take it as 1 minute.
      const double weight = route.Cars * 3.0 / std::max(route.Interval, 1) + (route.Express ? 1 : 0);
      WalkRoute(digit, suffix, [this, weight](int32_t rail) { RailInfo[rail]->Flow += weight; });
    }

  // Building edges by the cell of their midpoint; only edges of kinds 1 and 2 draw passengers.
  struct TEdge {
    int32_t Rail;
    int64_t X, Y;
  };
  // A counting sort by grid cell: each cell's count goes in the slot after it, and the prefix sums
  // turn the counts into starts, so the edges of cell c are edges[cellStart[c]] up to
  // edges[cellStart[c + 1]].
  std::vector<int32_t> cellStart(BuildingCells * BuildingCells + 1, 0);
  std::vector<TEdge> edges;
  auto midpoint = [](const TRail& r) {
    return std::pair<int64_t, int64_t>((int64_t{r.X1} + r.X2) / 2, (int64_t{r.Y1} + r.Y2) / 2);
  };
  auto cellOf = [](int64_t x, int64_t y) { return BuildingCell(x) * BuildingCells + BuildingCell(y); };
  for (int32_t i = 0; i < RailCount; ++i) {
    const uint8_t kind = Rails[i].Kind();
    if (kind != kindArea1 && kind != kindArea2) continue;
    const auto [x, y] = midpoint(Rails[i]);
    ++cellStart[cellOf(x, y) + 1];
  }
  for (size_t c = 1; c < cellStart.size(); ++c) cellStart[c] += cellStart[c - 1];
  edges.resize(cellStart.back());
  {
    // Write cursors, one per cell, starting at each cell's start.
    std::vector<int32_t> fill(cellStart.begin(), cellStart.end() - 1);
    for (int32_t i = 0; i < RailCount; ++i) {
      const uint8_t kind = Rails[i].Kind();
      if (kind != kindArea1 && kind != kindArea2) continue;
      const auto [x, y] = midpoint(Rails[i]);
      edges[fill[cellOf(x, y)]++] = {i, x, y};
    }
  }

  std::vector<int32_t> near;
  for (int32_t s = 0; s < RailCount; ++s) {
    TRail& stop = Rails[s];
    if (!IsStop(stop)) continue;
    stop.Load = 0;
    near.clear();
    const int64_t sx = stop.X2, sy = stop.Y2;
    // Only the cells that can hold an edge within the reach of the stop's end are searched; the
    // squared distances are 64-bit so they cannot overflow.
    for (int32_t cx = BuildingCell(sx - BuildingReach); cx <= BuildingCell(sx + BuildingReach); ++cx)
      for (int32_t cy = BuildingCell(sy - BuildingReach); cy <= BuildingCell(sy + BuildingReach); ++cy) {
        const int32_t cell = cx * BuildingCells + cy;
        for (int32_t e = cellStart[cell]; e < cellStart[cell + 1]; ++e) {
          const TEdge& edge = edges[e];
          if ((edge.X - sx) * (edge.X - sx) + (edge.Y - sy) * (edge.Y - sy) < int64_t{BuildingReach} * BuildingReach)
            near.push_back(edge.Rail);
        }
      }
    std::sort(near.begin(), near.end());  // summed in rail order, so the rounding is the same
    double v = 0;
    // Example: 5 kind-1 edges and 3 kind-2 edges give 0.5 + 1.2 = 1.7; with bit 0x40 set, 6.8
    // rounds to 7.
    for (const int32_t a : near) v += Rails[a].Kind() == kindArea1 ? 0.1 : 0.4;
    if (stop.Flags & 0x40) v *= 4;  // classes 1 and 3
    if (v > 63) v = 63;
    // The top two bits are kept, and the cap of 63 keeps the rounded intensity within the low six.
    stop.Flags = static_cast<uint8_t>((stop.Flags & 0xC0) | platform::RoundToInt(v));
  }
}

// ---------------------------------------------------------------- traffic lights

void TMap::UpdateLights(int32_t tickCount, int16_t* occupancy) {
  // At 25 ticks a second, phases advance only when the rounded second changes.
  const int32_t second = platform::RoundToInt(tickCount / 25.0);
  if (second == LightSecond) return;
  if (LightPhase.size() < static_cast<size_t>(MaxRails)) LightPhase.assign(MaxRails, 0);
  const int32_t n = LightsAndStopsListed ? static_cast<int32_t>(LightRails.size()) : RailCount;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = LightsAndStopsListed ? LightRails[k] : k;
    TRail& light = Rails[i];
    if (light.Kind() != kindTrafficLight) continue;
    int32_t& phase = LightPhase[i];
    // Load holds the phase capped at 255; any other value in it is taken as the new phase.
    if (light.Load != std::min(phase, 255)) phase = light.Load;  // the byte was set from outside
    const int32_t cycle = light.Param + light.Flags;
    // Example: Param 20 and Flags 40 give a cycle of 60, red for phases 0..20 and green for
    // 21..59; a cycle of 0 holds the light at phase 0, which is red.
    phase = cycle > 0 ? (phase + 1) % cycle : 0;
    light.Load = static_cast<uint8_t>(std::min(phase, 255));
    if (occupancy) occupancy[i] = phase <= light.Param ? 256 : 0;  // red: no tram may enter
  }
  LightSecond = second;
}

// ---------------------------------------------------------------- passengers at stops

void TMap::ListLightsAndStops() {
  LightRails.clear();
  StopRails.clear();
  for (int32_t i = 0; i < RailCount; ++i) {
    if (Rails[i].Kind() == kindTrafficLight) LightRails.push_back(i);
    if (IsStop(Rails[i])) StopRails.push_back(i);
  }
  LightsAndStopsListed = true;
}

void TMap::ClearStops() {
  for (int32_t i = 0; i < RailCount; ++i)
    if (IsStop(Rails[i])) Rails[i].Load = 0;
}

void TMap::UpdateStops(bool initial, double dayAngle) {
  // The angle 0..2π maps onto hours 0..24, and all 25 of them have an entry in StopShift.
  const int32_t hour = std::clamp(platform::RoundToInt(dayAngle * 12 / std::numbers::pi), 0, 24);
  const int shift = StopShift[hour];
  int32_t add = 0;
  // The initial fill is 255 >> shift at once, for example 31 at shift 3; later calls add 1 only
  // when Random returns 0, which gets less likely at higher shifts.
  if (initial)
    add = 255 >> shift;
  else if (platform::Random(50 << shift) == 0)
    add = 1;
  if (add == 0) return;
  const int32_t n = LightsAndStopsListed ? static_cast<int32_t>(StopRails.size()) : RailCount;
  for (int32_t k = 0; k < n; ++k) {
    TRail& r = Rails[LightsAndStopsListed ? StopRails[k] : k];
    // Loads saturate at 255.
    if (IsStop(r) && r.Load < 255) r.Load = static_cast<uint8_t>(std::min(r.Load + add, 255));
  }
}
