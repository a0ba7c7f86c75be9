// Signals, trees, line objects and the sky, recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "cab/scene_internal.h"
#include "tests/scene/scene_test_support.h"

using namespace scene_tests;

namespace {

struct TLamps {
  bool Red = false, Yellow = false, Green = false;
  bool operator==(const TLamps&) const = default;
};

// Lit lamps are the points of a light; their colour names the lamp.
TLamps LitLamps(const std::vector<TPrimitive>& prims) {
  TLamps l;
  for (const auto& p : prims) {
    if (p.Mode != platform::glPoints) continue;
    const auto& c = p.Colour;
    if (c[0] == 1 && c[1] == 0) l.Red = true;
    if (c[0] == 1 && c[1] == 1) l.Yellow = true;
    if (c[0] == 0 && c[1] == 1) l.Green = true;
  }
  return l;
}

}  // namespace

TEST(SceneSignals, TrafficLightFollowsItsPhases) {
  TSceneWorld w;
  // Red 10 s, green 20 s.
  ASSERT_TRUE(w.LoadRails({MakeRail(kindTrafficLight, 1000, 950, 1000, 951, 10, 20)}));
  ASSERT_EQ(w.M().RailCount, 1);
  w.M().LightPhase.assign(w.M().RailCount, 0);
  struct {
    int32_t Count, Tick;
    TLamps Lamps;
  } cases[] = {
      {0, 0, {false, true, false}},  {2, 0, {false, true, false}},  {3, 0, {true, false, false}},
      {9, 0, {true, false, false}},  {10, 0, {true, true, false}},  {12, 0, {true, true, false}},
      {13, 0, {false, false, true}}, {26, 17, {false, false, true}}, {27, 8, {false, false, true}},
      {27, 9, {false, false, false}}, {29, 17, {false, false, false}}, {29, 18, {false, false, true}},
  };
  for (const auto& c : cases) {
    w.M().LightPhase[0] = c.Count;
    TickCount = c.Tick;
    const auto prims = w.Draw();
    EXPECT_EQ(LitLamps(prims), c.Lamps) << c.Count << " at tick " << c.Tick;
    // Every lamp has its short line, lit or dark, and the pole its own.
    size_t lines = 0;
    for (const auto& p : prims) lines += p.Mode == platform::glLines;
    EXPECT_EQ(lines, 4u);
  }
  TickCount = 0;
}

TEST(SceneSignals, SignalPostShowsWhetherItsRailsAreFree) {
  TSceneWorld w;
  ASSERT_TRUE(w.LoadRails({MakeRail(kindTrack, 900, 990, 1100, 990, 100),
                           MakeRail(kindLinkedRail, 1000, 960, 1000, 961)}));
  TRailInfo* post = w.M().RailInfo[1];
  ASSERT_NE(post, nullptr);
  post->Others[0] = 0;
  post->Others[1] = -1;
  auto colours = [&] {
    std::vector<std::array<float, 3>> out;
    for (const auto& p : w.Draw())
      if (p.Mode == platform::glPoints) out.push_back({p.Colour[0], p.Colour[1], p.Colour[2]});
    return out;
  };
  using C = std::vector<std::array<float, 3>>;
  EXPECT_EQ(colours(), (C{{0.3f, 0, 0}, {0, 1, 0}}));  // free: dim red, bright green
  Occupancy[0] = 1;
  EXPECT_EQ(colours(), (C{{1, 0, 0}, {0, 0.3f, 0}}));
  Occupancy[0] = 0;
}

// ---------------------------------------------------------------- trees

namespace {

// The tree triangles of a frame, as sets of vertices, each tree told by its trunk's first corner.
std::set<std::vector<float>> TreeFaces(const std::vector<TPrimitive>& prims) {
  std::set<std::vector<float>> faces;
  for (const auto& p : prims) {
    if (p.Mode != platform::glTriangles) continue;
    for (size_t k = 0; k + 2 < p.Vertices.size(); k += 3) {
      std::vector<float> f;
      for (size_t j = 0; j < 3; ++j) {
        f.push_back(p.Vertices[k + j].X);
        f.push_back(p.Vertices[k + j].Y);
        f.push_back(p.Vertices[k + j].Z);
      }
      faces.insert(f);
    }
  }
  return faces;
}

}  // namespace

