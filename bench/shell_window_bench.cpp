// From the program's start to a start window showing the sample city's filled route table and
// minimap, in process: the units' start-up with the command-line map, the configuration, the
// windows, the loading steps and the first drawing. Needs a display (tests/run_under_xvfb).
#include <FL/Fl.H>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/error_window.h"
#include "shell/help_game.h"
#include "shell/route_table.h"
#include "shell/select_map.h"
#include "shell/select_route.h"
#include "tests/support/map_writer.h"
#include "world/map.h"

static void BM_StartToFilledWindow(benchmark::State& state) {
  testing_support::TTempFolder folder;
  std::filesystem::copy(KANDOR_DATA_FOLDER, folder.Path(), std::filesystem::copy_options::recursive);
  setenv("KANDOR_PROGRAM_FOLDER", folder.Path().c_str(), 1);
  const std::string map = platform::BackslashPath(folder.Path() + "/Город/город.tr");
  platform::InstallScreenMeasurer();
  ModelsStartUp();
  for (auto _ : state) {
    TrumsStartUp(map);
    LoadConfig();
    SelectRoute = new TSelectRoute;
    HelpGame = new THelpGame;
    fError = new TfError;
    SelectMap = new TSelectMap;
    SelectRoute->show();
    Fl::check();
    SelectRoute->LoadMap(true);
    Fl::flush();
    if (RouteTable.RowCount() != 4) state.SkipWithError("the route table did not fill");
    state.PauseTiming();
    delete SelectRoute;
    delete HelpGame;
    delete fError;
    delete SelectMap;
    Fl::check();
    FreeAllModels();
    TrumsShutDown();
    state.ResumeTiming();
  }
  ModelsShutDown();
}
BENCHMARK(BM_StartToFilledWindow)->Unit(benchmark::kMillisecond);
