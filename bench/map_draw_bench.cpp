// The 2-D drawings on the full synthetic city (262,144 rails): the whole-map drawing of the minimaps
// at 200 x 200 and 600 x 600; the top view of the densest 600 x 600 window, of a full-screen window
// and of the city zoomed out so that about 20,000 rails lie in view, bare and with 1,024 trams (one
// frame of the top view: DrawAll, the fleet's geometry refreshed, every tram drawn); 1,024 trams all
// in view; and the route scheme with every route, the BMP written.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/trums/trum_world.h"
#include "world/route_scheme.h"

using namespace trum_tests;

namespace {

TTrumWorld& City() {
  static std::unique_ptr<TTrumWorld> world = [] {
    ModelsStartUp();
    auto w = std::make_unique<TTrumWorld>();
    if (!w->LoadCity({})) w.reset();
    return w;
  }();
  return *world;
}

struct TWindow {
  int32_t X = 0, Y = 0, Size = 600;
  int32_t Rails = 0;
};

// Rails with an end inside the square window.
int32_t RailsIn(const TMap& map, int32_t x, int32_t y, int32_t size) {
  int32_t n = 0;
  for (int32_t i = 0; i < map.RailCount; ++i) {
    const TRail& r = map.Rails[i];
    auto in = [&](int32_t px, int32_t py) { return px >= x && px < x + size && py >= y && py < y + size; };
    n += in(r.X1, r.Y1) || in(r.X2, r.Y2);
  }
  return n;
}

// The 600 m square (on a 150 m grid) holding the most rail ends.
TWindow DensestWindow(const TMap& map) {
  constexpr int32_t cell = 150, cells = WorldSize / cell;
  std::vector<int32_t> grid(cells * cells, 0);
  for (int32_t i = 0; i < map.RailCount; ++i) {
    const TRail& r = map.Rails[i];
    ++grid[std::clamp(r.Y1 / cell, 0, cells - 1) * cells + std::clamp(r.X1 / cell, 0, cells - 1)];
  }
  TWindow best;
  for (int32_t cy = 0; cy + 4 <= cells; ++cy)
    for (int32_t cx = 0; cx + 4 <= cells; ++cx) {
      int32_t n = 0;
      for (int32_t j = 0; j < 4; ++j)
        for (int32_t k = 0; k < 4; ++k) n += grid[(cy + j) * cells + cx + k];
      if (n > best.Rails) best = {cx * cell, cy * cell, 600, n};
    }
  best.Rails = RailsIn(map, best.X, best.Y, best.Size);
  return best;
}

// The city seen zoomed out: every coordinate divided by k (the smallest k from 2 on that puts at
// least 20,000 rails in the densest 600 x 600 window), drawn at one pixel a unit.
struct TZoomedOut {
  std::unique_ptr<TMap> Map;
  TWindow Window;
  int32_t Divisor = 1;
};

TZoomedOut& ZoomedOut() {
  static TZoomedOut z = [] {
    TZoomedOut out;
    const TMap& city = City().M();
    for (int32_t k = 2; k <= 30; ++k) {
      auto m = std::make_unique<TMap>();
      for (int32_t i = 0; i < city.RailCount; ++i) {
        TRail r = city.Rails[i];
        r.X1 /= k, r.Y1 /= k, r.X2 /= k, r.Y2 /= k;
        m->Rails[i] = r;
      }
      m->RailCount = city.RailCount;
      out.Window = DensestWindow(*m);
      out.Map = std::move(m);
      out.Divisor = k;
      if (out.Window.Rails >= 20000) break;
    }
    return out;
  }();
  return z;
}

void StartFleet(int32_t n) {
  platform::RandSeed = 12345;
  City().PlanTrums(n);
  CreateAllTrams();
  for (int32_t steps = 0; TrumsOut < TrumCount && steps < 30000; ++steps) WorldStep();
  ViewingTrums = true;
  for (int32_t i = 0; i < TrumCount; ++i) TrumList[i]->Visible = 1;
  for (int32_t i = 0; i < 25; ++i) WorldStep();  // the frames go stale, as between two frames of the view
}

void TopViewFrame(TMap& map, bool trams) {
  map.DrawAll();
  if (!trams) return;
  RefreshFleetGeometry();
  for (int32_t i = 0; i < TrumCount; ++i) TrumsByDelay[i]->DrawOnMap();
}

}  // namespace

