// A look round the sample city: every kind of item the scene draws is there to be seen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "tests/scene/sample_city_scene.h"
#include "world/map_models.h"

using namespace scene_tests;

namespace {

bool Near(float a, double b, double eps = 1e-3) { return std::fabs(a - b) < eps; }

struct TSeen {
  int Ground = 0, Walls5 = 0, Walls20 = 0, Walls50 = 0, CappedFence = 0, OpenFence = 0;
  int Deck = 0, RampDeck = 0, Trees = 0, SignalPosts = 0, Lights = 0, Bellows = 0, Bogies = 0;
  int ObjectLines = 0;
};

void Look(const std::vector<TPrimitive>& prims, const platform::TGlRecorder& rec, TSeen& seen) {
  for (const auto& p : prims) {
    const auto& v = p.Vertices;
    if (v.empty()) continue;
    const float grey45 = 45 / 255.0f, grey35 = 35 / 255.0f;
    switch (p.Mode) {
      case platform::glQuads:
        if (v.size() == 4 && Near(v[0].Z, 0) && Near(v[2].Z, 0) && Near(v[1].Z, 0)) ++seen.Ground;
        if (v.size() == 4 && Near(v[0].Z, 0) && Near(v[2].Z, 5)) ++seen.Walls5;
        if (v.size() == 4 && Near(v[0].Z, 0) && Near(v[2].Z, 20)) ++seen.Walls20;
        if (v.size() == 4 && Near(v[0].Z, 0) && Near(v[2].Z, 50)) ++seen.Walls50;
        if (Near(v[0].Z, 5.9) && Near(p.Colour[0], 64 / 255.0)) ++seen.Deck;
        if (Near(v[1].Z, -0.05) && Near(p.Colour[0], 64 / 255.0)) ++seen.RampDeck;
        if (Near(p.Colour[0], grey45) && Near(p.Colour[1], grey45)) ++seen.Bellows;
        if (Near(p.Colour[0], grey35) && Near(p.Colour[1], grey35)) ++seen.Bogies;
        break;
      case platform::glLineStrip:
        if (v.size() == 2) ++seen.OpenFence;
        if (v.size() == 3) ++seen.CappedFence;
        break;
      case platform::glTriangles: seen.Trees += v.size() >= 3; break;
      case platform::glPoints:
        if (Near(v[0].Z, 0.4) || Near(v[0].Z, 1.2)) ++seen.SignalPosts;
        if (Near(v[0].Z, 4.75) || Near(v[0].Z, 4.45) || Near(v[0].Z, 4.15)) ++seen.Lights;
        break;
      default: break;
    }
  }
  for (const auto& c : rec.Calls) seen.ObjectLines += c.Op == platform::TGlRecorder::TOp::Scale;
}


// Each vertex of a recording where it lands on the map, by replaying the matrix calls before it:
// x east, y the map's Y (south), z up, with the colour it was drawn in.
struct TPlacedVertex {
  double X, Y, Z;
  std::array<float, 3> Colour;
};

std::vector<TPlacedVertex> PlacedVertices(const platform::TGlRecorder& rec) {
  using TOp = platform::TGlRecorder::TOp;
  using TMatrix = std::array<double, 16>;  // column-major, as the GL keeps it
  const TMatrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  auto times = [](const TMatrix& a, const TMatrix& b) {
    TMatrix m{};
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) m[4 * c + r] += a[4 * k + r] * b[4 * c + k];
    return m;
  };
  std::vector<TMatrix> stack = {identity};
  std::array<float, 3> colour{};
  std::vector<TPlacedVertex> out;
  for (const auto& call : rec.Calls) {
    const auto& a = call.Args;
    TMatrix& top = stack.back();
    switch (call.Op) {
      case TOp::Push: stack.push_back(top); break;
      case TOp::Pop: stack.pop_back(); break;
      case TOp::LoadIdentity: top = identity; break;
      case TOp::Translate: top = times(top, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, a[0], a[1], a[2], 1}); break;
      case TOp::Scale: top = times(top, {a[0], 0, 0, 0, 0, a[1], 0, 0, 0, 0, a[2], 0, 0, 0, 0, 1}); break;
      case TOp::MultMatrix: {
        TMatrix m;
        std::copy(a.begin(), a.end(), m.begin());
        top = times(top, m);
        break;
      }
      case TOp::Rotate: {
        const double n = std::hypot(a[1], a[2], a[3]), x = a[1] / n, y = a[2] / n, z = a[3] / n;
        const double c = std::cos(a[0] * std::numbers::pi / 180), s = std::sin(a[0] * std::numbers::pi / 180);
        top = times(top, {x * x * (1 - c) + c, y * x * (1 - c) + z * s, x * z * (1 - c) - y * s, 0,
                          x * y * (1 - c) - z * s, y * y * (1 - c) + c, y * z * (1 - c) + x * s, 0,
                          x * z * (1 - c) + y * s, y * z * (1 - c) - x * s, z * z * (1 - c) + c, 0, 0, 0, 0, 1});
        break;
      }
      case TOp::Color: colour = {a[0], a[1], a[2]}; break;
      case TOp::Vertex: {
        double g[3];
        for (int r = 0; r < 3; ++r) g[r] = top[r] * a[0] + top[4 + r] * a[1] + top[8 + r] * a[2] + top[12 + r];
        out.push_back({g[0], -g[1], g[2], colour});  // the scene's y is the map's -Y
        break;
      }
      default: break;
    }
  }
  return out;
}
}  // namespace

