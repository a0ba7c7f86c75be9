// The walk recorded: which rails are drawn from where, how each kind looks, the track's pieces and
// jitter, the switch and speed-sign models, and the generator left as the walk found it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "cab/scene_internal.h"
#include "tests/scene/scene_test_support.h"

using namespace scene_tests;

namespace {

bool Near(float a, double b) { return std::fabs(a - b) < 1e-3; }

// Primitives of one mode whose vertices all lie at the given scene height.
size_t CountAt(const std::vector<TPrimitive>& prims, platform::TGlEnum mode, double z) {
  size_t n = 0;
  for (const auto& p : prims) {
    if (p.Mode != mode || p.Vertices.empty()) continue;
    bool all = true;
    for (const auto& v : p.Vertices) all = all && Near(v.Z, z);
    n += all;
  }
  return n;
}

}  // namespace

TEST(SceneAngles, VectorAngleByOctant) {
  const double pi = std::numbers::pi;
  struct {
    double X, Y, Angle;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, -3 * pi / 2}, {-1, 0, -pi}, {0, -1, -pi / 2}, {1, 1, -7 * pi / 4}};
  for (const auto& c : cases) {
    const double a = scene::VectorAngle(c.X, c.Y);
    EXPECT_NEAR(a, c.Angle, 1e-12) << c.X << " " << c.Y;
    if (c.X != 0 || c.Y != 0) {
      EXPECT_NEAR(std::cos(a), c.X / std::hypot(c.X, c.Y), 1e-12);
      EXPECT_NEAR(std::sin(a), c.Y / std::hypot(c.X, c.Y), 1e-12);
    }
  }
}

TEST(SceneWalk, CullsByTheWedgeAndTheSquare) {
  TSceneWorld w;
  // Lines on the ground (kind 0); the eye at (1000, 1000) looks along the map's -Y.
  std::vector<TRail> rails = {
      MakeRail(0, 990, 950, 1010, 950),     // 0: ahead
      MakeRail(0, 990, 1050, 1010, 1050),   // 1: behind
      MakeRail(0, 1101, 900, 1101, 1100),   // 2: 101 m east, crossing in front of the eye
      MakeRail(0, 990, 850, 1010, 850),     // 3: ahead, beyond the distance
      MakeRail(0, 1090, 990, 1091, 990),    // 4: far to the side, outside the wedge
      MakeRail(0, 1030, 960, 1031, 960),    // 5: ahead and right, inside the wedge
  };
  ASSERT_TRUE(w.LoadRails(rails));
  w.View.TrackVisibility = 100;
  const auto prims = w.Draw();
  std::set<float> drawnY;
  for (const auto& p : prims)
    if (p.Mode == platform::glLines) drawnY.insert(-p.Vertices[0].Y);
  EXPECT_EQ(drawnY, (std::set<float>{950, 960})) << w.Last.Text();

  // Turned round, the eye sees the line behind it.
  w.View.ViewHeading = std::numbers::pi;
  drawnY.clear();
  for (const auto& p : w.Draw())
    if (p.Mode == platform::glLines) drawnY.insert(-p.Vertices[0].Y);
  EXPECT_EQ(drawnY, (std::set<float>{1050}));
}

