// Compiling model text: one generated model of about 5,000 lines, and a map folder of models loaded
// the way a map's models are preloaded. Reported as bytes of model text per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/text1251.h"
#include "tests/support/map_writer.h"

namespace {

void StartUpOnce() {
  static bool done = false;
  if (!done) ModelsStartUp();
  done = true;
}

// A car body of repeated sections: points and numbers, quads, transforms, conditional lamps.
std::string GeneratedModel(int sections) {
  std::string t = "/ generated car body\nWidth 2.5\nArrangement VWV\nFLen 7.2 7 6\nColor 200 40 30\nend\n";
  for (int i = 0; i < sections; ++i) {
    const std::string s = std::to_string(i), x = std::to_string(i * 0.25);
    t += "a" + s + " " + x + " 1.25 0.9\n";
    t += "b" + s + " " + x + " -1.25 0.9\n";
    t += "u" + s + " + a" + s + " point 0 0 2.4\n";
    t += "v" + s + " move b" + s + " a" + s + " 0.1 u" + s + " 0.2\n";
    t += ".h" + s + " .+. getz u" + s + " .*. passdoorstate 0.6\n";
  }
  t += "end\n";
  for (int i = 1; i < sections; ++i) {
    const std::string s = std::to_string(i), p = std::to_string(i - 1);
    t += "c 200 40 30\n";
    t += "q a" + p + " a" + s + " u" + s + " u" + p + "\n";
    t += "  b" + p + " b" + s + " v" + s + " v" + p + "\n";
    t += "push\ntranslate point .h" + s + " 0 0\nt a" + s + " u" + s + " v" + s + "\npop\n";
    t += "cont hd 5 .h" + s + "\nc -2\nl a" + s + " b" + s + "\ncont\n";
  }
  return t;
}

void BM_CompileGeneratedModel(benchmark::State& state) {
  StartUpOnce();
  const std::string text = GeneratedModel(static_cast<int>(state.range(0)));
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  for (auto _ : state) {
    FreeAllModels();
    ModelErrors.clear();
    TModel* m = NewModel();
    m->Name = "car";
    m->Folder = "map1";
    m->SubFolder = "car";
    LoadModel(text, false, m, false, "", false);
    benchmark::DoNotOptimize(m->NodeCount);
  }
  if (!ModelErrors.empty()) state.SkipWithError("the generated model does not compile cleanly");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["lines"] = static_cast<double>(lines);
  FreeAllModels();
}
BENCHMARK(BM_CompileGeneratedModel)->Arg(350)->Unit(benchmark::kMillisecond);

// A map folder of 40 tram types, each a body with its own parts, preloaded as at start-up.
void BM_LoadModelFolder(benchmark::State& state) {
  StartUpOnce();
  testing_support::TTempFolder temp;
  int64_t bytes = 0;
  std::filesystem::create_directories(temp.Path() + "/Parts");
  const std::string wheel = "Part\nend\n:.r 0.35\nend\nl 0 0 0 .r 0 0\n";
  platform::WriteWholeFile(platform::BackslashPath(temp.Path() + "/Parts/wheel.md"), wheel);
  for (int type = 0; type < 40; ++type) {
    const std::string folder = temp.Path() + "/map1/type" + std::to_string(type);
    std::filesystem::create_directories(folder);
    const std::string body = GeneratedModel(60 + type) + "show wheel 0.4\n";
    platform::WriteWholeFile(platform::BackslashPath(folder + "/body.md"), body);
    bytes += static_cast<int64_t>(body.size() + wheel.size());
  }
  ProgramFolder = platform::BackslashPath(temp.Path());
  MapFolder = "map1";
  for (auto _ : state) {
    ModelErrors.clear();
    PreloadModels = true;
    LoadAllModels();
    PreloadModels = false;
    benchmark::DoNotOptimize(ModelList.size());
  }
  if (!ModelErrors.empty()) {
    fprintf(stderr, "%s\n", platform::ToUtf8(ModelErrors.substr(0, 300)).c_str());
    state.SkipWithError("the model folder does not compile cleanly");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  FreeAllModels();
}
BENCHMARK(BM_LoadModelFolder)->Unit(benchmark::kMillisecond);

}  // namespace