TEST(SampleCityScene, EveryKindIsThereToBeSeen) {
  TSampleCityScene w;
  ASSERT_TRUE(w.LoadSample(true)) << ModelErrors;
  // A speed sign stands before the small loop's corners.
  bool slowCurve = false;
  for (int32_t i = 0; i < Map->RailCount; ++i)
    if (Map->RailInfo[i] && Map->Rails[i].Kind() == kindTrack && Map->RailInfo[i]->SafeSpeed < 30) slowCurve = true;
  EXPECT_TRUE(slowCurve);
  // From the middle of the city, all round, seeing the whole city.
  w.View.CameraX = TSampleCityScene::OriginX + 1500;
  w.View.CameraY = TSampleCityScene::OriginY + 1000;
  w.View.TrackVisibility = w.View.TreeVisibility = w.View.ObjectVisibility = 3000;
  w.View.FarVisibility = 12000;
  TSeen seen;
  for (int k = 0; k < 8; ++k) {
    w.View.ViewHeading = k * std::numbers::pi / 4;
    const auto prims = w.Draw();
    Look(prims, w.Last, seen);
  }
  EXPECT_GT(seen.Ground, 0);
  EXPECT_GT(seen.Walls5, 0);
  EXPECT_GT(seen.Walls20, 0);
  EXPECT_GT(seen.Walls50, 0);
  EXPECT_GT(seen.OpenFence, 0);    // the fence from wall to wall
  EXPECT_GT(seen.CappedFence, 0);  // the fence with a free end
  EXPECT_GT(seen.Deck, 0);
  EXPECT_GT(seen.RampDeck, 0);
  EXPECT_GT(seen.Trees, 0);
  EXPECT_GT(seen.SignalPosts, 0);
  EXPECT_GT(seen.Lights, 0);
  EXPECT_GT(seen.ObjectLines, 10);
  EXPECT_GT(seen.Bellows, 0);
  EXPECT_GT(seen.Bogies, 0);
}

// The shipped city's fleet on the computer's driving: over half an hour every tram keeps to its
// route and serves every stop, the terminus of route 2 and its reversing twin included (a twin too
// short for the tram that has changed cabs on it was left at once, its stop passed unserved).
TEST(SampleCityRun, EveryTramServesEveryStopOfItsRoute) {
  TSampleCityScene w;
  ASSERT_TRUE(w.LoadSample(true)) << ModelErrors;
  std::vector<int32_t> cabChanges(TrumCount, 0);
  std::vector<uint8_t> reversed(TrumCount, 0);
  for (int32_t step = 0; step < 25 * 60 * 30; ++step) {
    WorldStep();
    for (int32_t i = 0; i < TrumCount; ++i) {
      const TTrum& t = *TrumList[i];
      ASSERT_LT(t.State, 2) << "tram " << i << " at step " << step << " on rail " << t.Axles[1].Rail;
      ASSERT_EQ(t.Accident, 0) << "tram " << i << " at step " << step;
      ASSERT_FALSE(t.Retired) << "tram " << i;
      if (t.Reversed != reversed[i]) reversed[i] = t.Reversed, ++cabChanges[i];
    }
  }
  int32_t terminusTrams = 0;
  for (int32_t i = 0; i < TrumCount; ++i) terminusTrams += cabChanges[i] > 0;
  EXPECT_GE(terminusTrams, 2);  // both trams of route 2 changed cabs there
}