TEST(SceneWalk, GroundAreaWallsAndLines) {
  TSceneWorld w;
  std::vector<TRail> rails = {
      MakeRail(0, 900, 900, 1100, 900, 0, 255),   // 0, 1: a ground pair, green
      MakeRail(10, 900, 800, 1100, 800),
      MakeRail(1, 990, 950, 1010, 950, 255),       // 2: low wall across the view, red
      MakeRail(2, 1020, 940, 1020, 920, 255),      // 3: tall wall along the view
      MakeRail(2, 980, 940, 980, 930, 255),        // 4: tall wall, very tall
      MakeRail(1, 1005, 930, 1005, 930, 255),      // 5: a wall of no length
  };
  rails[4].KindFlags |= railAdvance;
  ASSERT_TRUE(w.LoadRails(rails));
  w.View.LightFactor = 1;
  const auto prims = w.Draw();
  // The ground first, flat, before the depth test comes on.
  ASSERT_FALSE(prims.empty());
  EXPECT_EQ(prims[0].Mode, platform::glQuads);
  EXPECT_EQ(CountAt(prims, platform::glQuads, 0), 1u);
  EXPECT_NEAR(prims[0].Colour[1], 1, 1e-6);
  EXPECT_EQ(w.Last.Calls[0].Op, platform::TGlRecorder::TOp::Color);
  // The first rail of the pair draws no line of its own.
  for (const auto& p : prims)
    if (p.Mode == platform::glLines) {
      EXPECT_FALSE(Near(p.Vertices[0].Y, -900));
    }
  float tops[3] = {0, 0, 0};
  float reds[3] = {0, 0, 0};
  int walls = 0;
  for (const auto& p : prims) {
    if (p.Mode != platform::glQuads || Near(p.Vertices[0].Z, 0) == false || p.Vertices.size() != 4) continue;
    if (Near(p.Vertices[2].Z, 0)) continue;  // the ground
    tops[walls] = p.Vertices[2].Z;
    reds[walls] = p.Colour[0];
    ++walls;
    if (walls == 3) break;
  }
  ASSERT_EQ(walls, 3);
  EXPECT_FLOAT_EQ(tops[0], 5);
  EXPECT_FLOAT_EQ(tops[1], 20);
  EXPECT_FLOAT_EQ(tops[2], 50);
  EXPECT_NEAR(reds[0], 1, 1e-6);    // across the line of sight
  EXPECT_NEAR(reds[1], 0.7, 1e-6);  // along it
  bool zeroWall = false;
  for (const auto& p : prims)
    if (p.Mode == platform::glLines && p.Vertices.size() == 2 && Near(p.Vertices[0].X, 1005) &&
        Near(p.Vertices[1].Z, 5))
      zeroWall = true;
  EXPECT_TRUE(zeroWall);
}

TEST(SceneWalk, FenceCapsWhereNoWallMeetsIt) {
  TSceneWorld w;
  std::vector<TRail> rails = {
      MakeRail(1, 980, 950, 990, 950),    // a wall ending where the first fence starts
      MakeRail(3, 990, 950, 1010, 950),   // touches the wall at its start
      MakeRail(3, 990, 940, 1010, 940),   // free
      MakeRail(2, 1010, 930, 1020, 930),  // a tall wall at the third fence's end
      MakeRail(3, 990, 930, 1010, 930),
  };
  ASSERT_TRUE(w.LoadRails(rails));
  MarkRailEnds(w.M());
  EXPECT_EQ(w.M().Rails[1].KindFlags & (railCapStart | railCapEnd), railCapEnd);
  EXPECT_EQ(w.M().Rails[2].KindFlags & (railCapStart | railCapEnd), railCapStart | railCapEnd);
  EXPECT_EQ(w.M().Rails[4].KindFlags & (railCapStart | railCapEnd), railCapStart);
  std::vector<size_t> strips;
  for (const auto& p : w.Draw())
    if (p.Mode == platform::glLineStrip) strips.push_back(p.Vertices.size());
  EXPECT_EQ(strips, (std::vector<size_t>{3, 4, 3}));
}

// ---------------------------------------------------------------- track

namespace {

// A straight track rail ahead of the eye, with its connection table.
std::vector<TRail> StraightTrack(int32_t y = 950, uint8_t quality = 100) {
  return {MakeRail(kindTrack, 900, y, 1100, y, quality)};
}

}  // namespace

