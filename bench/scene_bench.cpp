// The cab view's 3-D scene on the full synthetic city and on the sample city, each with 100 trams,
// at visibility 300, 1000 and 2000 m: the walk's CPU time with every GL call counted and dropped, and whole frames (sky, scene,
// trams) rendered by Mesa off-screen at 1024 x 768.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>

#include "cab/scene.h"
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

// A car of boxes with bogies and bellows, so that trams cost what a real type costs.
const char* kCar =
    "Width 2.5\nArrangement W\nFLen 7\nBLen 7\nCapacity 100\nDoorWidth 4\nMaxSpeed 60\nPower 180\n"
    "CPositions 3 5\nColor 200 40 30\nCModel bellows\nAModel bellows\nBogieName bogie\nend\n"
    "fl 6.9 1.25 0.5\nfr 6.9 -1.25 0.5\nbl -6.9 1.25 0.5\nbr -6.9 -1.25 0.5\nup 0 0 2.8\n"
    "fl1 + fl up\nfr1 + fr up\nbl1 + bl up\nbr1 + br up\nend\n"
    "back\nmc 200 40 30\nc -1\nq bl bl1 fl1 fl\nq fr fr1 br1 br\nq fl fl1 fr1 fr\nq br br1 bl1 bl\n"
    "c 220 220 220\nq bl1 br1 fr1 fl1\n";
// The bellows part declares eight points, all at 0 0 0, and draws four dark quads over them.
const char* kBellows =
    "Part\nend\n:p0 0 0 0\n:p1 0 0 0\n:p2 0 0 0\n:p3 0 0 0\n:p4 0 0 0\n:p5 0 0 0\n:p6 0 0 0\n:p7 0 0 0\nend\n"
    "c 40 40 40\nq p0 p2 p6 p4\nq p1 p3 p7 p5\nq p0 p4 p6 p2\nq p1 p5 p7 p3\n";
// The bogie is a single flat quad, 3 by 2, at height 0.3.
const char* kBogie = "Part\nend\nend\nc 30 30 30\nq -1.5 -1 0.3  1.5 -1 0.3  1.5 1 0.3  -1.5 1 0.3\n";
const char* kPole = "Static\nFLen 15\nBLen 15\nWidth 1\nColor 90 90 90\nend\nend\nmc 90 90 90\nc -1\nl 0 0 0  0 0 8\n";

// One city's whole state: its world with the map, the tram handed to the view as EnvironmentTram,
// the eye and visibilities in View, and how many rails were added beside the track.
struct TSceneCity {
  TTrumWorld World;
  TTrum Environment;
  TSceneView View;
  size_t ExtraRails = 0;
};

