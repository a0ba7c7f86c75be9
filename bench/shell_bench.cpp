// The start window's loading sequence on the full synthetic city (262,144 rails, 126 routes), with
// one small tram type and no other models: freeing and loading the models, the connection table,
// laying every route, stop loads and speed limits, and filling the route table.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/gui/message_box.h"
#include "platform/report.h"
#include "shell/config.h"
#include "shell/map_loading.h"
#include "shell/route_table.h"
#include "tests/support/synthetic_city.h"
#include "world/map.h"
#include "world/trums.h"

using namespace testing_support;

static void BM_LoadingSequence(benchmark::State& state) {
  ModelsStartUp();
  TTempFolder folder;
  std::filesystem::create_directories(folder.Path() + "/city/T3");
  std::ofstream(folder.Path() + "/city/T3/T3.md")
      << "Width 2.5\nArrangement W\nFLen 7\nBLen 7\nMaxSpeed 60\nPower 180\nDoubleSided\nend\nend\n";
  std::ofstream(folder.Path() + "/city/T3/-T3.md") << "Part\nend\nend\n";
  ProgramFolder = platform::BackslashPath(folder.Path());
  const TCity city = MakeSyntheticCity({});
  const std::string file = WriteMapFile(folder.Path() + "/city/city.tr", city.Map, TMapForm::KD4);
  Map = new TMap();
  Map->FileName = file;
  if (!Map->LoadFromFile()) state.SkipWithError("the city did not load");
  MapFolder = "city";
  platform::SetMessageBoxHook([](const std::string&, const std::string&, platform::TBoxButtons,
                                 platform::TBoxIcon) { return platform::TBoxAnswer::Ok; });
  TLoadingView view;  // captions are not drawn here: the window flushes them at once
  bool ok = false;
  for (auto _ : state) {
    ok = LoadCurrentMap(view, false);
    platform::TakeReports();
  }
  if (!ok) state.SkipWithError("the city did not load through the sequence");
  state.counters["routes"] = RouteTable.RowCount() - 1;
  state.counters["trams"] = TrumTotal;
  platform::SetMessageBoxHook(nullptr);
  FreeAllModels();
  delete Map;
  Map = nullptr;
  ModelsShutDown();
}
BENCHMARK(BM_LoadingSequence)->Unit(benchmark::kMillisecond);

// config.txt damaged by a line of 2 MB without a TAB and 2 MB of short unknown lines: the settings
// read in a few milliseconds (goal: under 20 ms), in the memory of the file's text.
static void BM_LoadDamagedConfig(benchmark::State& state) {
  TTempFolder folder;
  ProgramFolder = platform::BackslashPath(folder.Path());
  std::ofstream file(folder.Path() + "/config.txt", std::ios::binary);
  file << std::string(2 << 20, 'x') << "\r\n";
  for (int i = 0; i < 200000; ++i) file << i << "\tvalue\r\n";
  file.close();
  for (auto _ : state) {
    LoadConfig();
    benchmark::DoNotOptimize(ConfigFound);
  }
  ConfigMap.Free();
}
BENCHMARK(BM_LoadDamagedConfig)->Unit(benchmark::kMillisecond);