TEST(SceneTrack, NearTrackIsCutAndJitteredTheSameInEveryFrame) {
  TSceneWorld w;
  ASSERT_TRUE(w.LoadRails(StraightTrack(990, 100)));
  platform::RandSeed = 777;
  const auto first = w.Draw();
  EXPECT_EQ(platform::RandSeed, 777u);
  platform::RandSeed = 12;
  const auto second = w.Draw();
  EXPECT_EQ(platform::RandSeed, 12u);
  EXPECT_EQ(w.Last.Calls, [&] {
    platform::TGlRecorder again;
    DrawScene(again, w.View);
    return again.Calls;
  }());
  ASSERT_EQ(VertexCount(first), VertexCount(second));
  EXPECT_GT(VertexCount(first), 3u * 2 * 150);  // a metre a piece
  // Rails are jittered sideways, the wire staggers: not all rail vertices lie on the rail's line.
  std::set<float> railY;
  for (const auto& p : first)
    for (const auto& v : p.Vertices)
      if (v.Z < 1) railY.insert(v.Y);
  EXPECT_GT(railY.size(), 10u);
}

TEST(SceneTrack, FarTrackIsThreeLines) {
  TSceneWorld w;
  ASSERT_TRUE(w.LoadRails(StraightTrack(500)));
  for (double y : {1000.0, 300.0}) {  // the eye on either side of the rail, far from it
    w.View.CameraY = y;
    w.View.ViewHeading = y > 500 ? 0 : std::numbers::pi;
    const auto prims = w.Draw();
    EXPECT_EQ(VertexCount(prims), 6u) << y;
  }
}

TEST(SceneTrack, ALongRailNearTheEyeEmitsOnlyThePiecesInTheSquare) {
  TSceneWorld w;
  ASSERT_TRUE(w.LoadRails({MakeRail(kindTrack, 950, 995, 20000, 995, 50)}));
  auto inside = [&](const std::vector<TPrimitive>& prims, double d) {
    std::multiset<std::tuple<float, float, float>> out;
    size_t total = 0;
    for (const auto& p : prims)
      for (size_t k = 0; k + 1 < p.Vertices.size(); k += 2) {
        ++total;
        const auto& a = p.Vertices[k];
        if (std::fabs(a.X - 1000) < d) out.insert({a.X, a.Y, a.Z});
      }
    return std::make_pair(out, total);
  };
  w.View.TrackVisibility = 100;
  const auto [small, smallTotal] = inside(w.Draw(), 95);
  w.View.TrackVisibility = 1000;
  const auto [large, largeTotal] = inside(w.Draw(), 95);
  EXPECT_LT(smallTotal, 3u * 160);  // not the 19,000 pieces of the whole rail
  EXPECT_GT(largeTotal, 3u * 1000);
  EXPECT_FALSE(small.empty());
  EXPECT_EQ(small, large);  // the same jitter: the generator went through every piece
}