// Creates the parent folders first, then writes the text in binary mode so that no line endings
// are translated.
void Write(const std::string& path, const char* text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The synthetic city grown by ground areas, signal posts and placed poles beside its track.
TSceneCity* City() {
  // Built on the first call only. If the map file fails to load, the lambda returns nullptr, and
  // every later call gets the same null pointer.
  static std::unique_ptr<TSceneCity> city = []() -> std::unique_ptr<TSceneCity> {
    ModelsStartUp();
    auto c = std::make_unique<TSceneCity>();
    TTrumWorld& w = c->World;
    const std::string folder = w.Folder.Path() + "/city";
    // The files go under the world's folder in city, the folder MapFolder names below: the T3 type
    // with its car, an empty -T3 part, bellows and bogie, and the pole under objects.
    Write(folder + "/T3/T3.md", kCar);
    Write(folder + "/T3/-T3.md", "Part\nend\nend\n");
    Write(folder + "/T3/bellows.md", kBellows);
    Write(folder + "/T3/bogie.md", kBogie);
    Write(folder + "/objects/pole.md", kPole);
    constexpr int32_t extra = 6000;
    // MaxRails - extra leaves room for the 6,000 rails added below, and one route is asked for per
    // digit and suffix pair.
    testing_support::TCity synthetic = testing_support::MakeSyntheticCity({MaxRails - extra, RouteDigitCount * RouteSuffixCount, 1});
    auto& rails = synthetic.Map.Rails;
    synthetic.Map.Types.push_back({1, "pole"});
    const size_t base = rails.size();
    // Every 97th rail is tried, and only track rails at least 40 long are used. Each use adds four
    // rails, and the loop stops before added would pass 6,000, so at most 1,500 rails gain them.
    for (size_t i = 0, added = 0; i < base && added + 4 <= extra; i += 97) {
      const TRail r = rails[i];
      if (r.Kind() != kindTrack) continue;
      const int32_t dx = r.X2 - r.X1, dy = r.Y2 - r.Y1;
      const double len = std::hypot(dx, dy);
      if (len < 40) continue;
      // (sx, sy) is the rail's direction turned a quarter to the left and scaled to 6. For (0, 0)
      // to (100, 0), sx = 0 and sy = 6, so the lawn lies at +6, the pole line at +18, the object
      // at -6 and the one-unit linked rail at -3.
      const int32_t sx = static_cast<int32_t>(std::lround(-dy / len * 6)), sy = static_cast<int32_t>(std::lround(dx / len * 6));
      // A lawn beside the track, a pole line along it, and a signal post at its start.
      rails.push_back(testing_support::MakeRail(0, r.X1 + sx, r.Y1 + sy, r.X2 + sx, r.Y2 + sy, 60, 140, 0));
      rails.back().Load = 40;
      rails.push_back(testing_support::MakeRail(10, r.X1 + 3 * sx, r.Y1 + 3 * sy, r.X2 + 3 * sx, r.Y2 + 3 * sy));
      rails.push_back(testing_support::MakeRail(kindObject, r.X1 - sx, r.Y1 - sy, r.X2 - sx, r.Y2 - sy, 0, 0, 1));
      rails.push_back(testing_support::MakeRail(kindLinkedRail, r.X1 - sx / 2, r.Y1 - sy / 2, r.X1 - sx / 2 + 1, r.Y1 - sy / 2));
      added += 4;
      // ExtraRails is updated inside the loop, so it holds the count even when the loop ends
      // because it has run out of rails.
      c->ExtraRails = added;
    }
    // The world owns the map, and the global Map points at it as well from before the load.
    TMap* map = new TMap();
    w.MapObject.reset(map);
    Map = map;
    // The grown description is written as a KD4 file and read back, so the map comes in through
    // LoadFromFile.
    map->FileName = testing_support::WriteMapFile(folder + "/map.tr", synthetic.Map, testing_support::TMapForm::KD4);
    if (!map->LoadFromFile()) return nullptr;
    MapFolder = "city";
    // Models are loaded and missing objects removed before the connection table and speed limits
    // are built; routes are laid only after both.
    map->LoadModels();
    map->RemoveMissingObjects();
    map->BuildConnections();
    map->CalcSpeedLimits();
    // Only routes that exist in the description and have at least two waypoints are laid, timed
    // and given their stop count.
    for (const auto& r : synthetic.Map.Routes) {
      if (map->Routes[r.Digit][r.Suffix].PointCount < 2) continue;
      map->FindRoutePath(r.Digit, r.Suffix);
      map->CalcRouteTimes(r.Digit, r.Suffix);
      TRoute& route = map->Routes[r.Digit][r.Suffix];
      route.StopCount = map->CountRouteStops(r.Digit, r.Suffix);
    }
    MarkRailEnds(*map);
    // A fixed seed plans the same 100 trams on every run. WorldStep then runs until every planned
    // tram is out or 30,000 steps have passed.
    platform::RandSeed = 12345;
    w.PlanTrums(100);
    CreateAllTrams();
    for (int32_t steps = 0; TrumsOut < TrumCount && steps < 30000; ++steps) WorldStep();
    // Each tram's geometry is brought up to date and copied into its frame copies, with
    // FrameVisible taken from Active, so the scene draws the trams where they stand now.
    for (int32_t i = 0; i < TrumCount; ++i) {
      TTrum& t = *TrumList[i];
      t.UpdateGeometry();
      t.FrameVisible = t.Active;
      t.FrameBodyFrames = t.BodyFrames;
      t.FrameBogieFrames = t.BogieFrames;
    }
    // The first tram is only the fallback. The loop below replaces it with the active tram whose
    // first body frame lies nearest the middle (WorldSize / 2, WorldSize / 2), and moves the
    // camera there.
    PlayerTram = TrumCount > 0 ? TrumList[0] : nullptr;
    // The eye in the cab of the tram nearest the city's middle, looking across the city.
    TSceneView& v = c->View;
    double best = 1e300;
    for (int32_t i = 0; i < TrumCount; ++i) {
      const TFrame& f = TrumList[i]->BodyFrames[0];
      const double d = std::hypot(f.Origin.X - WorldSize / 2, f.Origin.Y - WorldSize / 2);
      if (!TrumList[i]->Active || d >= best) continue;
      best = d;
      PlayerTram = TrumList[i];
      v.CameraX = f.Origin.X;
      v.CameraY = f.Origin.Y;
    }
    // The heading points the eye at the middle. With the camera at the middle's X and 100 past its
    // Y, atan2(0, 100) = 0; 100 short of its X at its Y, atan2(100, 0) = pi / 2. With no active
    // tram, best stays 1e300, so the extra quarter of pi is added too.
    v.ViewHeading = std::atan2(WorldSize / 2 - v.CameraX, -(WorldSize / 2 - v.CameraY));
    if (best > 1000) v.ViewHeading += std::numbers::pi / 4;
    v.CameraZ = 2.5;
    v.EnvironmentTram = &c->Environment;
    v.DayLight = 1;
    v.LightFactor = 1;
    // These globals are set only here. SampleCity calls City() first, so it draws with the same
    // day angle, light level and face culling.
    DayAngle = std::numbers::pi * 0.8;
    LightLevel = 1;
    CullFaces = true;
    return c;
  }();
  return city.get();
}

// The sample city of data/ with 100 trams on its routes, the eye in the first one's cab.
TSceneCity* SampleCity() {
  static std::unique_ptr<TSceneCity> city = []() -> std::unique_ptr<TSceneCity> {
    // This also builds the whole synthetic city on the first call, so the sample city is never
    // made before it.
    City();  // the language's tables
    auto c = std::make_unique<TSceneCity>();
    TTrumWorld& w = c->World;
    ProgramFolder = platform::BackslashPath(KANDOR_DATA_FOLDER);
    TMap* map = new TMap();
    w.MapObject.reset(map);
    Map = map;
    map->FileName = ProgramFolder + platform::FromUtf8("\\Город\\город.tr");
    if (!map->LoadFromFile()) return nullptr;
    MapFolder = platform::FromUtf8("Город");
    map->LoadModels();
    map->RemoveMissingObjects();
    // Unlike City(), this refuses a map whose connection table does not return -1.
    if (map->BuildConnections() != -1) return nullptr;
    map->CalcSpeedLimits();
    for (int d = 0; d < RouteDigitCount; ++d)
      for (int s = 0; s < RouteSuffixCount; ++s) {
        if (map->Routes[d][s].PointCount < 2) continue;
        map->FindRoutePath(d, s);
        map->CalcRouteTimes(d, s);
        map->Routes[d][s].StopCount = map->CountRouteStops(d, s);
      }
    MarkRailEnds(*map);
    platform::RandSeed = 12345;
    w.PlanTrums(100);
    CreateAllTrams();
    // The sample city allows 60,000 steps, twice the synthetic city's limit, for its trams to get
    // out.
    for (int32_t steps = 0; TrumsOut < TrumCount && steps < 60000; ++steps) WorldStep();
    for (int32_t i = 0; i < TrumCount; ++i) {
      TTrum& t = *TrumList[i];
      t.UpdateGeometry();
      t.FrameVisible = t.Active;
      t.FrameBodyFrames = t.BodyFrames;
      t.FrameBogieFrames = t.BogieFrames;
    }
    PlayerTram = TrumCount > 0 ? TrumList[0] : nullptr;
    TSceneView& v = c->View;
    // With no tram, the camera position and heading are left unset here.
    if (PlayerTram) {
      const TFrame& f = PlayerTram->BodyFrames[0];
      v.CameraX = f.Origin.X;
      v.CameraY = f.Origin.Y;
      v.ViewHeading = std::atan2(-f.DirX, f.DirY);  // ahead: against the frame's direction
    }
    v.CameraZ = 2.5;
    v.EnvironmentTram = &c->Environment;
    v.DayLight = 1;
    v.LightFactor = 1;
    return c;
  }();
  return city.get();
}

// Any value but 0 picks the sample city. Only the global Map is switched: the fleet, PlayerTram
// and the light globals stay as the last built city left them.
TSceneCity* Scene(int64_t which) {
  TSceneCity* c = which == 0 ? City() : SampleCity();
  if (!c) return nullptr;
  Map = c->World.MapObject.get();
  return c;
}

// All three near distances take d and the far one four times d, so visibility 300 gives 1,200.
void SetVisibility(TSceneView& v, double d) {
  v.TrackVisibility = v.TreeVisibility = v.ObjectVisibility = d;
  v.FarVisibility = 4 * d;
}

// Counts the calls and drops them: what the walk costs without a renderer.
class TCountingGl : public platform::TGlCalls {
 public:
  // Both counts add up over every iteration, and the benchmark divides them by the iteration count
  // afterwards. Vertex3fv, Vertex3f and Vertex2f each count as one vertex.
  int64_t Calls = 0, Vertices = 0;
  void Begin(platform::TGlEnum) override { ++Calls; }
  void End() override { ++Calls; }
  void Vertex3fv(const float*) override { ++Calls, ++Vertices; }
  void Color3f(float, float, float) override { ++Calls; }
  void Enable(platform::TGlEnum) override { ++Calls; }
  void Disable(platform::TGlEnum) override { ++Calls; }
  void CullFace(platform::TGlEnum) override { ++Calls; }
  void LineWidth(float) override { ++Calls; }
  void PushMatrix() override { ++Calls; }
  void PopMatrix() override { ++Calls; }
  void Translatef(float, float, float) override { ++Calls; }
  void Scalef(float, float, float) override { ++Calls; }
  void Rotatef(float, float, float, float) override { ++Calls; }
  void MultMatrixf(const float*) override { ++Calls; }
  void Vertex3f(float, float, float) override { ++Calls, ++Vertices; }
  void Vertex2f(float, float) override { ++Calls, ++Vertices; }
  void Color4f(float, float, float, float) override { ++Calls; }
  void Clear(platform::TGlEnum) override { ++Calls; }
  void ClearColor(float, float, float, float) override { ++Calls; }
  void DepthFunc(platform::TGlEnum) override { ++Calls; }
  void DepthMask(bool) override { ++Calls; }
  void BlendFunc(platform::TGlEnum, platform::TGlEnum) override { ++Calls; }
  void PointSize(float) override { ++Calls; }
  void ShadeModel(platform::TGlEnum) override { ++Calls; }
  void LoadIdentity() override { ++Calls; }
  void Viewport(int, int, int, int) override { ++Calls; }
};

}  // namespace

