// The rail network of a full synthetic city (262,144 rails, 126 routes of 2 to 32 waypoints): the
// connection table with speed limits, laying every route, and the stop intensities, on one core.
#include <benchmark/benchmark.h>

#include <memory>

#include "tests/support/synthetic_city.h"
#include "world/network.h"

using namespace testing_support;

namespace {

// The city is made and loaded once for all benchmarks.
TMap& FullCity() {
  static std::unique_ptr<TMap> map = [] {
    auto m = std::make_unique<TMap>();
    const TCity city = MakeSyntheticCity({});
    if (!LoadMapDescription(*m, city.Map) || m->RailCount != MaxRails) m.reset();
    return m;
  }();
  return *map;
}

void LayAll(TMap& map) {
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s)
      if (map.Routes[d][s].PointCount >= 2) map.FindRoutePath(d, s);
}

}  // namespace

static void BM_BuildConnectionsAndSpeedLimits(benchmark::State& state) {
  TMap& map = FullCity();
  for (auto _ : state) {
    if (map.BuildConnections() != -1) state.SkipWithError("the city has bad rails");
    map.CalcSpeedLimits();
  }
  state.counters["records"] = static_cast<double>(map.RailInfoPool.size());
  state.counters["record_MB"] = static_cast<double>(map.RailInfoPool.size() * sizeof(TRailInfo)) / 1e6;
  state.counters["full_map_MB"] = static_cast<double>(MaxRails * sizeof(TRailInfo)) / 1e6;
}
BENCHMARK(BM_BuildConnectionsAndSpeedLimits)->Unit(benchmark::kMillisecond);

static void BM_LayAllRoutes(benchmark::State& state) {
  TMap& map = FullCity();
  if (map.BuildConnections() != -1) state.SkipWithError("the city has bad rails");
  map.CalcSpeedLimits();
  int64_t choices = 0, waypoints = 0;
  for (auto _ : state) {
    LayAll(map);
  }
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s) {
      const TRoute& r = map.Routes[d][s];
      if (r.PointCount < 2) continue;
      if (r.ChoiceCount < 0) state.SkipWithError("a route did not lay");
      choices += r.ChoiceCount;
      waypoints += r.PointCount;
    }
  state.counters["waypoints"] = static_cast<double>(waypoints);
  state.counters["choices"] = static_cast<double>(choices);
}
BENCHMARK(BM_LayAllRoutes)->Unit(benchmark::kMillisecond);

static void BM_CalcStopIntensity(benchmark::State& state) {
  TMap& map = FullCity();
  if (map.BuildConnections() != -1) state.SkipWithError("the city has bad rails");
  map.CalcSpeedLimits();
  LayAll(map);
  for (auto _ : state) map.CalcStopIntensity();
}
BENCHMARK(BM_CalcStopIntensity)->Unit(benchmark::kMillisecond);

// The longest rails a map holds, side by side 10 m apart: the link search must stay with each
// rail's real neighbours.
static void BM_BuildConnectionsParallelRails(benchmark::State& state) {
  TMap map;
  if (!LoadMapDescription(map, MakeParallelRails(static_cast<int32_t>(state.range(0)), 10)))
    state.SkipWithError("the map did not load");
  for (auto _ : state) map.BuildConnections();
  state.counters["rails"] = static_cast<double>(map.RailCount);
}
BENCHMARK(BM_BuildConnectionsParallelRails)->Arg(50)->Arg(200)->Arg(2300)->Unit(benchmark::kMillisecond);