TEST(SceneTrees, ATreeLineLooksTheSameFromEitherSide) {
  for (uint8_t kind : {0, 1, 2}) {
    TSceneWorld w;
    TRail line = MakeRail(kindSceneryLine, 900, 900, 1100, 900, kind, 7);
    line.Load = 3;
    ASSERT_TRUE(w.LoadRails({line}));
    platform::RandSeed = 4242;
    w.View.CameraY = 1000;  // south of the line, looking north (map -Y)
    w.View.ViewHeading = 0;
    const auto south = TreeFaces(w.Draw());
    w.View.CameraY = 800;  // north of it, looking south
    w.View.ViewHeading = std::numbers::pi;
    const auto north = TreeFaces(w.Draw());
    EXPECT_EQ(platform::RandSeed, 4242u);
    EXPECT_FALSE(south.empty());
    EXPECT_EQ(south, north) << int(kind);
    // Nearer: some trees are culled at the wedge's sides, and those left are the same trees.
    w.View.CameraX = 1080;
    w.View.CameraY = 930;
    w.View.ViewHeading = 0;
    w.View.TreeVisibility = 60;
    const auto nearFaces = TreeFaces(w.Draw());
    EXPECT_FALSE(nearFaces.empty());
    EXPECT_LT(nearFaces.size(), south.size());
    for (const auto& f : nearFaces) EXPECT_TRUE(south.count(f)) << int(kind);
  }
}

TEST(SceneTrees, FacesTurnOutwardsAndTheBackIsCulled) {
  TSceneWorld w;
  ASSERT_TRUE(w.LoadRails({MakeRail(0, 0, 0, 1, 0)}));
  for (int32_t kind : {0, 1}) {
    platform::TGlRecorder rec;
    scene::TScene s(rec, w.View, w.M());
    scene::AddTree(s, kind, 0.5, 1000, 950);
    EXPECT_EQ(scene::TreeCount(), 1);
    scene::FlushTrees(s);
    using TOp = platform::TGlRecorder::TOp;
    bool culled = false;
    for (const auto& call : rec.Calls)
      if (call.Op == TOp::CullFace) culled = call.Enum == platform::glBack;
    EXPECT_TRUE(culled);
    // Front faces are counter-clockwise: their normal in scene coordinates points away from the
    // tree's axis at (1000, -950).
    int checked = 0;
    for (const auto& p : Primitives(rec)) {
      ASSERT_EQ(p.Mode, platform::glTriangles);
      for (size_t k = 0; k + 2 < p.Vertices.size(); k += 3) {
        const auto& a = p.Vertices[k];
        const auto& b = p.Vertices[k + 1];
        const auto& c = p.Vertices[k + 2];
        const double e1x = b.X - a.X, e1y = b.Y - a.Y, e1z = b.Z - a.Z;
        const double e2x = c.X - a.X, e2y = c.Y - a.Y, e2z = c.Z - a.Z;
        const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z;
        const double ox = (a.X + b.X + c.X) / 3 - 1000, oy = (a.Y + b.Y + c.Y) / 3 + 950;
        EXPECT_GT(nx * ox + ny * oy, 0) << kind;
        ++checked;
      }
    }
    EXPECT_EQ(checked, kind == 0 ? 15 : 6);
  }
}

TEST(SceneTrees, AFullBufferIsDrawnAndNoTreeIsLost) {
  TSceneWorld w;
  // A wood 20 m wide and 1 km long: about 1,300 trees a 1,000 m... more than the buffer holds.
  ASSERT_TRUE(w.LoadRails({MakeRail(kindSceneryLine, 1000, 990, 1000, 10, 2, 5)}));
  const auto prims = w.Draw();
  size_t triangles = 0;
  for (const auto& p : prims)
    if (p.Mode == platform::glTriangles) triangles += p.Vertices.size() / 3;
  EXPECT_GT(triangles, 2048u * 6);
  EXPECT_EQ(scene::TreeCount(), 0);
}

// ---------------------------------------------------------------- line objects

namespace {

// A placed model of length 4 (2 ahead of its origin, 2 behind) that draws one point at its origin.
const char* kPost = "Static\nFLen 2\nBLen 2\nWidth 1\nColor 10 20 30\nend\nend\nc 255 255 255\nv 0 0 0\n";
const char* kDot = "Static\nFLen 0\nBLen 0\nWidth 1\nend\nend\nc 255 255 255\nv 0 0 0\n";

struct TObjectDraw {
  size_t Copies = 0;
  std::vector<float> Scale;   // the Scale call
  std::vector<float> Steps;   // x of each Translate after the first
};

TObjectDraw ObjectDraw(const platform::TGlRecorder& rec) {
  using TOp = platform::TGlRecorder::TOp;
  TObjectDraw d;
  bool scaled = false;
  for (const auto& call : rec.Calls) {
    if (call.Op == TOp::Scale) {
      d.Scale = {call.Args[0], call.Args[1], call.Args[2]};
      scaled = true;
    }
    if (call.Op == TOp::Begin && call.Enum == platform::glPoints && scaled) ++d.Copies;
    if (call.Op == TOp::Translate && scaled) d.Steps.push_back(call.Args[0]);
  }
  return d;
}

}  // namespace