TEST(SceneTrack, WireStaggersBetweenPlusAndMinusOne) {
  for (int32_t k : {2, 3, 10, 57, 400}) {
    double lo = 0, hi = 0;
    for (int32_t j = 0; j <= k; ++j) {
      const double v = scene::WireStaggerOffset(j, k);
      ASSERT_TRUE(std::isfinite(v));
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    EXPECT_GE(lo, -1);
    EXPECT_LE(hi, 1);
    if (k >= 10) {
      EXPECT_GT(hi, 0.5) << k;
      EXPECT_LT(lo, -0.5) << k;
    }
  }
  EXPECT_EQ(scene::WireStaggerOffset(0, 100), 0);
}

TEST(SceneTrack, EqualCurvesGiveAFiniteFrogCount) {
  EXPECT_EQ(scene::FrogCutCount(10, 0.2, 0.2), 0);
  EXPECT_EQ(scene::FrogCutCount(10, 0, 0), 0);
  EXPECT_EQ(scene::FrogCutCount(10, 0.4, -0.6), 3);  // sqrt(10 / 1) rounded
  EXPECT_EQ(scene::FrogCutCount(10, 1e-30, 0), 32767);
}

namespace {

// A switch: rail 0 runs east into rail 1 (straight on) and rail 2 (turning off).
std::vector<TRail> Switch(bool left) {
  const int32_t dy = left ? -60 : 60;
  return {MakeRail(kindTrack, 900, 990, 1000, 990, 100), MakeRail(kindTrack, 1000, 990, 1100, 990, 100),
          MakeRail(kindTrack, 1000, 990, 1060, 990 + dy, 100)};
}

const char* kSignModel = "Part\nend\nend\nc 255 255 255\nv point digit1 digit2 0\n";

}  // namespace

TEST(SceneTrack, SwitchModelAndFrog) {
  TSceneWorld w;
  w.WriteModel("city/Environment/lira.md", "Part\nend\nend\nc 0 0 255\nv 0 0 0\n");
  ASSERT_TRUE(w.LoadRails(Switch(true)));
  ASSERT_NE(EnvLira, nullptr) << ModelErrors;
  const TRailInfo& info = *w.M().RailInfo[0];
  ASSERT_NE(info.Next0, info.Next1);
  w.View.LightFactor = 1;
  const auto prims = w.Draw();
  int switches = 0, frogs = 0;
  for (const auto& p : prims) {
    if (p.Mode == platform::glPoints && p.Colour[2] == 1) ++switches;
    if (p.Mode == platform::glTriangles && p.Vertices.size() == 3 && Near(p.Vertices[0].Z, 0)) ++frogs;
  }
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(frogs, 1);
}

TEST(SceneTrack, SpeedSignShowsBothDigitsBelowTen) {
  TSceneWorld w;
  w.WriteModel("city/Environment/spdt.md", kSignModel);
  ASSERT_TRUE(w.LoadRails(StraightTrack(990)));
  ASSERT_NE(EnvSpdt, nullptr) << ModelErrors;
  struct {
    int32_t Speed;
    bool Sign;
    float Tens, Units;
  } cases[] = {{5, true, 0, 5}, {0, true, 0, 0}, {25, true, 2, 5}, {29, true, 2, 9}, {30, false, 0, 0},
               {1007, false, 0, 0}};
  for (const auto& c : cases) {
    w.M().RailInfo[0]->SafeSpeed = c.Speed;
    const auto prims = w.Draw();
    std::vector<TVertex> points;
    for (const auto& p : prims)
      if (p.Mode == platform::glPoints) points.insert(points.end(), p.Vertices.begin(), p.Vertices.end());
    ASSERT_EQ(points.size(), c.Sign ? 1u : 0u) << c.Speed << ModelErrors << w.Last.Text().substr(0, 3000);
    if (c.Sign) {
      // The model's (x, y) are its digits: "digit1" the tens, "digit2" the units, sent in the
      // model's stored order (x, z, y).
      EXPECT_FLOAT_EQ(points[0].X, c.Tens) << c.Speed;
      EXPECT_FLOAT_EQ(points[0].Z, c.Units) << c.Speed;
      EXPECT_EQ(w.Environment.Draw.RouteDigit, c.Speed / 10 - 1) << c.Speed;
      EXPECT_EQ(w.Environment.Draw.RouteSuffix, c.Speed % 10 + 1) << c.Speed;
    }
  }
}

TEST(SceneTrack, FirstPredecessorIsTheFirstLinkLeadingIntoTheRail) {
  TSceneWorld w;
  ASSERT_TRUE(w.LoadRails(Switch(true)));
  EXPECT_EQ(scene::FirstPredecessor(w.M(), 0), -1);  // nothing leads into the first rail
  EXPECT_EQ(scene::FirstPredecessor(w.M(), 1), 0);
  EXPECT_EQ(scene::FirstPredecessor(w.M(), 2), 0);
  EXPECT_EQ(scene::FirstPredecessor(w.M(), 99), -1);  // no such rail
}
