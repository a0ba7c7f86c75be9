// Drawing the sample tram through the real OpenGL calls into Mesa's off-screen renderer: nodes and
// vertices per second, software rasterising included.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include "bench/draw_bench.h"
#include "platform/gui/gl_calls_opengl.h"
#include "tests/support/offscreen_gl.h"

namespace {

using namespace bench_support;

// Draws the tram `cars` times per iteration into a 320 x 160 Mesa context through the real OpenGL
// calls; with no context the run is skipped before any model loads.
void BM_DrawTramThroughMesa(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  testing_support::TOffscreenGl view(320, 160);
  if (!view.Ok()) {
    state.SkipWithError("no off-screen context");
    return;
  }
  TModel* tram = LoadDrawFixture("tram", "tram", "city", true);
  platform::TOpenGlCalls gl;
  platform::SetGl(&gl);
  TDrawState trum;
  trum.Headlights = 1;
  SetCurrentTrum(&trum);
  CullFaces = true;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The left edge moves out with the car count, since each car is shifted 15 units left: for 3
  // cars the box spans x from -24 to 8.
  glOrtho(-8.0 * cars, 8, -4, 4, -20, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Vertices of one car, counted once through a recorder.
  platform::TGlRecorder counter;
  // Vertices of a one-car draw, taken through the recorder and scaled by the car count when
  // reported.
  platform::SetGl(&counter);
  DrawCars(tram, trum, 1);
  size_t vertices = 0;
  for (const auto& c : counter.Calls) vertices += c.Op == platform::TGlRecorder::TOp::Vertex;
  platform::SetGl(&gl);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    for (int car = 0; car < cars; ++car) {
      glPushMatrix();
      glTranslatef(-15.0f * car, 0, 0);
      trum.HeadCar = car == 0;
      trum.TailCar = car == cars - 1;
      DrawModel(tram, false);
      glPopMatrix();
    }
    // Waits until Mesa has rasterised the frame, so each timed iteration includes the pixels.
    glFinish();
  }
  platform::SetGl(nullptr);
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(tram->NodeCount) * cars, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["vertices/s"] =
      benchmark::Counter(static_cast<double>(vertices) * cars, benchmark::Counter::kIsIterationInvariantRate);
  FreeAllModels();
}
BENCHMARK(BM_DrawTramThroughMesa)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
