#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/numeric.h"
#include "tests/drawing/drawing_support.h"
#include "tests/support/map_writer.h"
#include "tests/trums/trum_world.h"
#include "world/tram_views.h"

using namespace drawing_support;
using testing_support::MakeRail;

namespace {

constexpr double pi = std::numbers::pi;

// Makes the map the current one for the test's length.
class CurrentMap {
 public:
  explicit CurrentMap(TMap* map) : saved_(Map) { Map = map; }
  ~CurrentMap() { Map = saved_; }

 private:
  TMap* saved_;
};

}  // namespace

TEST(AngleOfVector, GivesTheAngleInMinusTwoPiToZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y, angle;
  } cases[] = {
      {1, 0, 0},
      {0, 1, -3 * pi / 2},
      {-1, 0, -pi},
      {0, -1, -pi / 2},
      {1, 1, -7 * pi / 4},
      {1, -1, -pi / 4},
      {-1, -1, -3 * pi / 4},
      {0, 0, 0},
      {nan, 1, 0},
      {1, nan, 0},
      {inf, 0, 0},
      {1, -inf, 0},
      {1e308, 1e308, -7 * pi / 4},
      {-1e-300, 1e-300, -5 * pi / 4},
  };
  for (const auto& c : cases) EXPECT_NEAR(AngleOfVector(c.x, c.y), c.angle, 1e-12) << c.x << "," << c.y;
  // Around the whole circle the angle is that of the vector, less one turn.
  for (int k = 1; k < 360; ++k) {
    const double t = k * pi / 180;
    const double a = AngleOfVector(std::cos(t), std::sin(t));
    EXPECT_GT(a, -2 * pi);
    EXPECT_LE(a, 0);
    EXPECT_NEAR(a, t - 2 * pi, 1e-9) << k;
  }
  EXPECT_EQ(VectorAngle(0, 1), AngleOfVector(0, 1));
}

TEST(JointCrossed, SectionsAre25MetresOfOneRail) {
  auto at = [](int32_t rail, double metres) {
    TAxlePoint p;
    p.Rail = rail;
    p.Run = static_cast<int64_t>(metres * 65536);
    return p;
  };
  struct Case {
    TAxlePoint a, b;
    bool crossed;
  } cases[] = {
      {at(3, 24.9), at(3, 25.1), true},
      {at(3, 1), at(3, 24), false},
      {at(3, 25), at(3, 49.9), false},
      {at(3, 10), at(4, 10), true},
      {at(3, 0), at(3, 0), false},
      {at(3, 1000), at(3, 1010), false},
  };
  for (const auto& c : cases) EXPECT_EQ(JointCrossed(c.a, c.b), c.crossed) << c.a.Run << " " << c.b.Run;
}

TEST(PackRGB, RedInTheLowByte) {
  EXPECT_EQ(PackRGB(0x11, 0x22, 0x33), 0x332211);
  EXPECT_EQ(PackRGB(0x111, -1, 0x2FF), 0xFFFF11);
}

