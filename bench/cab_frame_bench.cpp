// Frames of the cab view on the sample city and on the full synthetic city with 100 trams: drawn by Mesa off-screen at
// 1024 x 768 (llvmpipe, the software OpenGL of a machine without a graphics card) for three
// visibility distances, the same frames with no OpenGL at all (the CPU of the walk, the culling, the
// snapshots and the head-up display), and frames under the autopilot's x1024 speed-up, where each
// frame also runs one game tick of 1,024 world steps.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cab/display.h"
#include "cab/game.h"
#include "cab/scene.h"
#include "cab/sounds.h"
#include "models/compiler.h"
#include "models/node_procs.h"
#include "platform/gui/gl_calls_opengl.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/text1251.h"
#include "tests/support/offscreen_gl.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

constexpr int Width = 1024, Height = 768;

enum TCityKind { citySynthetic = 0, citySample = 1 };

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The tram type of both cities: the sample tram of the drawing tests (a body of some hundred
// faces), with the driving characteristics a type needs.
std::string TramModelText() {
  std::ifstream f(std::string(KANDOR_DRAW_FIXTURES) + "/city/tram/tram.md", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t end = text.find("\nend\n");
  if (end == std::string::npos) return std::string(kPlainType) + "end\nend\n";
  return text.insert(end + 1, "Capacity 100\nMaxSpeed 60\nPower 180\nCPositions 3 5\n");
}

// Every laid route of the map planned for a round trip of trams at its headway.
void PlanRoundTrips(TMap& map) {
  int32_t total = 0;
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t k = 0; k < RouteSuffixCount; ++k) {
      TRoute& route = map.Routes[d][k];
      if (route.PointCount < 2) continue;
      map.CalcRouteTimes(d, k);
      route.StopCount = map.CountRouteStops(d, k);
      route.TrumsPlanned = std::max(1, route.RoundTrip / (std::max(route.Interval, 1) * 1500));
      total += route.TrumsPlanned;
    }
  TrumTotal = total;
}

bool LoadSyntheticCity(TTrumWorld& w) {
  w.WriteType("T3", kPlainType);
  WriteFile(w.Folder.Path() + "/city/T3/T3.md", TramModelText());
  const testing_support::TCity city = testing_support::MakeSyntheticCity({});
  if (!w.Load(city.Map)) return false;
  PlanRoundTrips(w.M());
  return true;
}

// The sample city that ships in data/, with its own models, loaded as the start window loads it.
bool LoadSampleCity(TTrumWorld& w) {
  ProgramFolder = platform::BackslashPath(KANDOR_DATA_FOLDER);
  w.MapObject = std::make_unique<TMap>();
  Map = w.MapObject.get();
  Map->FileName = ProgramFolder + platform::FromUtf8("\\Город\\город.tr");
  if (!Map->LoadFromFile()) return false;
  MapFolder = platform::FromUtf8("Город");
  Map->LoadModels();
  Map->RemoveMissingObjects();
  if (Map->BuildConnections() != -1) return false;
  Map->CalcSpeedLimits();
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t k = 0; k < RouteSuffixCount; ++k)
      if (Map->Routes[d][k].PointCount >= 2) Map->FindRoutePath(d, k);
  PlanRoundTrips(*Map);
  return true;
}

// One city loaded at a time: the map and the models are the program's globals.
TTrumWorld* City(TCityKind kind) {
  static std::unique_ptr<TTrumWorld> world;
  static int current = -1;
  static bool started = [] {
    ModelsStartUp();
    return true;
  }();
  (void)started;
  if (current != kind) {
    world.reset();
    world = std::make_unique<TTrumWorld>();
    current = kind;
    const bool ok = kind == citySynthetic ? LoadSyntheticCity(*world) : LoadSampleCity(*world);
    if (!ok) world.reset();
  }
  return world.get();
}