TEST(SceneObjects, CopiesAlongTheRailStretchedToFit) {
  struct {
    const char* Model;
    int32_t Length;
    size_t Copies;
    float Scale, Step;
  } cases[] = {
      {kPost, 10, 2, 1.25f, -4},  // two copies of 4 m stretched to 5 m
      {kPost, 3, 1, 0.75f, -4},   // shorter than the model: one copy, squeezed
      {kPost, 12, 3, 1, -4},
      {kDot, 10, 1, 1, 0},        // a model of no length: one copy as it is
  };
  for (const auto& c : cases) {
    TSceneWorld w;
    w.WriteModel("city/obj/post.md", c.Model);
    ASSERT_TRUE(w.LoadRails({MakeRail(kindObject, 1000, 950, 1000 + c.Length, 950, 0, 1, 0)}, {{0, "post"}}));
    ASSERT_NE(w.M().TypeModels[0], nullptr) << ModelErrors;
    platform::RandSeed = 99;
    w.Draw();
    EXPECT_EQ(platform::RandSeed, 99u);
    const TObjectDraw d = ObjectDraw(w.Last);
    EXPECT_EQ(d.Copies, c.Copies) << c.Length;
    ASSERT_EQ(d.Scale.size(), 3u);
    EXPECT_FLOAT_EQ(d.Scale[0], c.Scale) << c.Length;
    EXPECT_FLOAT_EQ(d.Scale[1], 1);
    ASSERT_FALSE(d.Steps.empty());
    EXPECT_FLOAT_EQ(d.Steps.back(), c.Step);
  }
}

TEST(SceneObjects, HeadAndTailCopiesAndTheModelsColour) {
  TSceneWorld w;
  w.WriteModel("city/obj/post.md", kPost);
  ASSERT_TRUE(w.LoadRails({MakeRail(kindObject, 1000, 950, 1012, 950, 0, 1, 0)}, {{0, "post"}}));
  // A recorder that notes the environment tram's flags as each copy begins.
  struct TFlagRecorder : platform::TGlRecorder {
    TTrum* Env = nullptr;
    std::vector<std::array<int, 4>> Flags;
    std::vector<int32_t> Colours;
    void Begin(platform::TGlEnum mode) override {
      TGlRecorder::Begin(mode);
      Flags.push_back({Env->Draw.HeadCar, Env->Draw.MiddleCar, Env->Draw.TailCar, Env->Draw.CameraCar});
      Colours.push_back(Env->Draw.PackedColour);
    }
  } rec;
  rec.Env = &w.Environment;
  DrawScene(rec, w.View);
  using F = std::vector<std::array<int, 4>>;
  EXPECT_EQ(rec.Flags, (F{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}));
  for (int32_t c : rec.Colours) EXPECT_EQ(c, 10 | 20 << 8 | 30 << 16);
}

TEST(SceneObjects, SortingNearestFirstLeavesTheGenerator) {
  TSceneWorld w;
  w.WriteModel("city/obj/post.md", kPost);
  std::vector<TRail> rails;
  for (int32_t k = 0; k < 6; ++k) rails.push_back(MakeRail(kindObject, 990, 900 + 15 * k, 994, 900 + 15 * k, 0, 1, 0));
  ASSERT_TRUE(w.LoadRails(rails, {{0, "post"}}));
  platform::RandSeed = 31337;
  w.Draw();
  EXPECT_EQ(platform::RandSeed, 31337u);
  // Drawn nearest first: the rail at 975 first, the one at 900 last.
  std::vector<float> order;
  using TOp = platform::TGlRecorder::TOp;
  for (size_t i = 0; i + 1 < w.Last.Calls.size(); ++i)
    if (w.Last.Calls[i].Op == TOp::Push && w.Last.Calls[i + 1].Op == TOp::Translate)
      order.push_back(-w.Last.Calls[i + 1].Args[1]);
  EXPECT_EQ(order, (std::vector<float>{975, 960, 945, 930, 915, 900}));
}

// ---------------------------------------------------------------- the sky

namespace {

struct TSkyCounts {
  size_t Stars = 0, Discs = 0;
  float DiscZ[2] = {0, 0};
};

TSkyCounts Sky(double dayAngle, double dayLight) {
  TSceneView view;
  view.DayLight = dayLight;
  DayAngle = dayAngle;
  platform::TGlRecorder rec;
  const uint32_t seed = platform::RandSeed = 5;
  DrawSky(rec, view);
  EXPECT_EQ(platform::RandSeed, seed);
  TSkyCounts c;
  for (const auto& p : Primitives(rec)) {
    if (p.Mode == platform::glPoints) c.Stars += p.Vertices.size();
    if (p.Mode == platform::glPolygon) {
      EXPECT_EQ(p.Vertices.size(), 32u);
      if (c.Discs < 2) c.DiscZ[c.Discs] = (p.Vertices[8].Z + p.Vertices[24].Z) / 2;
      ++c.Discs;
    }
  }
  DayAngle = 0;
  return c;
}

}  // namespace