// range(1) chooses the city and range(0) the visibility. The walk is timed through a GL that only
// counts, with no matrix set up.
static void BM_SceneWalk(benchmark::State& state) {
  TSceneCity* city = Scene(state.range(1));
  if (!city || !PlayerTram) {
    state.SkipWithError("the city did not load");
    return;
  }
  SetVisibility(city->View, static_cast<double>(state.range(0)));
  TCountingGl gl;
  for (auto _ : state) DrawScene(gl, city->View);
  const double frames = static_cast<double>(state.iterations());
  state.counters["GL calls/frame"] = static_cast<double>(gl.Calls) / frames;
  state.counters["vertices/frame"] = static_cast<double>(gl.Vertices) / frames;
  state.counters["rails"] = Map->RailCount;
  state.counters["trams"] = TrumCount;
}


// Times whole frames on an off-screen 1024 x 768 context. TOpenGlCalls is installed as the global
// GL for the loop and removed afterwards.
static void BM_SceneFrameMesa(benchmark::State& state) {
  TSceneCity* city = Scene(state.range(1));
  if (!city || !PlayerTram) {
    state.SkipWithError("the city did not load");
    return;
  }
  testing_support::TOffscreenGl screen(1024, 768);
  if (!screen.Ok()) {
    state.SkipWithError("no off-screen context");
    return;
  }
  SetVisibility(city->View, static_cast<double>(state.range(0)));
  city->View.WindowHeight = 768;
  platform::TOpenGlCalls gl;
  platform::SetGl(&gl);
  const TSceneView& v = city->View;
  // The viewport and depth function are set once, before timing; the loop sets the rest each
  // frame.
  glViewport(0, 0, 1024, 768);
  glDepthFunc(GL_LESS);
  for (auto _ : state) {
    // The sky is drawn with depth testing off, after the rotations but before the translation, so
    // it turns with the heading but does not move with the eye.
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The 4 / 3 width at near distance 0.1 matches 1024 / 768, and the far plane lies at 2,000.
    glFrustum(-0.1 * 4 / 3, 0.1 * 4 / 3, -0.1, 0.1, 0.1, 2000);
    glRotatef(-90, 1, 0, 0);
    glRotatef(static_cast<float>(v.ViewHeading * 180 / std::numbers::pi), 0, 0, 1);
    DrawSky(gl, v);
    glTranslatef(static_cast<float>(-v.CameraX), static_cast<float>(v.CameraY), static_cast<float>(-v.CameraZ));
    DrawScene(gl, v);
    // glFinish waits for Mesa to finish the frame, so with UseRealTime each iteration's wall time
    // covers the rendering.
    glFinish();
  }
  platform::SetGl(nullptr);
  // As a rate, the counter reports frames divided by elapsed time.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The synthetic city first, then the sample city: the two share the one fleet, and loading the
// second frees the first's models.
BENCHMARK(BM_SceneWalk)->ArgsProduct({{300, 1000, 2000}, {0}})->ArgNames({"visibility", "sample"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrameMesa)
    ->ArgsProduct({{300, 1000, 2000}, {0}})
    ->ArgNames({"visibility", "sample"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SceneWalk)->ArgsProduct({{300, 1000, 2000}, {1}})->ArgNames({"visibility", "sample"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneFrameMesa)
    ->ArgsProduct({{300, 1000, 2000}, {1}})
    ->ArgNames({"visibility", "sample"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