// The fleet out on its routes (100 trams on the synthetic city, the planned ones on the sample
// city), the first one the player's, driven by the autopilot.
bool StartGame(TCityKind kind) {
  TTrumWorld* world = City(kind);
  if (!world) return false;
  platform::RandSeed = 12345;
  if (kind == citySynthetic) world->PlanTrums(100);
  CreateAllTrams();
  for (int32_t steps = 0; TrumsOut < TrumCount && steps < 30000; ++steps) WorldStep();
  PlayerTram = TrumList[0];
  PlayerTram->Viewed = 1;
  PlayerTram->OnAutopilot = true;
  PlayerTram->UpdateGeometry();
  GameRunning = ViewingTrums = true;
  MarkRailEnds(*Map);
  return true;
}

void EndGame() {
  GameRunning = ViewingTrums = false;
  PlayerTram = nullptr;
  FreeAllTrams();
}

// The cab view's projection: 90 degrees vertically at 4:3, 0.1 to 2000 m, on the model-view stack.
void SetUpProjection() {
  glViewport(0, 0, Width, Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const double f = 1 / std::tan(M_PI / 4), aspect = 4.0 / 3.0, n = 0.1, z = 2000;
  const float m[16] = {static_cast<float>(f / aspect), 0, 0, 0, 0, static_cast<float>(f), 0, 0, 0, 0,
                       static_cast<float>((z + n) / (n - z)), -1, 0, 0, static_cast<float>(2 * z * n / (n - z)), 0};
  glMultMatrixf(m);
  glLineWidth(static_cast<float>(HudScale(Height)));
  glDepthFunc(GL_LESS);
}

TSceneView SceneFor(int32_t visibility) {
  TSceneView view;
  const TVisibility v = VisibilityFor(visibility);
  view.TrackVisibility = v.Track, view.TreeVisibility = v.Tree, view.ObjectVisibility = v.Object;
  view.FarVisibility = v.Far;
  view.WindowHeight = Height;
  return view;
}

void Frames(benchmark::State& state, platform::TGlCalls& gl, bool speedUp) {
  TCabGame game;
  game.GameSpeed = speedUp ? 1024 : 1;
  TSceneView view = SceneFor(static_cast<int32_t>(state.range(0)));
  TSounds sounds;
  TFrameHooks hooks;
  hooks.DrawSky = DrawSky;
  hooks.DrawScene = DrawScene;
  bool tickThisFrame = false;
  if (speedUp)
    hooks.RunSimulationClock = [&] {
      // The clock allows one tick a frame under the speed-up; here it is always due.
      if (tickThisFrame && PlayerTram) {
        tickThisFrame = false;
        GameTick(game, *PlayerTram, sounds, [] { WorldStep(); });
      }
    };
  platform::SetGl(&gl);
  for (auto _ : state) {
    tickThisFrame = true;
    RenderFrame(game, gl, PlayerTram, view, true, hooks);
    glFinish();
  }
  platform::SetGl(nullptr);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["trums"] = TrumCount;
}

}  // namespace

static void BM_CabFrameMesa(benchmark::State& state) {
  testing_support::TOffscreenGl offscreen(Width, Height);
  if (!offscreen.Ok()) {
    state.SkipWithError("no off-screen context");
    return;
  }
  if (!StartGame(static_cast<TCityKind>(state.range(2)))) {
    state.SkipWithError("the city did not load");
    return;
  }
  SetUpProjection();
  platform::TOpenGlCalls gl;
  Frames(state, gl, state.range(1) != 0);
  EndGame();
}
BENCHMARK(BM_CabFrameMesa)
    ->ArgsProduct({{300, 1000, 2000}, {0}, {citySample, citySynthetic}})
    ->Args({1000, 1, citySample})
    ->Args({1000, 1, citySynthetic})
    ->ArgNames({"visibility", "x1024", "sample"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void BM_CabFrameWithoutGl(benchmark::State& state) {
  if (!StartGame(citySynthetic)) {
    state.SkipWithError("the city did not load");
    return;
  }
  platform::TNoGl gl;  // what a frame costs before any pixel
  Frames(state, gl, false);
  EndGame();
}
BENCHMARK(BM_CabFrameWithoutGl)->Arg(300)->Arg(1000)->Arg(2000)->ArgNames({"visibility"})->Unit(benchmark::kMillisecond);
