// The tram step and the world step: switches, the accident rules, lights, ramps, stops, the change of
// cab at a terminus, faults, and the fleet's own services.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/trums/trum_world.h"

using namespace trum_tests;
using network_fixtures::AddPath;
using network_fixtures::ChamferedSquare;
using network_fixtures::MakeMiniCity;
using network_fixtures::TMiniCity;

namespace {

TRouteDescription Route(std::vector<int32_t> waypoints, int digit = 0, int suffix = 0) {
  TRouteDescription r;
  r.Digit = digit;
  r.Suffix = suffix;
  r.Waypoints = std::move(waypoints);
  r.Allowed = {0};
  r.Interval = 5;
  return r;
}

TMapDescription Loop(int32_t stopFlags = 0x40 | 63) {
  TMapDescription d;
  AddPath(d.Rails, ChamferedSquare(1000, 1000, 400), true, kindTrack, 200);
  d.Rails[2].Flags = static_cast<uint8_t>(stopFlags);
  d.Types = {{0, "T"}};
  d.Routes = {Route({0, 4})};
  return d;
}

TMapDescription MiniCity(const TMiniCity& c, std::vector<int32_t> waypoints) {
  TMapDescription d;
  d.Rails = c.Rails;
  d.Types = {{0, "T"}};
  d.Routes = {Route(std::move(waypoints))};
  return d;
}

template <typename Pred>
bool RunUntil(int32_t steps, Pred pred) {
  for (int32_t i = 0; i < steps; ++i) {
    WorldStep();
    if (pred()) return true;
  }
  return false;
}

// The first tram, out on the line, made the user's tram in a running game and driven by hand.
TTrum& Player() {
  EXPECT_TRUE(RunUntil(3000, [] { return TrumList[0]->Active != 0; }));
  TTrum& t = *TrumList[0];
  PlayerTram = &t;
  t.Viewed = 1;
  t.OnAutopilot = false;
  GameRunning = ViewingTrums = true;
  return t;
}

// Holds the player's speed (metres a tick, by the place of point 1) until an accident or the steps run out.
// With wanted, goes on past other accidents until that one (a later rule may raise the code).
template <typename SpeedOf>
uint8_t DriveUntilAccident(TTrum& t, int32_t steps, SpeedOf speedOf, uint8_t wanted = 0) {
  for (int32_t i = 0; i < steps && (wanted ? t.Accident != wanted : t.Accident == 0); ++i) {
    t.Speed = speedOf(t.Axles[1]);
    WorldStep();
  }
  return t.Accident;
}

}  // namespace

// ---------------------------------------------------------------- placing

TEST(Placing, RaisedTrackRampsAndStraightJoins) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(Loop()));
  TMap& m = w.M();
  // Rail 0, 360 m, made raised track with ramps at both ends.
  m.Rails[0].KindFlags = static_cast<uint8_t>((m.Rails[0].KindFlags & 0xF0) | kindRaisedTrack);
  m.Rails[0].Flags = 3;
  const double length = m.RailInfo[0]->Length16 / 65536.0 + m.RailInfo[0]->Fillet;
  ASSERT_NEAR(length, 360, 1e-3);
  TTrum probe;
  TAxlePoint p;
  p.Rail = p.PrevRail = 0;
  struct Case { double e, z; };
  for (const Case& k : {Case{5, 0}, Case{10, 0}, Case{60, 2}, Case{159, 5.96}, Case{200, 6}, Case{length - 60, 2},
                        Case{length - 5, 0}}) {
    p.Run = static_cast<int64_t>(k.e * 65536);
    probe.PlacePoint(p);
    EXPECT_NEAR(p.Z, k.z, 1e-3) << k.e;
  }
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w2;
  w2.WriteType("T", kPlainType);
  ASSERT_TRUE(w2.Load(MiniCity(c, {c.A[0], c.A[6]})));
  // Two rails in one straight line: the point lies on the straight even inside the fillet.
  TAxlePoint q;
  q.PrevRail = c.A[0];
  q.Rail = c.A[1];
  q.Run = 0;
  probe.PlacePoint(q);
  EXPECT_NEAR(q.X, w2.M().Rails[c.A[1]].X1, 1e-9);
  EXPECT_NEAR(q.Y, w2.M().Rails[c.A[1]].Y1, 1e-9);
  // Coincident frame points give a level frame, not NaN.
  TFrame f;
  MakeFrame({1, 2, 3}, {1, 2, 3}, f, 0.5);
  EXPECT_TRUE(std::isfinite(f.DirX) && std::isfinite(f.Horiz) && std::isfinite(f.Vert));
}