// The simulator opens a tram's doors on its right: while they are open it blinks the right
// indicator. The shipped tram, standing at a stop with its doors open, shows that indicator on its
// right as it runs, and with either indicator on alone, that indicator's lamps are on its side;
// driven from either cab. Its doors (a lamp over each) open on its right when it is driven from its
// front cab; from the rear cab they are on its left, as the tram has doors on one side only.
TEST(SampleCityRun, TheSampleTramsDoorsAndIndicatorsAreOnTheSidesTheSimulatorLights) {
  TSampleCityScene w;
  ASSERT_TRUE(w.LoadSample(true)) << ModelErrors;
  struct TCase {
    const char* Name;
    bool AsTheSimulatorSetsThem;
    uint8_t Left, Right;
    int Side;  // of the lit indicators: +1 right, -1 left of the way the tram runs
  };
  const TCase cases[] = {
      {"doors open", true, 0, 0, 1}, {"left indicator", false, 1, 0, -1}, {"right indicator", false, 0, 1, 1}};
  auto check = [&](TTrum& t) {
    EXPECT_TRUE(t.IndicatorRight) << "doors open, reversed " << int{t.Reversed};
    EXPECT_FALSE(t.IndicatorLeft) << "doors open, reversed " << int{t.Reversed};
    for (int32_t i = 0; i < TrumCount; ++i) TrumList[i]->FrameVisible = 0;
    t.UpdateGeometry();
    t.FrameVisible = 1;
    t.FrameBodyFrames = t.BodyFrames;
    t.FrameBogieFrames = t.BogieFrames;
    // The way it runs, from its last axle to its first, on the straight track of the stop.
    const TVec3 front = t.AxlePlaces[1], back = t.AxlePlaces[t.AxleCount - 2];
    const double length = std::hypot(front.X - back.X, front.Y - back.Y);
    const double ux = (front.X - back.X) / length, uy = (front.Y - back.Y) / length;
    w.View.CameraX = front.X + 40 * ux;  // 40 m ahead, looking back at it
    w.View.CameraY = front.Y + 40 * uy;
    w.View.ViewHeading = std::atan2(-ux, uy);
    const uint8_t left = t.IndicatorLeft, right = t.IndicatorRight;
    const double doors = t.PassDoorState;
    for (const TCase& c : cases) {
      const std::string name = std::string(c.Name) + (t.Reversed ? ", from the rear cab" : ", from the front cab");
      if (!c.AsTheSimulatorSetsThem) {
        t.IndicatorLeft = c.Left;
        t.IndicatorRight = c.Right;
        t.PassDoorState = 0;
      }
      w.Draw();
      // Lit orange: the indicators low on the car ends and sides, the door lamps high over the doors.
      int indicators = 0, doorLamps = 0, indicatorsAstray = 0, doorLampsOnTheLeft = 0;
      for (const TPlacedVertex& v : PlacedVertices(w.Last)) {
        if (v.Colour != std::array<float, 3>{1, 0.5f, 0}) continue;
        const double along = (v.X - back.X) * ux + (v.Y - back.Y) * uy;
        const double across = ux * (v.Y - back.Y) - uy * (v.X - back.X);  // > 0 on the right: Y runs south
        ASSERT_GT(along, -10) << name;
        ASSERT_LT(along, length + 10) << name;
        ASSERT_GT(std::fabs(across), 0.5) << name;
        if (v.Z < 2) {
          ++indicators;
          indicatorsAstray += across * c.Side < 0;
        } else {
          ++doorLamps;
          doorLampsOnTheLeft += across < 0;
        }
      }
      EXPECT_EQ(indicators, 16) << name;  // both ends and both sides of the tram
      EXPECT_EQ(indicatorsAstray, 0) << name;
      EXPECT_EQ(doorLamps, c.AsTheSimulatorSetsThem ? 16 : 0) << name;  // two doors to a section
      EXPECT_EQ(doorLampsOnTheLeft, t.Reversed ? doorLamps : 0) << name;
      t.IndicatorLeft = left;
      t.IndicatorRight = right;
      t.PassDoorState = doors;
    }
  };
  // A tram standing at a stop with its doors open and its indicator in the lit half of its blink,
  // one driven from each cab (route 2 changes cabs at its terminus).
  bool seen[2] = {false, false};
  for (int32_t step = 0; step < 100000 && !(seen[0] && seen[1]); ++step) {
    WorldStep();
    for (int32_t i = 0; i < TrumCount; ++i) {
      TTrum& t = *TrumList[i];
      if (!t.Active || seen[t.Reversed] || t.PassDoorState <= 0.11 || !(t.IndicatorLeft || t.IndicatorRight)) continue;
      const TRail& r = Map->Rails[t.Axles[1].Rail];
      if (r.Kind() != kindTrack || r.Flags < 64 || t.Axles[t.AxleCount - 2].Rail != t.Axles[1].Rail) continue;
      seen[t.Reversed] = true;
      check(t);
    }
  }
  EXPECT_TRUE(seen[0]) << "no tram driven from its front cab stood at a stop with its doors open";
  EXPECT_TRUE(seen[1]) << "no tram driven from its rear cab stood at a stop with its doors open";
}