TEST(SceneSky, StarsByNightAndTheMoonWhenItIsUp) {
  const double pi = std::numbers::pi;
  const TSkyCounts noon = Sky(pi, 1);
  EXPECT_EQ(noon.Stars, 0u);
  EXPECT_EQ(noon.Discs, 1u);                 // the sun, high: 2 + 4.5
  EXPECT_NEAR(noon.DiscZ[0], 6.5, 1e-3);
  const TSkyCounts midnight = Sky(0, 0);
  EXPECT_GT(midnight.Stars, 1000u);
  EXPECT_EQ(midnight.Discs, 2u);             // the sun below, the moon up
  EXPECT_NEAR(midnight.DiscZ[0], -2.5, 1e-3);
  EXPECT_NEAR(midnight.DiscZ[1], 5.5, 1e-3);
  const TSkyCounts evening = Sky(1.6 * pi, 0);
  EXPECT_EQ(evening.Discs, 2u);              // cos a > 0
  const TSkyCounts afternoon = Sky(0.7 * pi, 0.9);
  EXPECT_EQ(afternoon.Discs, 1u);            // no moon while cos a <= 0
  EXPECT_EQ(afternoon.Stars, 0u);
}

TEST(SceneSky, SunsetReddensTheHorizonTowardsTheSun) {
  // At about half past seven in the evening the glow stands near ring step -18.
  const double a = (8 + 18) * std::numbers::pi / 16;
  TSceneView view;
  view.DayLight = 0.5;
  DayAngle = a;
  platform::TGlRecorder rec;
  DrawSky(rec, view);
  DayAngle = 0;
  const auto prims = Primitives(rec);
  ASSERT_FALSE(prims.empty());
  const auto& dome = prims[0];
  float reddest = 0, palest = 1;
  for (const auto& c : dome.Colours) {
    reddest = std::max(reddest, c[0]);
    palest = std::min(palest, c[0]);
  }
  EXPECT_GT(reddest, palest + 0.1f);
  EXPECT_NEAR(palest, 0.1, 1e-3);  // away from the sun: L * 0.2
}

TEST(SceneObjects, ScenerySeesTheEnvironmentTramsRouteAndLamps) {
  // A model that draws a line to ("digit1", "digit2"), then a quad in each lamp code: brake lights,
  // left and right indicators.
  TSceneWorld w;
  InitEnvironmentTram(w.Environment);
  w.WriteModel("city/obj/sign.md",
               "Static\nFLen 0\nBLen 0\nWidth 1\nend\nend\nc 255 255 255\nl 0 0 0  digit1 digit2 0\n"
               "c -4\nq 0 0 0  1 0 0  1 0 1  0 0 1\nc -5\nq 0 0 0  1 0 0  1 0 1  0 0 1\n"
               "c -6\nq 0 0 0  1 0 0  1 0 1  0 0 1\n");
  ASSERT_TRUE(w.LoadRails({MakeRail(kindObject, 1000, 950, 1001, 950, 0, 1, 0)}, {{0, "sign"}}));
  ASSERT_NE(w.M().TypeModels[0], nullptr) << ModelErrors;
  const std::vector<TPrimitive> prims = w.Draw();
  std::vector<const TPrimitive*> line, quads;
  for (const auto& p : prims) {
    if (p.Mode == platform::glLines) line.push_back(&p);
    if (p.Mode == platform::glQuads) quads.push_back(&p);
  }
  ASSERT_EQ(line.size(), 1u);
  ASSERT_EQ(line[0]->Vertices.size(), 2u);
  EXPECT_FLOAT_EQ(line[0]->Vertices[1].X, 4);  // "digit1": route digit 3 + 1
  EXPECT_FLOAT_EQ(line[0]->Vertices[1].Z, 4);  // "digit2": suffix 5 - 1 (the language's y is GL's z)
  ASSERT_EQ(quads.size(), 3u);
  const std::array<float, 3> lit[] = {{1, 0, 0}, {1, 0.5f, 0}, {1, 0.5f, 0}};
  for (size_t k = 0; k < 3; ++k)
    EXPECT_EQ((std::array<float, 3>{quads[k]->Colour[0], quads[k]->Colour[1], quads[k]->Colour[2]}), lit[k]) << k;
}
