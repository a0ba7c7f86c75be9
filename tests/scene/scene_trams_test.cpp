// The trams recorded: per-car flags for one unit and several, bogies, the joints stretched between
// the car ends and left out when the car in front is culled or the joint model lacks its corners,
// and the culling of what a frame draws from its snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "models/node_procs.h"
#include "world/tram_views.h"
#include "tests/scene/scene_test_support.h"

using namespace scene_tests;

namespace {

const char* kType =
    "Width 2.5\nArrangement W\nFLen 7\nBLen 7\nCapacity 100\nDoorWidth 4\nMaxSpeed 60\nPower 180\n"
    "CPositions 3 5\nColor 200 40 30\nCModel jc\nAModel jc\nBogieName bg\nend\nend\nc 255 0 0\nv 0 0 0\n";
const char* kJoint =
    "Part\nend\n:p0 0 0 0\n:p1 0 0 0\n:p2 0 0 0\n:p3 0 0 0\n:p4 0 0 0\n:p5 0 0 0\n:p6 0 0 0\n:p7 0 0 0\nend\n"
    "c 0 255 0\nq p0 p1 p3 p2\nq p4 p5 p7 p6\n";
const char* kShortJoint = "Part\nend\n:p0 0 0 0\n:p1 0 0 0\n:p2 0 0 0\n:p3 0 0 0\nend\nc 0 255 0\nq p0 p1 p3 p2\n";
const char* kBogie = "Part\nend\nend\nc 0 0 255\nv 0 0 0\n";

// Notes the current tram's car flags as each primitive begins.
struct TFlagRecorder : platform::TGlRecorder {
  struct TBegin {
    platform::TGlEnum Mode;
    std::array<float, 3> Colour;
    std::array<int, 4> Flags;  // head, middle, tail, camera
  };
  std::vector<TBegin> Begins;
  std::array<float, 3> Colour{};
  void Color3f(float r, float g, float b) override {
    TGlRecorder::Color3f(r, g, b);
    Colour = {r, g, b};
  }
  void Begin(platform::TGlEnum mode) override {
    TGlRecorder::Begin(mode);
    const TDrawState* d = CurrentTrum;
    Begins.push_back({mode, Colour, {d->HeadCar, d->MiddleCar, d->TailCar, d->CameraCar}});
  }
  std::vector<std::array<int, 4>> CarFlags() const {
    std::vector<std::array<int, 4>> out;
    for (const auto& b : Begins)
      if (b.Mode == platform::glPoints && b.Colour[0] == 1) out.push_back(b.Flags);
    return out;
  }
  size_t Count(platform::TGlEnum mode, int channel) const {
    size_t n = 0;
    for (const auto& b : Begins) n += b.Mode == mode && b.Colour[channel] == 1;
    return n;
  }
};

class TTramScene : public TSceneWorld {
 public:
  // One tram of `cars` one-car units on the loop, placed and snapshotted, the eye looking at it.
  TTrum* Start(uint8_t cars, const char* joint = kJoint) {
    WriteModel("city/T/T.md", kType);
    WriteModel("city/T/-T.md", "Part\nend\nend\n");
    WriteModel("city/T/jc.md", joint);
    WriteModel("city/T/bg.md", kBogie);
    if (!Load(trum_tests::Loop(cars))) return nullptr;
    CreateAllTrams();
    if (TrumCount != 1) return nullptr;
    Run(1);
    TTrum* t = TrumList[0];
    if (!t->Active) return nullptr;
    Snapshot(*t);
    const TVec3& o = t->BodyFrames[0].Origin;
    View.CameraX = o.X - 40 * t->BodyFrames[0].DirX;  // 40 m ahead of the head car, looking back
    View.CameraY = o.Y - 40 * t->BodyFrames[0].DirY;
    LookAt(o.X, o.Y);
    return t;
  }
  static void Snapshot(TTrum& t) {
    t.UpdateGeometry();
    t.FrameVisible = 1;
    t.FrameBodyFrames = t.BodyFrames;
    t.FrameBogieFrames = t.BogieFrames;
  }
  void LookAt(double x, double y) {
    View.ViewHeading = std::atan2(x - View.CameraX, -(y - View.CameraY));
  }
  TFlagRecorder DrawFlags() {
    TFlagRecorder rec;
    DrawScene(rec, View);
    return rec;
  }
};

}  // namespace