static void BM_DrawViewWholeMap(benchmark::State& state) {
  TMap& map = City().M();
  map.SetViewSize(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(0)));
  map.ViewX = -1000;
  map.ViewY = -3000;
  for (auto _ : state) map.DrawView();
  state.counters["rails"] = map.RailCount;
}
BENCHMARK(BM_DrawViewWholeMap)->Arg(200)->Arg(600)->ArgName("size")->Unit(benchmark::kMillisecond);

// range(0): 0 the densest 600 x 600 window, 1 a full-screen 1920 x 1080 window there, 2 the city
// zoomed out (600 x 600, about 20,000 rails in view); range(1): trams drawn over it (0 or 1,024;
// over the zoomed-out city they keep their own places, a hundred or so of them in view).
static void BM_DrawAll(benchmark::State& state) {
  TMap* map = &City().M();
  TWindow w = DensestWindow(*map);
  int32_t width = 600, height = 600;
  if (state.range(0) == 1) {
    width = 1920, height = 1080;
    w.X = std::max(0, w.X + 300 - width / 2);
    w.Y = std::max(0, w.Y + 300 - height / 2);
  } else if (state.range(0) == 2) {
    map = ZoomedOut().Map.get();
    w = ZoomedOut().Window;
    state.counters["divisor"] = ZoomedOut().Divisor;
  }
  const int32_t trams = static_cast<int32_t>(state.range(1));
  if (trams > 0) StartFleet(trams);
  TMap* const saved = Map;
  Map = map;
  map->SetViewSize(width, height);
  map->ViewX = w.X;
  map->ViewY = w.Y;
  for (auto _ : state) {
    state.PauseTiming();
    Map = saved;
    if (trams > 0) WorldStep();  // each frame draws a world that moved
    Map = map;
    state.ResumeTiming();
    TopViewFrame(*map, trams > 0);
  }
  Map = saved;
  int32_t inView = 0;
  for (int32_t i = 0; i < TrumCount; ++i) {
    const TFrame& f = TrumList[i]->BodyFrames[0];
    inView += f.P1.X >= w.X && f.P1.X < w.X + width && f.P1.Y >= w.Y && f.P1.Y < w.Y + height;
  }
  state.counters["view_w"] = width;
  state.counters["view_h"] = height;
  state.counters["rails_in_view"] = RailsIn(*map, w.X, w.Y, std::max(width, height));
  state.counters["trums"] = TrumCount;
  state.counters["trums_in_view"] = inView;
  if (trams > 0) FreeAllTrams();
  ViewingTrums = false;
}
BENCHMARK(BM_DrawAll)
    ->ArgsProduct({{0, 1, 2}, {0, 1024}})
    ->ArgNames({"window", "trums"})
    ->Unit(benchmark::kMillisecond);

// The worst case of the trams' part of a frame: 1,024 trams of three cars at every heading, all
// inside a 600 x 600 view.
static void BM_DrawOnMapAllInView(benchmark::State& state) {
  TMap& map = City().M();
  map.SetViewSize(600, 600);
  map.ViewX = 10000;
  map.ViewY = 10000;
  std::vector<std::unique_ptr<TTrum>> fleet;
  for (int32_t i = 0; i < MaxTrums; ++i) {
    auto t = std::make_unique<TTrum>();
    t->Active = 1;
    t->CarCount = 3;
    t->GeometryStale = false;
    t->Draw.PackedColour = 0x3050C0;
    const double x = 10010 + (i % 32) * 18, y = 10010 + (i / 32) * 18;
    const double dx = std::cos(i * 0.37), dy = std::sin(i * 0.37);  // every heading, most of them slanted
    for (int c = 0; c < 3; ++c) {
      t->BodyFrames[c].P1 = {x + c * 5 * dx, y + c * 5 * dy, 0};
      t->BodyFrames[c].P2 = {x + (c * 5 + 4) * dx, y + (c * 5 + 4) * dy, 0};
    }
    fleet.push_back(std::move(t));
  }
  for (auto _ : state)
    for (auto& t : fleet) t->DrawOnMap();
  state.counters["trums"] = static_cast<double>(fleet.size());
}
BENCHMARK(BM_DrawOnMapAllInView)->Unit(benchmark::kMillisecond);

static void BM_RouteScheme(benchmark::State& state) {
  TMap& map = City().M();
  const auto overlay = static_cast<int32_t>(state.range(0));
  platform::TBitmap picture(600, 600);
  bool written = true;
  for (auto _ : state) written &= map.DrawRouteMap(picture, overlay, 0, 0);
  if (!written) state.SkipWithError("the picture was not written");
}
BENCHMARK(BM_RouteScheme)->DenseRange(0, 5)->ArgName("overlay")->Unit(benchmark::kMillisecond);