// ---------------------------------------------------------------- accidents

TEST(Accidents, DeadEndStopsTheFrontAndTheTrailingAxles) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(Loop()));
  CreateAllTrams();
  TTrum& t = Player();
  // The rail ahead of the tram loses its successor: a dead end.
  const int32_t end = t.Axles[1].Rail;
  w.M().RailInfo[end]->Next0 = w.M().RailInfo[end]->Next1 = nextNone;
  w.M().RailInfo[end]->SwitchPos = w.M().RailInfo[end]->FrontSwitchPos = nextNone;
  BuildWalkRails();
  t.ControllerCommand = 1;
  for (int i = 0; i < 2000; ++i) {
    WorldStep();
    for (int32_t k = 0; k < t.AxleCount; ++k) ASSERT_GE(t.Axles[k].Rail, 0) << "step " << i;
    ASSERT_TRUE(TTrumWorld::OccupancyAgrees()) << i;
  }
  EXPECT_EQ(t.Accident, 6);
  EXPECT_EQ(t.Axles[1].Rail, end);
  for (int32_t k = 1; k < t.AxleCount; ++k) EXPECT_EQ(t.Axles[k].Rail, end) << k;
  EXPECT_EQ(AccidentMessages[6], platform::FromUtf8("Авария! Конец пути, сход с рельс."));
}

TEST(Accidents, OverspeedOnSwitchesAndMerges) {
  const TMiniCity c = MakeMiniCity();
  // Through the bypass, crossing loop C on the far side: at 27 km/h the first switch derails the
  // tram (2); at 36 km/h over a merge only, the converging switch does (3), after the curve into the
  // merge has given its 1.
  struct Case { double fast; bool onlyAtMerge; uint8_t accident; };
  for (const Case& k : {Case{0.3, false, 2}, Case{0.4, true, 3}}) {
    TTrumWorld w;
    w.WriteType("T", kPlainType);
    ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.Bypass + 1, c.A[8]})));
    CreateAllTrams();
    TTrum& t = Player();
    // Elsewhere below 15 km/h, which no rule minds.
    const uint8_t got = DriveUntilAccident(t, 40000, [&](const TAxlePoint& front) {
      if (!k.onlyAtMerge) return k.fast;
      return front.Rail == c.A[2] || front.Rail == c.Bypass + 2 ? k.fast : 0.16;
    }, k.accident);
    EXPECT_EQ(got, k.accident) << k.fast;
  }
}

TEST(Accidents, CrossingsDerailOnlyTheUsersTram) {
  const TMiniCity c = MakeMiniCity();
  for (bool viewed : {true, false}) {
    TTrumWorld w;
    w.WriteType("T", kPlainType);
    ASSERT_TRUE(w.Load(MiniCity(c, {c.C0, c.C0 + 4})));
    CreateAllTrams();
    TTrum& t = Player();
    t.Viewed = viewed;
    int32_t crossings = 0;
    for (int i = 0; i < 40000 && t.Accident == 0; ++i) {
      // 36 km/h, above the crossing's 30, on the straight of C that crosses loops A and B.
      t.Speed = t.Axles[1].Rail == c.C0 && t.Axles[1].Run > 30 * 65536 ? 0.4 : 0.16;
      WorldStep();
      for (int32_t k = 1; k < t.AxleCount - 1; ++k) crossings += t.Axles[k].Silent;
    }
    EXPECT_GT(crossings, 0);
    EXPECT_EQ(t.Accident, viewed ? 4 : 0) << viewed;
  }
}

TEST(Accidents, TheUserRunsIntoAStandingTram) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(Loop(), 2));
  CreateAllTrams();
  ASSERT_TRUE(RunUntil(20000, [] { return TrumList[0]->Active && TrumList[1]->Active; }));
  TTrum& standing = *TrumList[1];
  standing.Traction = 0;  // it will not move again
  TTrum& t = Player();
  EXPECT_EQ(DriveUntilAccident(t, 40000, [](const TAxlePoint&) { return 0.16; }), 5);
  // Out of view, the standing tram never collides.
  EXPECT_TRUE(t.CheckCollision(0) == false);
  standing.Visible = 0;
  EXPECT_TRUE(t.CheckCollision(0));
}
