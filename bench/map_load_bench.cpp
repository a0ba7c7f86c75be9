// Loading a full map: 262,144 rails in the newest form (about 6.3 MB) from a warm file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/files.h"
#include "tests/support/map_writer.h"
#include "world/map.h"

using namespace testing_support;

// Builds the whole description before timing: MaxRails rails on a grid 512 wide with 50 units
// between places, every route at MaxWaypoints waypoints, and three types. It is written once as a
// KD4 file, and only LoadFromFile into the same TMap is timed.
static void BM_LoadFullMap(benchmark::State& state) {
  TMapDescription d;
  d.Rails.reserve(MaxRails);
  for (int32_t i = 0; i < MaxRails; ++i) {
    const int32_t x = 100 + (i % 512) * 50, y = 100 + (i / 512) * 50;
    // Every third rail is kindTrack and the rest are kind 7. For i = 513, x = 100 + 1 * 50 = 150
    // and y = 150, giving a rail from (150, 150) to (190, 160).
    d.Rails.push_back(MakeRail(i % 3 == 0 ? kindTrack : 7, x, y, x + 40, y + 10));
  }
  for (int digit = 0; digit < RouteDigitCount; ++digit)
    for (int suffix = 0; suffix < RouteSuffixCount; ++suffix) {
      TRouteDescription r;
      r.Digit = digit;
      r.Suffix = suffix;
      for (int k = 0; k < MaxWaypoints; ++k) r.Waypoints.push_back((digit * 1000 + suffix * 40 + k) * 3);
      r.Allowed = {0, 1, 2};
      d.Routes.push_back(r);
    }
  d.Types = {{0, "A"}, {1, "B"}, {2, "C"}};
  TTempFolder tmp;
  const std::string path = WriteMapFile(tmp.Path() + "/full.tr", d, TMapForm::KD4);
  const auto bytes = std::filesystem::file_size(tmp.Path() + "/full.tr");
  auto map = std::make_unique<TMap>();
  map->FileName = path;
  for (auto _ : state) {
    if (!map->LoadFromFile() || map->RailCount != MaxRails) state.SkipWithError("the map did not load");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_LoadFullMap)->Unit(benchmark::kMillisecond);
