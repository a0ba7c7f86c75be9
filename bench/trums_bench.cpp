// The world step on the full synthetic city (262,144 rails) with 100, 256 and 1,024 trams: with no
// view, with the top view showing every tram, and with the cab view (about 30 trams in view, the
// accident rules and the collision test); and creating the fleet with its run-ahead. Besides steps a
// second, each reports the time per tram and step and the process's peak resident size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>

#include "models/compiler.h"
#include "platform/random.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

enum TMode { modeNoView = 0, modeTopView = 1, modeCabView = 2 };

// One world for all benchmarks: the city is made and loaded once.
TTrumWorld& City() {
  static std::unique_ptr<TTrumWorld> world = [] {
    ModelsStartUp();
    auto w = std::make_unique<TTrumWorld>();
    if (!w->LoadCity({})) w.reset();
    return w;
  }();
  return *world;
}

// Creates n trams and runs the world until every one is out (or a bound is hit). The world's clock
// stands still and the generator restarts here, so each run draws the same fleet.
int32_t StartFleet(int32_t n) {
  platform::RandSeed = 12345;
  City().PlanTrums(n);
  CreateAllTrams();
  int32_t steps = 0;
  while (TrumsOut < TrumCount && steps < 30000) {
    WorldStep();
    ++steps;
  }
  return steps;
}

// The process's largest resident size so far: the full map and its fleet must stay under 150 MB.
double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void SetMode(TMode mode) {
  GameRunning = mode == modeCabView;
  ViewingTrums = mode != modeNoView;
  PlayerTram = mode == modeCabView && TrumCount > 0 ? TrumList[0] : nullptr;
  for (int32_t i = 0; i < TrumCount; ++i)
    TrumList[i]->Visible = mode == modeTopView || (mode == modeCabView && i < 30);
}

}  // namespace

static void BM_WorldStep(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  const auto mode = static_cast<TMode>(state.range(1));
  StartFleet(n);
  SetMode(mode);
  int64_t steps = 0;
  for (auto _ : state) {
    WorldStep();
    // The top view's fastest setting draws once every 2,048 steps.
    if (mode == modeTopView && (++steps & 2047) == 0) RefreshFleetGeometry();
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Time per tram and step: it should not grow with the fleet.
  state.counters["s/tram-step"] = benchmark::Counter(static_cast<double>(state.iterations()) * TrumCount,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_MB"] = PeakRssMegabytes();
  state.counters["trums"] = TrumCount;
  state.counters["out"] = TrumsOut;
  SetMode(modeNoView);
  FreeAllTrams();
}
BENCHMARK(BM_WorldStep)
    ->ArgsProduct({{100, 256, 1024}, {modeNoView, modeTopView, modeCabView}})
    ->ArgNames({"trums", "mode"})
    ->Unit(benchmark::kMicrosecond);

static void BM_CreateAllTramsAndRunAhead(benchmark::State& state) {
  const auto n = static_cast<int32_t>(state.range(0));
  int32_t steps = 0;
  for (auto _ : state) {
    steps = StartFleet(n);
    FreeAllTrams();
  }
  state.counters["run_ahead_steps"] = steps;
  state.counters["out"] = TrumsOut;
}
BENCHMARK(BM_CreateAllTramsAndRunAhead)->Arg(100)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
