// One tick of the top view (the world steps of its speed, the map drawn around the view, every tram
// drawn, the occupied rails marked, the picture converted for the screen, the panel's texts) on the
// sample city and on the full synthetic city with 100 and 1,024 trams, at speeds 0, 6, 8 and 10; and
// its drawing part alone (speed -1, what a paused view costs every 80 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "models/compiler.h"
#include "platform/random.h"
#include "shell/map_loading.h"
#include "shell/top_view_logic.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

enum TCity { citySample = 0, citySynthetic = 1 };

TTrumWorld& Synthetic() {
  static std::unique_ptr<TTrumWorld> world = [] {
    auto w = std::make_unique<TTrumWorld>();
    if (!w->LoadCity({})) w.reset();
    return w;
  }();
  return *world;
}

// The sample city, loaded by the start window's own loading steps from the data folder.
TMap* Sample() {
  static std::unique_ptr<TMap> map = [] {
    ProgramFolder = platform::BackslashPath(KANDOR_DATA_FOLDER);
    auto m = std::make_unique<TMap>();
    Map = m.get();
    m->FileName = ProgramFolder + platform::FromUtf8("\\Город\\город.tr");
    MapFolder = platform::FromUtf8("Город");
    if (!m->LoadFromFile() || !LoadCurrentMap(TLoadingView{}, false)) m.reset();
    (void)platform::TakeReports();
    return m;
  }();
  return map.get();
}

// Selects the city, creates its fleet (n trams on the synthetic city; the sample city's own plan)
// and runs the world until every tram is out, as a start does. False when the city is missing.
bool StartCity(TCity city, int32_t n) {
  platform::RandSeed = 12345;
  if (city == citySample) {
    if (!Sample()) return false;
    Map = Sample();
  } else {
    Map = &Synthetic().M();
    Synthetic().PlanTrums(n);
  }
  CreateAllTrams();
  for (int32_t steps = 0; TrumsOut < TrumCount && steps < 30000; ++steps) WorldStep();
  PlayerTram = TrumCount > 0 ? TrumList[0] : nullptr;
  ViewingTrums = true;
  return true;
}

// The view 600 x 600 around the user's tram, as "Показать" puts it.
void CentreView() {
  Map->SetViewSize(600, 600);
  if (!PlayerTram) return;
  PlayerTram->UpdateGeometry();
  const auto [x, y] = ScrollForTram(*PlayerTram, 600, 600, Map->Zoom);
  Map->ViewX = x;
  Map->ViewY = y;
}

// What the map box does with the picture before the toolkit draws it: rows of R, G, B bytes.
void ConvertForScreen(const platform::TBitmap& b, std::vector<unsigned char>& rgb) {
  rgb.resize(static_cast<size_t>(b.Width()) * b.Height() * 3);
  for (int32_t row = 0; row < b.Height(); ++row) {
    const unsigned char* src = b.Data() + static_cast<std::ptrdiff_t>(row) * b.Stride();
    unsigned char* dst = rgb.data() + static_cast<size_t>(row) * b.Width() * 3;
    for (int32_t col = 0; col < b.Width(); ++col) {
      uint32_t word;
      std::memcpy(&word, src + col * 4, 4);
      dst[col * 3] = static_cast<unsigned char>(word >> 16);
      dst[col * 3 + 1] = static_cast<unsigned char>(word >> 8);
      dst[col * 3 + 2] = static_cast<unsigned char>(word);
    }
  }
}

void TopViewTick(benchmark::State& state) {
  const auto city = static_cast<TCity>(state.range(0));
  const auto n = static_cast<int32_t>(state.range(1));
  const auto speed = static_cast<int32_t>(state.range(2));
  if (!StartCity(city, n)) {
    state.SkipWithError("the city did not load");
    return;
  }
  CentreView();
  const int32_t x = Map->ViewX, y = Map->ViewY;
  std::vector<unsigned char> rgb;
  TTopViewFrame f;
  f.Visible = [] { return true; };
  f.Speed = [speed] { return speed; };
  f.ViewFromScrollBars = [x, y] { Map->ViewX = x, Map->ViewY = y; };
  f.DrawMap = [] { Map->DrawAll(); };
  f.DrawTram = [](TTrum& t) { t.DrawOnMap(); };
  f.Blit = [&rgb] { ConvertForScreen(Map->ViewBitmap, rgb); };
  f.ShowInfo = [] {
    if (PlayerTram) benchmark::DoNotOptimize(TrumInfoTexts(*PlayerTram));
  };
  f.ShowReports = [](const std::vector<platform::TReport>&) {};
  TTopViewTicker ticker;
  for (auto _ : state) ticker.Tick(f);
  state.counters["trums"] = TrumCount;
  state.counters["out"] = TrumsOut;
  state.counters["steps"] = StepsForSpeed(speed);
  PlayerTram = nullptr;
  ViewingTrums = false;
  FreeAllTrams();
}

}  // namespace

static void BM_TopViewTick(benchmark::State& state) { TopViewTick(state); }
BENCHMARK(BM_TopViewTick)
    ->Args({citySample, 0, -1})
    ->Args({citySample, 0, 0})
    ->Args({citySample, 0, 6})
    ->Args({citySample, 0, 10})
    ->ArgsProduct({{citySynthetic}, {100, 1024}, {-1, 0, 6, 8, 10}})
    ->ArgNames({"city", "trums", "speed"})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  ModelsStartUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Map = nullptr;  // the maps belong to the benchmark's own objects
  return 0;
}