// A tram of two cars drawn across a 100 x 100 view whose corner is (1000, 1000).
TEST(DrawOnMap, CarsAreAnOutlineAndAnInnerLine) {
  struct Case {
    const char* name;
    uint8_t active, state, accident;
    double doors;
    uint32_t outline, inner;  // 0xFFFFFFFF: nothing drawn
  } cases[] = {
      {"running", 1, 0, 0, 0, 0xFFFFFF, 0x563412},
      {"doors open", 1, 0, 0, 0.5, 0xFFFFFF, 0xFFFFFF},
      {"doors nearly shut", 1, 0, 0, 0.1, 0xFFFFFF, 0x563412},
      {"accident", 1, 0, 3, 0, 0x0000FF, 0x563412},
      {"derailed", 1, 4, 0, 0, 0x0000FF, 0x563412},
      {"derailed, doors open", 1, 5, 0, 1, 0x0000FF, 0x0000FF},
      {"not active", 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    auto map = MapOfRails({});
    map->SetViewSize(100, 100);
    map->ViewX = 1000;
    map->ViewY = 1000;
    CurrentMap current(map.get());
    TTrum tram;
    tram.Active = c.active;
    tram.State = c.state;
    tram.Accident = c.accident;
    tram.PassDoorState = c.doors;
    tram.Draw.PackedColour = 0x7F563412;  // bits above the colour are ignored
    tram.CarCount = 2;
    tram.GeometryStale = false;
    tram.BodyFrames[0].P1 = {1010.2, 1050, 0};
    tram.BodyFrames[0].P2 = {1040, 1049.6, 0};
    tram.BodyFrames[1].P1 = {1060, 1050, 0};
    tram.BodyFrames[1].P2 = {1080, 1050, 0};
    tram.DrawOnMap();
    const auto& b = map->ViewBitmap;
    if (c.outline == 0xFFFFFFFF) {
      EXPECT_TRUE(PixelsNot(b, 0).empty()) << c.name;
      continue;
    }
    for (int x : {10, 39, 60, 79}) {
      EXPECT_EQ(b.Pixel(x, 48), c.outline) << c.name << " x " << x;
      EXPECT_EQ(b.Pixel(x, 52), c.outline) << c.name << " x " << x;
      EXPECT_EQ(RowsAt(b, x, c.inner == c.outline ? c.outline : c.inner),
                c.inner == c.outline ? Range(48, 52) : Range(49, 51))
          << c.name << " x " << x;
    }
    EXPECT_EQ(b.Pixel(50, 50), 0u) << c.name;  // between the cars
    EXPECT_EQ(b.Pixel(80, 50), 0u) << c.name;  // past the last car's end
  }
}

TEST(DrawOnMap, FollowsTheViewsOffset) {
  auto map = MapOfRails({});
  map->SetViewSize(100, 100);
  map->ViewX = 2000;
  map->ViewY = 3000;
  CurrentMap current(map.get());
  TTrum tram;
  tram.Active = 1;
  tram.CarCount = 1;
  tram.GeometryStale = false;
  tram.BodyFrames[0].P1 = {2020, 3010, 0};
  tram.BodyFrames[0].P2 = {2020, 3030, 0};
  tram.DrawOnMap();
  EXPECT_EQ(map->ViewBitmap.Pixel(18, 20), 0xFFFFFFu);
  EXPECT_EQ(map->ViewBitmap.Pixel(20, 20), 0u);  // PackedColour 0: black inside
  EXPECT_EQ(map->ViewBitmap.Pixel(20, 30), 0u);
}

// In the top view the world step leaves the trams' frames behind their axles; drawing brings them up
// to date first, so the tram is drawn where it is.
TEST(DrawOnMap, DrawsTheTramWhereItsAxlesAreNow) {
  trum_tests::TTrumWorld w;
  w.WriteType("T", trum_tests::kPlainType);
  testing_support::TMapDescription d;
  network_fixtures::AddPath(d.Rails, network_fixtures::ChamferedSquare(1000, 1000, 400), true, kindTrack, 200);
  d.Types = {{0, "T"}};
  testing_support::TRouteDescription r;
  r.Waypoints = {0, 4};
  r.Allowed = {0};
  d.Routes = {r};
  ASSERT_TRUE(w.Load(d));
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 1);
  TTrum& t = *TrumList[0];
  ViewingTrums = true;
  ASSERT_TRUE(w.Run(400));
  ASSERT_TRUE(t.Active);
  w.M().SetViewSize(600, 600);  // the whole loop
  w.M().ViewX = 900;
  w.M().ViewY = 900;
  t.DrawOnMap();
  const TVec3 stale = t.BodyFrames[0].P1;
  ASSERT_TRUE(w.Run(250));
  ASSERT_TRUE(t.GeometryStale);
  w.M().SetViewSize(600, 600);
  t.DrawOnMap();
  EXPECT_FALSE(t.GeometryStale);
  const TFrame fresh = t.BodyFrames[0];
  ASSERT_GT(std::hypot(fresh.P1.X - stale.X, fresh.P1.Y - stale.Y), 30.0);  // it moved on since
  const int32_t mx = platform::RoundToInt((fresh.P1.X + fresh.P2.X) / 2 - w.M().ViewX);
  const int32_t my = platform::RoundToInt((fresh.P1.Y + fresh.P2.Y) / 2 - w.M().ViewY);
  EXPECT_NE(w.M().ViewBitmap.Pixel(mx, my), 0u);
  const int32_t sx = platform::RoundToInt(stale.X - w.M().ViewX), sy = platform::RoundToInt(stale.Y - w.M().ViewY);
  EXPECT_EQ(w.M().ViewBitmap.Pixel(sx, sy), 0u);  // nothing where the stale frame stood
}

