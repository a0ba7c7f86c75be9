// A look round the sample city: every kind of item the scene draws is there to be seen.
#include <gtest/gtest.h>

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