TEST(SceneTrams, CarFlagsForOneUnitAndSeveral) {
  {
    TTramScene w;
    TTrum* t = w.Start(1);
    ASSERT_NE(t, nullptr) << ModelErrors;
    EXPECT_EQ(w.DrawFlags().CarFlags(), (std::vector<std::array<int, 4>>{{1, 0, 1, 1}}));
  }
  {
    TTramScene w;
    TTrum* t = w.Start(3);
    ASSERT_NE(t, nullptr) << ModelErrors;
    ASSERT_EQ(t->CarCount, 3);
    const auto rec = w.DrawFlags();
    EXPECT_EQ(rec.CarFlags(), (std::vector<std::array<int, 4>>{{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}));
    EXPECT_EQ(rec.Count(platform::glQuads, 1), 2u * 2);  // two joints of two faces
    EXPECT_EQ(rec.Count(platform::glPoints, 2), size_t(t->AxleCount / 2 - 1));  // every bogie
  }
}

TEST(SceneTrams, JointStretchesBetweenTheCarEnds) {
  TTramScene w;
  TTrum* t = w.Start(2);
  ASSERT_NE(t, nullptr) << ModelErrors;
  auto jointPoints = [&] {
    const auto prims = Primitives(w.DrawFlags());
    std::vector<TVertex> out;
    for (const auto& p : prims)
      if (p.Mode == platform::glQuads && p.Colour[1] == 1) out.insert(out.end(), p.Vertices.begin(), p.Vertices.end());
    return out;
  };
  const auto first = jointPoints();
  ASSERT_EQ(first.size(), 8u);
  // The first face lies at the rear of car 0, BLen (7) behind its origin; the second at the front
  // of car 1, FLen ahead of its origin (both in scene coordinates: y negated).
  const TVec3& o0 = t->FrameBodyFrames[0].Origin;
  const TVec3& o1 = t->FrameBodyFrames[1].Origin;
  auto horizontal = [](const TVertex& v, const TVec3& o) { return std::hypot(v.X - o.X, v.Y + o.Y); };
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(horizontal(first[k], o0), 7, 2.6) << k;
  for (int k = 4; k < 8; ++k) EXPECT_NEAR(horizontal(first[k], o1), 7, 2.6) << k;
  // The rear face of car 0 lies behind car 0's origin, towards car 1.
  const double towards = (first[0].X - o0.X) * (o1.X - o0.X) + (-first[0].Y - o0.Y) * (o1.Y - o0.Y);
  EXPECT_GT(towards, 0);
  // Moved on, the same joint model draws other corners.
  w.Run(300);
  TTramScene::Snapshot(*t);
  w.LookAt(t->BodyFrames[0].Origin.X, t->BodyFrames[0].Origin.Y);
  w.View.ObjectVisibility = 5000;
  const auto second = jointPoints();
  ASSERT_EQ(second.size(), 8u);
  EXPECT_NE(first[0].X + first[0].Y, second[0].X + second[0].Y);
}

TEST(SceneTrams, NoJointToACulledCar) {
  TTramScene w;
  TTrum* t = w.Start(3);
  ASSERT_NE(t, nullptr) << ModelErrors;
  // The eye 20 m behind car 1, looking forward along the tram, sees car 0 beyond its distance.
  const TFrame& f0 = t->BodyFrames[0];
  const TFrame& f1 = t->BodyFrames[1];
  const double dx = f1.Origin.X - f0.Origin.X, dy = f1.Origin.Y - f0.Origin.Y;
  const double d = std::hypot(dx, dy);
  ASSERT_GT(d, 10);
  w.View.CameraX = f1.Origin.X + 20 * dx / d;
  w.View.CameraY = f1.Origin.Y + 20 * dy / d;
  w.LookAt(f0.Origin.X, f0.Origin.Y);
  // The square of the distance test: car 1 inside it, car 0 outside.
  w.View.ObjectVisibility = (20 + d / 2) * std::max(std::fabs(dx), std::fabs(dy)) / d;
  const auto rec = w.DrawFlags();
  EXPECT_EQ(rec.CarFlags().size(), 2u);
  EXPECT_EQ(rec.Count(platform::glQuads, 1), 2u);  // one joint, between cars 1 and 2
}

// A tick that runs while a frame is drawn (the autopilot's speed-up runs up to 1,024 steps at once)
// moves the live frames far from the snapshots that the frame draws: each car and bogie is culled
// where it is drawn.
TEST(SceneTrams, CarsAreCulledWhereTheFrameDrawsThem) {
  TTramScene w;
  TTrum* t = w.Start(3);
  ASSERT_NE(t, nullptr) << ModelErrors;
  const size_t bogies = static_cast<size_t>(t->AxleCount / 2 - 1);
  auto shift = [&](auto& bodies, auto& frames, double dx) {
    for (int32_t c = 0; c < t->CarCount; ++c) bodies[c].Origin.X += dx;
    for (size_t b = 0; b < bogies; ++b) frames[b].Origin.X += dx;
  };
  // The tram ran 5 km on since the snapshot: still drawn where the snapshot has it.
  shift(t->BodyFrames, t->BogieFrames, 5000);
  auto rec = w.DrawFlags();
  EXPECT_EQ(rec.CarFlags().size(), 3u);
  EXPECT_EQ(rec.Count(platform::glPoints, 2), bogies);
  EXPECT_EQ(rec.Count(platform::glQuads, 1), 2u * 2);
  // The snapshot out of sight and the live frames in view: nothing of it is drawn.
  shift(t->BodyFrames, t->BogieFrames, -5000);
  shift(t->FrameBodyFrames, t->FrameBogieFrames, 5000);
  rec = w.DrawFlags();
  EXPECT_EQ(rec.CarFlags().size(), 0u);
  EXPECT_EQ(rec.Count(platform::glPoints, 2), 0u);
}

TEST(SceneTrams, AJointModelWithoutItsEightCornersIsLeftOut) {
  TTramScene w;
  TTrum* t = w.Start(2, kShortJoint);
  ASSERT_NE(t, nullptr) << ModelErrors;
  const auto rec = w.DrawFlags();
  EXPECT_EQ(rec.CarFlags().size(), 2u);
  EXPECT_EQ(rec.Count(platform::glQuads, 1), 0u);
}

TEST(SceneTrams, TheTwoBogiesOfAWCarFaceOppositeWays) {
  TTramScene w;
  TTrum* t = w.Start(1);
  ASSERT_NE(t, nullptr) << ModelErrors;
  ASSERT_EQ(t->Type().Arrangement, "W");
  ASSERT_EQ(t->AxleCount / 2 - 1, 2);
  const auto rec = w.DrawFlags();
  // Each bogie: Translate to its origin, Rotate 90 about x, then its heading about -y.
  using TOp = platform::TGlRecorder::TOp;
  std::vector<float> headings;
  for (size_t i = 0; i + 2 < rec.Calls.size(); ++i) {
    const auto& c = rec.Calls;
    if (c[i].Op != TOp::Translate || c[i + 1].Op != TOp::Rotate || c[i + 2].Op != TOp::Rotate) continue;
    for (int b = 0; b < 2; ++b) {
      const TVec3& o = t->FrameBogieFrames[b].Origin;
      if (std::fabs(c[i].Args[0] - o.X) < 1e-3 && std::fabs(c[i].Args[1] + o.Y) < 1e-3) headings.push_back(c[i + 2].Args[0]);
    }
  }
  ASSERT_EQ(headings.size(), 2u);
  // The first bogie is turned round, the second faces its frame's own way.
  for (int b = 0; b < 2; ++b) {
    const TFrame& f = t->FrameBogieFrames[b];
    const double own = VectorAngle(f.DirX, f.DirY) * 180 / std::numbers::pi + (b == 0 ? 180 : 0);
    EXPECT_NEAR(std::remainder(headings[b] - own, 360.0), 0, 1e-3) << b;
  }
}

// While the driver is out at the switch, the scene works out the walk's poses for the frame and
// draws the figure there, beside the rail the tram stands on (the walk leads along it to the switch
// at its end), not at the map's origin from poses never filled in.
TEST(SceneTrams, TheDriverOutAtTheSwitchIsDrawnBesideTheTram) {
  TTramScene w;
  w.WriteModel("city/Environment/vest.md", "Part\nend\nend\nc 255 255 0\nv 0 0 0\n");
  TTrum* t = w.Start(1);
  ASSERT_NE(t, nullptr) << ModelErrors;
  ASSERT_NE(EnvVest, nullptr) << ModelErrors;
  t->FrameParkCounter = 100;  // walking to the switch
  platform::TGlRecorder rec;
  DrawScene(rec, w.View);
  // The figure is the only yellow thing: the translation before its colour places it.
  const TRail& r = w.M().Rails[t->Axles[1].Rail];
  auto offRail = [&r](double x, double y) {  // distance from the rail's segment
    const double dx = r.X2 - r.X1, dy = r.Y2 - r.Y1;
    const double u = std::clamp(((x - r.X1) * dx + (y - r.Y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - r.X1 - u * dx, y - r.Y1 - u * dy);
  };
  bool found = false;
  std::array<float, 3> at{};
  for (const auto& c : rec.Calls) {
    if (c.Op == platform::TGlRecorder::TOp::Translate) at = {c.Args[0], c.Args[1], c.Args[2]};
    if (c.Op == platform::TGlRecorder::TOp::Color && c.Args[0] == 1 && c.Args[1] == 1 && c.Args[2] == 0) {
      found = true;
      EXPECT_LT(offRail(at[0], -at[1]), 5) << "the figure stands at " << at[0] << ", " << -at[1];
    }
  }
  EXPECT_TRUE(found) << "no figure drawn";
}