// The driver's walk on the rail of axle point 1, from (0, 0) to (100, 0).
class ParkingAnimation : public ::testing::Test {
 protected:
  std::unique_ptr<TMap> map = MapOfRails({MakeRail(kindSceneryLine, 0, 0, 50, 0), MakeRail(kindTrack, 0, 0, 100, 0)});
  CurrentMap current{map.get()};
  TTrum tram;
  TRailInfo info{};

  void SetUp() override {
    tram.Axles[1].Rail = 1;
    info.Fillet = 10;
    info.BranchSide = 1;
    map->RailInfo[1] = &info;
  }
  const double* Pose(int k) { return tram.ParkPose[k]; }
  void Run(int n) {
    tram.FrameParkCounter = n;
    tram.ParkingAnimation();
  }
};

TEST_F(ParkingAnimation, TheWalkStartsBesideTheCab) {
  Run(25);
  // E = 0: H = f + 4 = 14, w = Dw + Cw = (1.2 - 1.524) + (1.524 + 1.5) = 2.7.
  EXPECT_NEAR(Pose(2)[0], 86, 1e-9);
  EXPECT_NEAR(Pose(2)[1], 2.7, 1e-9);
  EXPECT_NEAR(Pose(2)[3], 0, 1e-9);  // heading along the rail
  EXPECT_NEAR(Pose(0)[0], 86, 1e-9);  // the hand half a metre aside
  EXPECT_NEAR(Pose(0)[1], 3.2, 1e-9);
  EXPECT_NEAR(Pose(0)[2], 0.3, 1e-9);
  EXPECT_NEAR(Pose(1)[2], 1.75, 1e-9);  // the upper body above
  EXPECT_NEAR(Pose(1)[3], pi / 2, 1e-9);
  EXPECT_NEAR(Pose(1)[5], 0, 1e-9);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(tram.FrameParkPose[k][j], tram.ParkPose[k][j]);
}

TEST_F(ParkingAnimation, TheHandReachesTheLeverAndThePosesHoldBetweenSteps) {
  Run(160);
  EXPECT_LT(Pose(1)[5], 0);  // bending over near the switch (E > 0.8)
  for (int n = 176; n <= 199; ++n) Run(n);
  // The lever: (X2 - dx f + dy 0.762 s, Y2 - dy f - dx 0.762 s).
  EXPECT_NEAR(Pose(0)[0], 90, 1e-9);
  EXPECT_NEAR(Pose(0)[1], -0.762, 1e-9);
  EXPECT_NEAR(Pose(0)[2], 0, 1e-9);
  EXPECT_NEAR(Pose(2)[5], -24.0 / 25 * pi / 16, 1e-9);
  EXPECT_NEAR(Pose(1)[5], -pi / 3, 1e-9);
  double held[3][6];
  std::copy(&tram.ParkPose[0][0], &tram.ParkPose[0][0] + 18, &held[0][0]);
  for (int n : {200, 210, 225, 10, 375}) {
    Run(n);
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 6; ++j) EXPECT_EQ(tram.ParkPose[k][j], held[k][j]) << n;
  }
  Run(374);  // walking back, facing the cab
  EXPECT_NEAR(Pose(2)[3], -(1.0 / 175) * pi / 2 + pi, 1e-9);
}

TEST_F(ParkingAnimation, ARailWithoutAConnectionRecordWalksAsAStraightOne) {
  tram.Axles[1].Rail = 0;  // a scenery line: no record
  Run(25);
  // f = 0, s = -1: H = 4, w = 1.2 + 1.5.
  EXPECT_NEAR(Pose(2)[0], 46, 1e-9);
  EXPECT_NEAR(Pose(2)[1], 2.7, 1e-9);
  tram.Axles[1].Rail = 99999;  // beyond the rails in use: nothing moves
  Run(30);
  EXPECT_NEAR(Pose(2)[0], 46, 1e-9);
}
