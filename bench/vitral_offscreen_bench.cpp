// The editor's preview and projections of the 10,000-line model drawn by Mesa off-screen: one
// frame each, software rasterising included.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "bench/editor_model.h"
#include "editor/caption.h"
#include "editor/preview.h"
#include "models/compiler.h"
#include "models/library.h"
#include "models/node_procs.h"
#include "platform/gui/gl_calls_opengl.h"
#include "tests/support/offscreen_gl.h"

namespace {

bool Prepare() {
  FreeAllModels();
  ModelErrors.clear();
  CreatePreviewTram();
  CheckedModel = NewModel();
  return LoadModel(bench_support::EditorModelText(), false, CheckedModel, false, "", true) && ModelErrors.empty();
}

// The preview of an 800 x 400 main window: its right half above the controls.
void BM_PreviewFrame(benchmark::State& state) {
  testing_support::TOffscreenGl view(400, 360);
  platform::TOpenGlCalls gl;
  platform::SetGl(&gl);
  if (!view.Ok() || !Prepare()) {
    state.SkipWithError("no context or no model");
    return;
  }
  CameraDistance = -14;
  TPreviewControls controls;
  for (auto _ : state) {
    PaintPreview(0, 0, view.Width, view.Height, controls);
    glFinish();
    CameraAngle += 5;
  }
  state.counters["polygons"] = PolygonCount;
  platform::SetGl(nullptr);
  FreePreviewTram();
  FreeAllModels();
  CheckedModel = nullptr;
}
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond);

void BM_ProjectionsFrame(benchmark::State& state) {
  testing_support::TOffscreenGl view(960, 680);
  platform::TOpenGlCalls gl;
  platform::SetGl(&gl);
  if (!view.Ok() || !Prepare()) {
    state.SkipWithError("no context or no model");
    return;
  }
  LightLevel = 1;
  CullFaces = true;
  for (auto _ : state) {
    PaintProjections(view.Width, view.Height);
    glFinish();
  }
  platform::SetGl(nullptr);
  FreePreviewTram();
  FreeAllModels();
  CheckedModel = nullptr;
}
BENCHMARK(BM_ProjectionsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ModelsStartUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ModelsShutDown();
  return 0;
}
