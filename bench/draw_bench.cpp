// Drawing models through the call recorder: a tram of several cars, recursive models, and the
// optimiser on the generated 5,000-line model. Reported as nodes and vertices per second; the nodes
// of a draw are the drawn model's nodes once per car (fewer after the optimiser, for the same
// picture).
#include <benchmark/benchmark.h>

#include "bench/draw_bench.h"
#include "bench/generated_model.h"
#include "models/optimiser.h"
#include "platform/gl_calls.h"

namespace {

using namespace bench_support;

constexpr int Cars = 3;

size_t Vertices(const platform::TGlRecorder& gl) {
  size_t n = 0;
  for (const auto& c : gl.Calls) n += c.Op == platform::TGlRecorder::TOp::Vertex;
  return n;
}

// Runs draw() per iteration through a recorder and reports vertices per second, and nodes per second
// when the nodes one draw runs are known (nodesPerDraw > 0).
template <class TDraw>
void Measure(benchmark::State& state, int64_t nodesPerDraw, TDraw draw) {
  platform::TGlRecorder gl;
  platform::SetGl(&gl);
  size_t vertices = 0;
  for (auto _ : state) {
    gl.Calls.clear();  // keeps its capacity: no allocation after the first round
    draw();
    vertices = Vertices(gl);
  }
  platform::SetGl(nullptr);
  if (nodesPerDraw > 0)
    state.counters["nodes/s"] =
        benchmark::Counter(static_cast<double>(nodesPerDraw), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_DrawTramThroughRecorder(benchmark::State& state) {
  const bool optimised = state.range(0) != 0;
  TModel* tram = LoadDrawFixture("tram", "tram", "city", optimised);
  TDrawState trum;
  trum.Headlights = 1;
  SetCurrentTrum(&trum);
  CullFaces = true;
  state.SetLabel(optimised ? "optimised" : "as compiled");
  Measure(state, int64_t{tram->NodeCount} * Cars, [&] { DrawCars(tram, trum, Cars); });
  FreeAllModels();
}
BENCHMARK(BM_DrawTramThroughRecorder)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The generated car body (about 2,000 statements) as one car of a long tram.
void BM_DrawGeneratedCarThroughRecorder(benchmark::State& state) {
  const bool optimised = state.range(0) != 0;
  TModel* car = CompileDrawText(GeneratedModel(350), optimised);
  TDrawState trum;
  SetCurrentTrum(&trum);
  trum.PassDoorState = 0.5;
  state.SetLabel(optimised ? "optimised" : "as compiled");
  Measure(state, int64_t{car->NodeCount} * Cars, [&] { DrawCars(car, trum, Cars); });
  FreeAllModels();
}
BENCHMARK(BM_DrawGeneratedCarThroughRecorder)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A tree of 2^8 branches: unrolled at load time when its levels are constants, run level by level
// (a copy of the model per nested call) when its stop depends on the light.
void BM_DrawRecursiveModel(benchmark::State& state) {
  const bool constantStop = state.range(0) != 0;
  TModel* m = CompileDrawText(constantStop ? "end\nend\nshow tree 8\n" : "end\nend\nshow bush 60\n", true);
  TDrawState trum;
  SetCurrentTrum(&trum);
  LightLevel = 1;
  state.SetLabel(constantStop ? "tree, constant stop" : "bush, stop known when drawing");
  Measure(state, 0, [&] { DrawModel(m, false); });  // the levels run are not one model's nodes
  FreeAllModels();
}
BENCHMARK(BM_DrawRecursiveModel)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The optimiser alone on the generated 5,000-line model, compiled beforehand without it.
void BM_OptimiseGeneratedModel(benchmark::State& state) {
  const std::string text = GeneratedModel(350);
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  int64_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TModel* m = CompileDrawText(text, false);
    nodes = m->NodeCount;
    state.ResumeTiming();
    OptimiseModel(m, true);
    benchmark::DoNotOptimize(m->NodeCount);
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
  FreeAllModels();
}
BENCHMARK(BM_OptimiseGeneratedModel)->Unit(benchmark::kMillisecond);

}  // namespace
