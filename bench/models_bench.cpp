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
#include "bench/generated_model.h"
#include "tests/support/map_writer.h"

namespace {

// The static flag lets both benchmarks call this while ModelsStartUp runs only on the first call
// in the process.
void StartUpOnce() {
  static bool done = false;
  if (!done) ModelsStartUp();
  done = true;
}

// Each iteration frees every model and clears ModelErrors before compiling, so each compile starts
// from an empty library and the check after the loop sees only the last iteration's errors.
void BM_CompileGeneratedModel(benchmark::State& state) {
  StartUpOnce();
  const std::string text = bench_support::GeneratedModel(static_cast<int>(state.range(0)));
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
  // Frees the last compiled model so that the next benchmark starts with no models.
  FreeAllModels();
}
BENCHMARK(BM_CompileGeneratedModel)->Arg(350)->Unit(benchmark::kMillisecond);

// A map folder of 40 tram types, each a body with its own parts, preloaded as at start-up.
void BM_LoadModelFolder(benchmark::State& state) {
  StartUpOnce();
  testing_support::TTempFolder temp;
  // bytes adds the wheel's text once per type although Parts/wheel.md is written only once, so the
  // rate counts it forty times.
  int64_t bytes = 0;
  std::filesystem::create_directories(temp.Path() + "/Parts");
  const std::string wheel = "Part\nend\n:.r 0.35\nend\nl 0 0 0 .r 0 0\n";
  platform::WriteWholeFile(platform::BackslashPath(temp.Path() + "/Parts/wheel.md"), wheel);
  for (int type = 0; type < 40; ++type) {
    const std::string folder = temp.Path() + "/map1/type" + std::to_string(type);
    std::filesystem::create_directories(folder);
    // Each body is generated at size 60 + type, from 60 for type0 up to 99 for type39, followed by
    // a line that shows wheel 0.4.
    const std::string body = bench_support::GeneratedModel(60 + type) + "show wheel 0.4\n";
    platform::WriteWholeFile(platform::BackslashPath(folder + "/body.md"), body);
    bytes += static_cast<int64_t>(body.size() + wheel.size());
  }
  // Both folders are set once before timing: ProgramFolder to the temporary tree in backslash form
  // and MapFolder to map1 under it.
  ProgramFolder = platform::BackslashPath(temp.Path());
  MapFolder = "map1";
  for (auto _ : state) {
    ModelErrors.clear();
    // PreloadModels is true only while each LoadAllModels call runs.
    PreloadModels = true;
    LoadAllModels();
    PreloadModels = false;
    benchmark::DoNotOptimize(ModelList.size());
  }
  if (!ModelErrors.empty()) {
    // Only the first 300 characters of the errors are printed, converted with ToUtf8.
    fprintf(stderr, "%s\n", platform::ToUtf8(ModelErrors.substr(0, 300)).c_str());
    state.SkipWithError("the model folder does not compile cleanly");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
  FreeAllModels();
}
BENCHMARK(BM_LoadModelFolder)->Unit(benchmark::kMillisecond);

}  // namespace
