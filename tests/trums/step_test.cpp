// The tram step and the world step: switches, the accident rules, lights, ramps, stops, the change of
// cab at a terminus, faults, and the fleet's own services.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

// The loop with two trams of the plain type, run until both are out.
void TwoTramsOut(TTrumWorld& w) {
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(Loop(), 2));
  CreateAllTrams();
  ASSERT_TRUE(RunUntil(20000, [] { return TrumList[0]->Active && TrumList[1]->Active; }));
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

// Every point of a tram the step moved is, as PrevAxle, where it stood before the step (its click
// flag aside, which the accident rules set before the move).
bool PrevAxlesWereThePoints(const TTrum& t, const std::array<TAxlePoint, MaxAxlePoints>& before, int32_t first = 0) {
  for (int32_t i = first; i < t.AxleCount; ++i) {
    const TAxlePoint p = t.PrevAxle(i), &q = before[i];
    if (p.Rail != q.Rail || p.PrevRail != q.PrevRail || p.Run != q.Run || p.ChoiceCounter != q.ChoiceCounter) {
      ADD_FAILURE() << "tram " << t.BoardNumber << " point " << i << ": rail " << p.Rail << " run " << p.Run
                    << ", was rail " << q.Rail << " run " << q.Run;
      return false;
    }
  }
  return true;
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
    TVec3 place;
    probe.PlacePoint(p, place);
    EXPECT_NEAR(place.Z, k.z, 1e-3) << k.e;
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
  TVec3 place;
  probe.PlacePoint(q, place);
  EXPECT_NEAR(place.X, w2.M().Rails[c.A[1]].X1, 1e-9);
  EXPECT_NEAR(place.Y, w2.M().Rails[c.A[1]].Y1, 1e-9);
  // Coincident frame points give a level frame, not NaN.
  TFrame f;
  MakeFrame({1, 2, 3}, {1, 2, 3}, f, 0.5);
  EXPECT_TRUE(std::isfinite(f.DirX) && std::isfinite(f.Horiz) && std::isfinite(f.Vert));
}

// A frame is the same to the last bit as the formula through both roots gives it, for level and
// sloped pairs of points: the frames feed the collision test, so a level frame that came out only
// nearly the same would change a game's course.
TEST(Placing, FramesAreExactlyWhatTheFormulaGives) {
  auto reference = [](const TVec3& a, const TVec3& b, double x) {
    TFrame f;
    const double dx = b.X - a.X, dy = b.Y - a.Y, dz = b.Z - a.Z;
    const double c = std::sqrt(dx * dx + dy * dy);
    f.DirX = c > 0 ? dx / c : 1;
    f.DirY = c > 0 ? dy / c : 0;
    const double norm = std::sqrt(c * c + dz * dz);
    f.Horiz = norm > 0 ? c / norm : 1;
    f.Vert = norm > 0 ? dz / norm : 0;
    f.Origin = {b.X - dx * x, b.Y - dy * x, b.Z - dz * x};
    return f;
  };
  auto same = [](double u, double v) { return std::memcmp(&u, &v, sizeof u) == 0; };
  std::vector<std::pair<TVec3, TVec3>> pairs = {
      {{1, 2, 0}, {1, 2, 0}},            {{0, 0, 0}, {1e-200, 0, -0.0}},  {{0, 0, -0.0}, {3, 4, 0}},
      {{0, 0, 0}, {3, 4, -0.0}},         {{5, 5, 6}, {5, 5.5, 6}},        {{0, 0, 0}, {1e160, 1, 0}},
      {{10, 20, 0}, {11.5, 19.25, 0.3}}, {{0, 0, 2}, {0, 0, 3}}};
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double{1 << 24};
  };
  for (int32_t k = 0; k < 20000; ++k) {  // bogie-sized steps anywhere on the map, level and on ramps
    const TVec3 a{next() * 30000, next() * 30000, k % 3 == 0 ? 6.0 : 0.0};
    const double z = k % 5 == 0 ? next() * 0.5 : a.Z;
    pairs.push_back({a, {a.X + (next() - 0.5) * 4, a.Y + (next() - 0.5) * 4, z}});
  }
  for (const auto& [a, b] : pairs)
    for (const double x : {0.5, 0.3}) {
      TFrame f;
      MakeFrame(a, b, f, x);
      const TFrame r = reference(a, b, x);
      ASSERT_TRUE(same(f.DirX, r.DirX) && same(f.DirY, r.DirY) && same(f.Horiz, r.Horiz) && same(f.Vert, r.Vert) &&
                  same(f.Origin.X, r.Origin.X) && same(f.Origin.Y, r.Origin.Y) && same(f.Origin.Z, r.Origin.Z))
          << a.X << "," << a.Y << "," << a.Z << " -> " << b.X << "," << b.Y << "," << b.Z;
    }
}

// ---------------------------------------------------------------- accidents

// Points 0 and 1 pass onto the next rail in the step that takes them beyond their rail's end, and
// not before: a point that comes to rest on the end itself stays on its rail (the move walks a point
// on only when it is beyond its rail).
// A game's step leaves the frames of a tram whose cars are bounded by their lengths for later, and
// the collision test passes over such a tram when the box of its axles' places, widened by that
// reach, lies clear of the user's: every end of every car must then lie within the box. Trains
// whose cars hang from the car before or after are not bounded so, and are placed every step.
TEST(Placing, EveryCarLiesWithinItsReachOfTheAxlesPlaces) {
  struct TCase {
    const char* Arrangement;
    int32_t Cars;
    bool Bounded;
  };
  const TCase cases[] = {{"W", 1, true}, {"W", 3, true}, {"T", 2, true}, {"WW", 1, false}, {"VWV-W", 1, false},
                         {"W-W", 2, false}};
  auto within = [](const TTrum& t, const TVec3& p) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int32_t i = 1; i <= t.AxleCount - 2; ++i) {
      x0 = std::min(x0, t.AxlePlaces[i].X);
      x1 = std::max(x1, t.AxlePlaces[i].X);
      y0 = std::min(y0, t.AxlePlaces[i].Y);
      y1 = std::max(y1, t.AxlePlaces[i].Y);
    }
    const double r = t.FrameReach - 1 + 1e-6;  // the lengths alone, without the margin for rounding
    return p.X >= x0 - r && p.X <= x1 + r && p.Y >= y0 - r && p.Y <= y1 + r;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Arrangement) + " x" + std::to_string(c.Cars));
    TTrumWorld w;
    w.WriteType("T", std::string(kPlainType) + "Arrangement " + c.Arrangement + "\n");
    ASSERT_TRUE(w.Load(Loop(c.Cars)));
    CreateAllTrams();
    ASSERT_EQ(TrumCount, 1);
    TTrum& t = *TrumList[0];
    ASSERT_EQ(std::isfinite(t.FrameReach), c.Bounded) << t.FrameReach;
    ASSERT_TRUE(RunUntil(3000, [&] { return t.Active != 0; }));
    GameRunning = ViewingTrums = true;
    int32_t deferred = 0;
    for (int32_t step = 0; step < 4000; ++step) {  // twice round the loop and its corners
      WorldStep();
      deferred += t.FramesDeferred;
      t.UpdateGeometry();
      for (int32_t car = 0; car < t.CarCount && c.Bounded; ++car)
        for (const TVec3& p : {t.BodyFrames[car].P1, t.BodyFrames[car].P2, t.BodyFrames[car].Origin})
          ASSERT_TRUE(within(t, p)) << "step " << step << " car " << car << " at " << p.X << ", " << p.Y;
    }
    EXPECT_EQ(deferred > 0, c.Bounded);
    GameRunning = ViewingTrums = false;
  }
}

TEST(Placing, TheFrontPointsLeaveTheirRailJustBeyondItsEnd) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  ASSERT_TRUE(RunUntil(3000, [] { return TrumList[0]->Active != 0; }));
  TTrum& t = *TrumList[0];
  const auto axles = t.Axles;
  t.Speed = 0.5;
  const int64_t step = Metre16 / 2;
  for (int32_t k : {0, 1})
    for (int64_t beyond : {-1, 0, 1}) {
      t.Axles = axles;
      TAxlePoint& p = t.Axles[k];
      const int32_t rail = p.Rail;
      const TRailInfo& r = *w.M().RailInfo[rail];
      ASSERT_EQ(r.Next0, r.Next1);
      p.Run = r.Length16 - step + beyond;
      t.MoveAxles();
      if (beyond <= 0) {
        EXPECT_EQ(p.Rail, rail) << "point " << k << ", " << beyond;
        EXPECT_EQ(p.Run, r.Length16 + beyond) << "point " << k << ", " << beyond;
      } else {
        EXPECT_EQ(p.Rail, r.Next0) << "point " << k;
        EXPECT_EQ(p.PrevRail, rail) << "point " << k;
        EXPECT_EQ(p.Run, r.EntryRun0 + beyond) << "point " << k;
      }
    }
}

TEST(Accidents, DeadEndStopsTheFrontAndTheTrailingAxles) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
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

// A car's sway: still until a jolt, then swinging and dying out (the springs skip a car whose sway is
// at rest, so a jolt must wake them).
TEST(Sway, AJoltSwingsACarAtRestAndTheSwingDiesOut) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  t.Speed = 0.5;
  const TTrum::TCarSway rest = t.CarSway[0];
  for (int i = 0; i < 3; ++i) t.Springs();
  EXPECT_EQ(std::memcmp(&rest, &t.CarSway[0], sizeof rest), 0);
  t.Jolt(300, 0, -1);
  EXPECT_NE(t.CarSway[0].XRate, 0);
  double widest = 0;
  for (int32_t pass = 0; pass < 20000; ++pass) {
    const double x = t.CarSway[0].X;
    t.Springs();
    if (pass == 0) {
      EXPECT_NE(t.CarSway[0].X, x);
    }
    widest = std::max(widest, std::fabs(t.CarSway[0].X));
  }
  EXPECT_GT(widest, 1e-6);
  EXPECT_LT(std::fabs(t.CarSway[0].X), widest * 1e-9);
}

TEST(Accidents, TheUserRunsIntoAStandingTram) {
  TTrumWorld w;
  ASSERT_NO_FATAL_FAILURE(TwoTramsOut(w));
  TTrum& standing = *TrumList[1];
  standing.Traction = 0;  // it will not move again
  TTrum& t = Player();
  EXPECT_EQ(DriveUntilAccident(t, 40000, [](const TAxlePoint&) { return 0.16; }), 5);
  // Out of view, the standing tram never collides.
  EXPECT_TRUE(t.CheckCollision(0) == false);
  standing.Visible = 0;
  EXPECT_TRUE(t.CheckCollision(0));
}

// Cars collide when they come nearer than half their widths added, side by side or end to end,
// on either side: a car whose span lies a little further off than that is no collision.
TEST(Accidents, CarsCollideWithinHalfTheirWidths) {
  TTrumWorld w;
  ASSERT_NO_FATAL_FAILURE(TwoTramsOut(w));
  TTrum& t = *TrumList[0];
  TTrum& other = *TrumList[1];
  other.Visible = 1;
  const double reach = (t.Type().Width + other.Type().Width) / 2;
  ASSERT_GT(reach, 1);
  const TVec3 p1{1000, 1000, 0}, p2{1015, 1000, 0};
  for (int32_t c = 0; c < t.CarCount; ++c) {
    t.BodyFrames[c].P1 = p1;
    t.BodyFrames[c].P2 = p2;
    t.BodyFrames[c].Origin = p1;
  }
  struct TCase {
    double Dx, Dy;
    bool Hits;
  };
  const TCase cases[] = {{0, reach - 0.05, true},       {0, reach + 0.05, false},
                         {0, -(reach - 0.05), true},    {0, -(reach + 0.05), false},
                         {15 + reach - 0.05, 0, true},  {15 + reach + 0.05, 0, false},
                         {-15 - reach + 0.05, 0, true}, {-15 - reach - 0.05, 0, false}};
  for (const TCase& c : cases) {
    for (int32_t d = 0; d < other.CarCount; ++d) {
      other.BodyFrames[d].P1 = {p1.X + c.Dx, p1.Y + c.Dy, 0};
      other.BodyFrames[d].P2 = {p2.X + c.Dx, p2.Y + c.Dy, 0};
      other.BodyFrames[d].Origin = other.BodyFrames[d].P1;
    }
    EXPECT_EQ(!t.CheckCollision(0), c.Hits) << c.Dx << " " << c.Dy;
  }
}

TEST(Accidents, ASwitchThrownUnderAStandingTrainDerailsTheMiddleAxles) {
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", std::string(kPlainType) + "Arrangement W-W\n");
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.A[8]})));
  CreateAllTrams();
  TTrum& t = *TrumList[0];
  // Until the front is past the switch at the end of A0 and the rear still before it.
  ASSERT_TRUE(RunUntil(40000, [&] { return t.Axles[1].Rail == c.A[1] && t.Axles[t.AxleCount - 2].Rail == c.A[0]; }));
  TRailInfo& sw = *w.M().RailInfo[c.A[0]];
  ASSERT_EQ(sw.SwitchPos, c.A[1]);
  sw.SwitchPos = sw.Next0 == c.A[1] ? sw.Next1 : sw.Next0;  // thrown by hand under the train
  ASSERT_TRUE(RunUntil(3000, [&] { return t.Accident != 0; }));
  EXPECT_EQ(t.Accident, 7);
  // Pushed on by hand, the last point still follows the way the front took.
  t.OnAutopilot = false;
  for (int i = 0; i < 3000 && t.Axles[t.AxleCount - 1].Rail == c.A[0]; ++i) {
    t.Speed = 0.1;
    WorldStep();
  }
  EXPECT_EQ(t.Axles[t.AxleCount - 1].Rail, c.A[1]) << "the last point follows the front";
}

// ---------------------------------------------------------------- switches and lights

TEST(Switches, TramsThrowSwitchesTheirWayByCurrentUnderEitherRule) {
  const TMiniCity c = MakeMiniCity();
  for (bool electroLeft : {false, true}) {
    TTrumWorld w;
    w.WriteType("T", kPlainType);
    ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.Bypass + 1, c.A[8]})));
    ElectroLeft = electroLeft;
    CreateAllTrams();
    TTrum& t = *TrumList[0];
    TRailInfo& sw = *w.M().RailInfo[c.A[0]];
    const int32_t other = sw.Next0 == c.Bypass ? sw.Next1 : sw.Next0;
    int32_t throws = 0;
    for (int i = 0; i < 30000; ++i) {  // a few laps at the 30 km/h of the crossings and merges
      if (Occupancy[c.A[0]] == 0) sw.SwitchPos = other;  // set against the route before every pass
      WorldStep();
      if (t.SwitchPulse == 1 && t.Axles[1].Rail == c.A[0]) {
        ++throws;
        EXPECT_EQ(sw.SwitchPos, c.Bypass) << electroLeft;
      }
      ASSERT_LT(t.State, 4) << electroLeft << " step " << i;
    }
    EXPECT_GT(throws, 0) << electroLeft;
    EXPECT_GT(t.TripDistance, 2000);
  }
  ElectroLeft = false;
}

TEST(Switches, TheDriverThrowsASwitchByHand) {
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.Bypass + 1, c.A[8]})));
  w.M().Rails[c.A[0]].Param = 0;  // never thrown by a passing tram
  CreateAllTrams();
  TTrum& t = *TrumList[0];
  TRailInfo& sw = *w.M().RailInfo[c.A[0]];
  const int32_t other = sw.Next0 == c.Bypass ? sw.Next1 : sw.Next0;
  sw.SwitchPos = other;
  int32_t flippedAt = -1, startedAt = -1;
  double driverDoor = 0;
  for (int i = 0; i < 30000 && flippedAt < 0; ++i) {
    WorldStep();
    if (t.ParkCounter == 2 && startedAt < 0) startedAt = i;
    driverDoor = std::max(driverDoor, t.DriverDoorState);
    if (sw.SwitchPos == c.Bypass) {
      flippedAt = i;
      EXPECT_EQ(t.ParkCounter, 201);
      EXPECT_EQ(t.Speed, 0);
    }
  }
  ASSERT_GE(flippedAt, 0);
  EXPECT_GE(flippedAt - startedAt, 199);
  EXPECT_GT(driverDoor, 0.5);
  ASSERT_TRUE(RunUntil(1000, [&] { return t.ParkCounter == 0; }));
  EXPECT_EQ(t.DriverDoorState, 0);
  ASSERT_TRUE(RunUntil(3000, [&] { return t.Axles[1].Rail == c.Bypass; }));
  EXPECT_LT(t.State, 4);
}

TEST(Lights, TramsWaitOnRedAndGoOnGreen) {
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.A[8]}), 3));
  CreateAllTrams();
  int32_t waitsOnRed = 0, passes = 0;
  int32_t before[MaxTrums] = {};
  for (int i = 0; i < 30000; ++i) {
    for (int32_t k = 0; k < TrumCount; ++k) before[k] = TrumList[k]->Axles[1].Rail;
    WorldStep();
    const bool red = Occupancy[c.Light] == 256;
    for (int32_t k = 0; k < TrumCount; ++k) {
      const TTrum& t = *TrumList[k];
      if (red && t.Active && t.Speed == 0 && t.Axles[1].Rail == c.A[12]) ++waitsOnRed;
      if (before[k] == c.A[12] && t.Axles[1].Rail == c.A[0]) {
        ++passes;
        EXPECT_FALSE(red && t.Speed < 0.01) << "a standing tram does not start into a red light";
      }
    }
  }
  EXPECT_GT(waitsOnRed, 0);
  EXPECT_GT(passes, 3);
  EXPECT_TRUE(TTrumWorld::OccupancyAgrees());
}

// ---------------------------------------------------------------- stops, terminus, bell, faults

TEST(Stops, ServingTheLastStopSetsTheNextTimetablePointOneRoundTripOn) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  const TRoute& r = w.M().Routes[0][0];
  ASSERT_EQ(r.StopCount, 1);
  bool wasServed = true;
  int32_t served = 0;
  for (int i = 0; i < 12000; ++i) {
    WorldStep();
    const bool now = t.StopServed && t.Axles[1].Rail == 2;
    if (now && !wasServed) {
      ++served;
      EXPECT_EQ(t.StopIndex, 0);
      EXPECT_EQ(t.Delay, r.StopTimes[0] + r.RoundTrip - t.TickCounter);
      EXPECT_GE(t.Passengers, 0);
      EXPECT_LE(t.Passengers, t.Capacity);
    }
    wasServed = t.Axles[1].Rail == 2 ? t.StopServed != 0 : false;
  }
  EXPECT_GE(served, 2);
}

TEST(Stops, ATypeWithoutDoorWidthAndARouteWithoutStopsStillRun) {
  TTrumWorld w;
  w.WriteType("T", std::string(kPlainType) + "DoorWidth 0\n");
  ASSERT_TRUE(w.Load(Loop()));
  CreateAllTrams();
  TTrum& t = *TrumList[0];
  EXPECT_EQ(t.DoorFlow, 0);
  ASSERT_TRUE(RunUntil(12000, [&] { return t.StopServed && t.Axles[1].Rail == 2; }));
  ASSERT_TRUE(RunUntil(3000, [&] { return t.Axles[1].Rail == 3; })) << "the exchange ends and the tram goes on";

  TTrumWorld w2;
  w2.WriteType("T", kPlainType);
  ASSERT_TRUE(w2.Load(Loop()));
  w2.M().Routes[0][0].StopCount = 0;  // the stops recorded and the map disagree
  CreateAllTrams();
  TTrum& u = *TrumList[0];
  ASSERT_TRUE(RunUntil(12000, [&] { return u.StopServed && u.Axles[1].Rail == 2; }));
  EXPECT_EQ(u.StopIndex, 0);
  ASSERT_TRUE(RunUntil(3000, [&] { return u.Axles[1].Rail == 3; }));
}

TEST(Terminus, TheDriverChangesCabsOnTheReversingTwin) {
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", std::string(kPlainType) + "DoubleSided\n");
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.Stop})));
  CreateAllTrams();
  TTrum& t = *TrumList[0];
  int32_t reversals = 0;
  uint8_t reversed = t.Reversed;
  for (int i = 0; i < 20000; ++i) {
    const std::array<TAxlePoint, MaxAxlePoints> before = t.Axles;
    const bool moves = t.Active != 0;
    WorldStep();
    if (moves) {
      ASSERT_TRUE(PrevAxlesWereThePoints(t, before)) << i;
    }
    if (t.Reversed != reversed) {
      ++reversals;
      reversed = t.Reversed;
      EXPECT_EQ(t.Axles[1].Rail, c.Twin);
      for (int32_t k = 1; k < t.AxleCount - 1; ++k) EXPECT_EQ(t.Axles[k].Rail, c.Twin) << k;
      EXPECT_EQ(t.DriverOffset < 0, t.Reversed != 0) << "driven from the rear cab when reversed";
    }
    ASSERT_LT(t.State, 4) << i;
    ASSERT_EQ(t.Accident, 0);
  }
  EXPECT_GE(reversals, 1);
  EXPECT_TRUE(TTrumWorld::OccupancyAgrees());
  // A change of cab with an axle on another rail does nothing.
  for (int32_t k = 1; k < t.AxleCount - 1; ++k) t.Axles[k].Rail = c.Stop;
  t.Axles[t.AxleCount - 2].Rail = c.Outward;
  t.Speed = 0;
  t.PassDoorState = t.DriverDoorState = 0;
  const uint8_t before = t.Reversed;
  t.Reverse();
  EXPECT_EQ(t.Reversed, before);
  EXPECT_EQ(t.Axles[1].Rail, c.Stop);
}

TEST(Bell, ABellHeldWhenTheAutopilotTakesOverIsDropped) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  ASSERT_TRUE(RunUntil(3000, [&] { return t.Active != 0; }));
  PlayerTram = &t;
  t.OnAutopilot = false;
  t.CmdBell = 1;
  ASSERT_TRUE(w.Run(5, true));
  EXPECT_EQ(t.Bell, 1);
  EXPECT_FALSE(RailIsFreeFor(t.Axles[1].Rail, -1, 0xFFFF)) << "the ringing tram blocks its rails";
  t.OnAutopilot = true;  // the bell is still held
  ASSERT_TRUE(w.Run(5, true));
  EXPECT_EQ(t.Bell, 0);
  EXPECT_GT(Occupancy[t.Axles[1].Rail], 0) << "the tram marks its rails again";
  EXPECT_TRUE(TTrumWorld::ReleaseLeavesOnlyLights());
}

TEST(Faults, AFaultInTheStepIsReportedOnceAndRetiresTheTram) {
  TTrumWorld w;
  ASSERT_NO_FATAL_FAILURE(TwoTramsOut(w));
  (void)platform::TakeReports();
  TTrum& broken = *TrumList[1];
  PlayerTram = TrumList[0];
  broken.Axles[1].Rail = -5;  // nothing a step may index with
  WorldStep();
  auto reports = platform::TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text.rfind("Error in Trums.TTrum.Move!\r\n", 0), 0u) << reports[0].Text;
  EXPECT_NE(reports[0].Text.find("\r\nTrum.Name = T."), std::string::npos);
  EXPECT_TRUE(broken.Retired);
  EXPECT_FALSE(broken.Active);
  EXPECT_EQ(PlayerTram->Accident, 8);
  ASSERT_TRUE(w.Run(100, true));
  EXPECT_TRUE(platform::TakeReports().empty());
  EXPECT_TRUE(TTrumWorld::ReleaseLeavesOnlyLights());
}

// ---------------------------------------------------------------- the fleet's services

TEST(Fleet, DayAngleFollowsTheClock) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  w.Clock.Day = 0.75;  // 18:00:00
  WorldStep();
  EXPECT_NEAR(DayAngle, 1.5 * std::numbers::pi, 1e-9);
  EXPECT_EQ(TickCount, 1);
}

TEST(Fleet, RouteStatisticsListTheRoutesInTheirOrder) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  TMapDescription d = Loop();
  d.Routes = {Route({0, 4}, 0, 11), Route({0, 4}, 0, 0)};
  ASSERT_TRUE(w.Load(d));
  w.M().Routes[0][0].TrumsOut = 2;
  w.M().Routes[0][0].TrumsPlanned = 3;
  w.M().Routes[0][11].TrumsOut = 0;
  w.M().Routes[0][11].TrumsPlanned = 1;
  std::string text;
  RouteStatistics(text);
  EXPECT_EQ(platform::ToUtf8(text), "1 : 2 (3)\r\n1А: 0 (1)\r\nИтого 2 (4)");
}

TEST(Fleet, LightAndStopListsGiveTheScansResults) {
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.A[8]})));
  TMap& listed = w.M();
  TMap scanned;
  testing_support::TMapDescription d = MiniCity(c, {c.A[0], c.A[8]});
  ASSERT_TRUE(testing_support::LoadMapDescription(scanned, d));
  listed.ListLightsAndStops();
  std::vector<int16_t> a(listed.RailCount), b(scanned.RailCount);
  for (int32_t tick = 0; tick < 20000; tick += 7) {
    const uint32_t seed = platform::RandSeed;
    listed.UpdateLights(tick, a.data());
    listed.UpdateStops(tick == 0, 2.0);
    platform::RandSeed = seed;
    scanned.UpdateLights(tick, b.data());
    scanned.UpdateStops(tick == 0, 2.0);
  }
  EXPECT_EQ(a, b);
  for (int32_t i = 0; i < listed.RailCount; ++i) EXPECT_EQ(listed.Rails[i].Load, scanned.Rails[i].Load) << i;
}

// ---------------------------------------------------------------- driving

TEST(Driving, TheComputerKeepsToTheStyleAndTheLimitsAhead) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  const double styles[5][2] = {{20, 0.5}, {30, 0.5}, {40, 0.4}, {999, 0.2}, {999, 0}};  // top speed, slack
  int32_t checked = 0;
  bool early = false;
  int8_t styleAfterStop = 99;
  for (int i = 0; i < 12000; ++i) {
    // Much too early on the way to the stop: the driver takes it slowly from there.
    if (!early && t.Active && t.Axles[1].Rail == 1) {
      t.Delay = 20000;
      early = true;
    }
    const bool wasServed = t.StopServed;
    WorldStep();
    if (early && !wasServed && t.StopServed && styleAfterStop == 99) styleAfterStop = t.ScheduleState;
    if (!t.Active || t.Speed == 0) continue;
    const double top = styles[t.ScheduleState + 2][0], keep = 1 - styles[t.ScheduleState + 2][1];
    const TRailInfo& rear = *w.M().RailInfo[t.RearMark.Rail];
    EXPECT_LE(t.TargetSpeed, top / 90 + 1e-12);
    EXPECT_LE(t.TargetSpeed, keep * rear.Limit / 90 + 1e-12);
    ++checked;
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(styleAfterStop, -2);
}

TEST(Driving, RampStatesOfRaisedTrack) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TMap& m = w.M();
  m.Rails[0].KindFlags = static_cast<uint8_t>((m.Rails[0].KindFlags & 0xF0) | kindRaisedTrack);
  m.Rails[0].Flags = 3;
  BuildWalkRails();
  TTrum& t = *TrumList[0];
  t.Axles[0].Rail = 0;
  struct Case { double e; int32_t state; };
  for (const Case& c : {Case{5, 2}, Case{50, -1}, Case{200, 2}, Case{310, 1}, Case{355, 2}}) {
    t.Axles[0].Run = static_cast<int64_t>(c.e * 65536);
    EXPECT_EQ(t.RampState(), c.state) << c.e;
  }
  t.Axles[0].Rail = 1;
  EXPECT_EQ(t.RampState(), 0);
}

TEST(Fleet, TheUsersTramMovesAfterTheTramAheadOnItsRail) {
  TTrumWorld w;
  ASSERT_NO_FATAL_FAILURE(TwoTramsOut(w));
  TTrum& player = *TrumList[0];
  TTrum& other = *TrumList[1];
  PlayerTram = &player;
  TAxlePoint& q = other.Axles[other.AxleCount - 2];
  q.Rail = player.Axles[0].Rail;
  for (int64_t offset : {int64_t{1000}, int64_t{-1000}}) {
    q.Run = player.Axles[0].Run + offset;
    TrumsByDelay[0] = &player;
    TrumsByDelay[1] = &other;
    BringPlayerTramForward();
    EXPECT_EQ(TrumsByDelay[0], offset > 0 ? &other : &player) << offset;
    TrumsByDelay[0] = &other;
    TrumsByDelay[1] = &player;
    BringPlayerTramForward();
    EXPECT_EQ(TrumsByDelay[0], offset > 0 ? &other : &player) << offset;
  }
  PlayerTram = nullptr;
}

// The user's tram waiting to appear, brought forward past the tram ahead on its rail: the step still
// lets the waiting tram appear, and not the running one.
TEST(Fleet, AWaitingUsersTramBroughtForwardStillAppears) {
  TTrumWorld w;
  ASSERT_NO_FATAL_FAILURE(TwoTramsOut(w));
  TTrum& player = *TrumList[0];
  TTrum& other = *TrumList[1];
  player.ReleaseRails(true);  // back to waiting where it stands, its way free
  player.ReleaseRails(false);
  player.Active = 0;
  --player.Route->TrumsOut;
  --TrumsOut;
  player.Delay = other.Delay - 1000;  // sorted first, so that the other tram is brought before it
  TAxlePoint& q = other.Axles[other.AxleCount - 2];
  q.Rail = player.Axles[0].Rail;
  q.Run = player.Axles[0].Run + 1000;
  PlayerTram = &player;
  WorldStep();
  PlayerTram = nullptr;
  EXPECT_TRUE(player.Active);
  EXPECT_EQ(TrumsOut, 2);
}

TEST(Terminus, ChangingCabsWhereTheRouteGoesOnIsOffRoute) {
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.Stop})));
  CreateAllTrams();
  TTrum& t = *TrumList[0];
  // The user drives onto the terminal stop and halts there.
  ASSERT_TRUE(RunUntil(40000, [&] { return t.Axles[1].Rail == c.Stop; }));
  PlayerTram = &t;
  t.OnAutopilot = false;
  t.ControllerCommand = 0.35;
  ASSERT_TRUE(RunUntil(3000, [&] { return t.Axles[t.AxleCount - 2].Rail == c.Stop; }));
  t.ControllerCommand = -1;
  t.CmdCloseDoors = 1;
  ASSERT_TRUE(RunUntil(3000, [&] { return t.Speed == 0 && t.PassDoorState == 0; }));
  ASSERT_EQ(t.Axles[1].Rail, c.Stop);
  ASSERT_LT(t.State, 4);
  // Told that the route goes on here, the change of cab takes the tram off its route.
  const int32_t count = w.M().Routes[0][0].ChoiceCount;
  ASSERT_GT(count, 1);
  while (t.ChoiceAt(t.Axles[1].ChoiceCounter) == 2) t.Axles[1].ChoiceCounter = static_cast<uint16_t>((t.Axles[1].ChoiceCounter + 1) % count);
  t.CmdReverse = 1;
  WorldStep();
  EXPECT_EQ(t.Reversed, 1);
  EXPECT_EQ(t.State, 4);
  EXPECT_EQ(t.Axles[1].Rail, c.Twin);
  EXPECT_EQ(t.CmdReverse, 0) << "the command is consumed";
  // Off its route the front point stays where the change of cab put it, and where it was before
  // stays too; the axles behind run on.
  const TAxlePoint front = t.PrevAxle(0);
  t.ControllerCommand = 0.35;
  for (int32_t i = 0; i < 100; ++i) {
    const std::array<TAxlePoint, MaxAxlePoints> before = t.Axles;
    WorldStep();
    ASSERT_TRUE(PrevAxlesWereThePoints(t, before, 1)) << i;
    ASSERT_EQ(t.PrevAxle(0).Run, front.Run) << i;
    ASSERT_EQ(t.PrevAxle(0).Rail, front.Rail) << i;
  }
  EXPECT_GT(t.Speed, 0);
  ASSERT_TRUE(w.Run(200, true));
}

// ---------------------------------------------------------------- the timetable over many laps

namespace {

// Runs the fleet of one route; at every stop the first tram serves, how early it was there by its
// timetable (the delay it carried up to the stop).
std::vector<int32_t> DelaysAtStops(int32_t steps) {
  std::vector<int32_t> delays;
  TTrum& t = *TrumList[0];
  for (int32_t i = 0; i < steps; ++i) {
    const bool served = t.StopServed;
    const int32_t delay = t.Delay;
    WorldStep();
    if (!served && t.StopServed && Map->Rails[t.Axles[1].Rail].Flags >= 64) delays.push_back(delay);
  }
  return delays;
}

}  // namespace

TEST(Timetable, TheRoundTripIsTakenOffOnceACycle) {
  const TMiniCity c = MakeMiniCity();
  struct Case { const char* name; std::vector<int32_t> waypoints; bool doubleSided; };
  const Case cases[] = {
      // Two laps of loop A a cycle, the first through the bypass: the first way point is passed twice.
      {"twice past the first way point", {c.A[0], c.Bypass + 1, c.A[5], c.A[2]}, false},
      // Out from the terminal stop and back to it: the last point arrives on it, then the cab changes.
      {"from the terminal stop", {c.Stop, c.A[8]}, true},
  };
  for (const Case& k : cases) {
    TTrumWorld w;
    w.WriteType("T", std::string(kPlainType) + (k.doubleSided ? "DoubleSided\n" : ""));
    ASSERT_TRUE(w.Load(MiniCity(c, k.waypoints))) << k.name;
    CreateAllTrams();
    const TRoute& r = w.M().Routes[0][0];
    ASSERT_GT(r.RoundTrip, 0);
    const std::vector<int32_t> delays = DelaysAtStops(12 * r.RoundTrip);
    ASSERT_GE(delays.size(), 12u) << k.name;
    // Early or late by minutes at some stops, but never by a round trip: the timetable does not drift.
    for (size_t i = 0; i < delays.size(); ++i)
      EXPECT_LT(std::abs(delays[i]), r.RoundTrip / 2) << k.name << " stop " << i << " of " << delays.size();
    EXPECT_EQ(TrumList[0]->State, 0) << k.name;
  }
}

// ---------------------------------------------------------------- the computer driver in a game

TEST(Autopilot, TramsInAGameSlowForMergesAheadAndNeverDerail) {
  // Round loop A the straight way: the merges of the bypass and of the way back from the terminal
  // lie straight ahead, the rails after them limited to 30 km/h. Late trams drive as fast as they may.
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.A[5]}), 3));
  CreateAllTrams();
  GameRunning = ViewingTrums = true;
  int32_t merges = 0;
  std::vector<int32_t> onRail(TrumCount, -1);
  for (int32_t i = 0; i < 30000; ++i) {
    for (int32_t k = 0; k < TrumCount; ++k) TrumList[k]->Delay = std::min(TrumList[k]->Delay, -7000);
    WorldStep();
    for (int32_t k = 0; k < TrumCount; ++k) {
      const TTrum& t = *TrumList[k];
      ASSERT_EQ(t.Accident, 0) << "tram " << k << " step " << i << " on rail " << t.Axles[1].Rail;
      if (t.Axles[1].Rail != onRail[k] && (t.Axles[1].Rail == c.A[2] || t.Axles[1].Rail == c.A[4])) ++merges;
      onRail[k] = t.Axles[1].Rail;
    }
  }
  EXPECT_GT(merges, 20);
}

TEST(Autopilot, AnAccidentClearsOnceTheTramHasStoppedAndItDrivesOn) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  ASSERT_TRUE(RunUntil(3000, [&] { return t.Active && t.Speed > 0.2; }));
  GameRunning = ViewingTrums = true;
  t.Accident = 3;  // as after a merge taken too fast
  ASSERT_TRUE(RunUntil(1000, [&] { return t.Accident == 0; })) << "speed " << t.Speed;
  const double trip = t.TripDistance;
  ASSERT_TRUE(RunUntil(1000, [&] { return t.TripDistance > trip + 50; }));
  EXPECT_EQ(t.Accident, 0);
}

TEST(Autopilot, AnEarlyHeavyTrainClimbsTheRamp) {
  // Three cars of a type driven from one unit round loop B, whose raised section begins with a
  // climbing ramp; the driver is much too early and keeps its gentlest traction.
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  TMapDescription d = MiniCity(c, {c.B0, c.B0 + 5});
  d.Routes[0].Cars = 3;
  ASSERT_TRUE(w.Load(d));
  CreateAllTrams();
  TTrum& t = *TrumList[0];
  ASSERT_EQ(t.CarCount, 3);
  int32_t standing = 0, longest = 0, climbs = 0;
  bool onRamp = false;
  for (int32_t i = 0; i < 40000; ++i) {
    t.ScheduleState = -2;
    WorldStep();
    if (!t.Active) continue;
    standing = t.Speed == 0 ? standing + 1 : 0;
    longest = std::max(longest, standing);
    const bool ramp = t.RampState() == -1;
    if (ramp && !onRamp) ++climbs;
    onRamp = ramp;
  }
  EXPECT_GE(climbs, 2);
  EXPECT_LT(longest, 25 * 60) << "a tram stood for more than a minute";
}

// A rail's freedom asks every one of its links, those of rails with more links than the step keeps
// beside a rail's limits as much as the first ones: each link of such rails of the synthetic city
// holds the rail alone, in turn, and its owner's own link does not.
TEST(Rails, EveryLinkOfARailWithManyLinksTakesItsFreedom) {
  TTrumWorld w;
  ASSERT_TRUE(w.LoadCity({}));
  CreateAllTrams();  // the step's tables of the rails
  int32_t rails = 0, most = 0;
  for (int32_t rail = 0; rail < Map->RailCount && rails < 200; ++rail) {
    const TRailInfo* r = Map->RailInfo[rail];
    if (!r) continue;
    int32_t n = 0;
    while (n < MaxLinks && r->Links[n] >= 0) ++n;
    if (n <= 4) continue;
    ++rails;
    most = std::max(most, n);
    ASSERT_TRUE(RailIsFree(rail)) << rail;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t link = r->Links[j];
      if (link == rail) continue;
      Occupancy[link] = 256;  // a red light: not free for all, free for a body
      EXPECT_FALSE(RailIsFree(rail)) << rail << " link " << j << " of " << n;
      EXPECT_FALSE(RailIsFreeFor(rail, -1, 0xFFFF)) << rail << " link " << j;
      EXPECT_TRUE(RailIsFreeFor(rail, -1, 0xFF)) << rail << " link " << j;
      EXPECT_TRUE(RailIsFreeFor(rail, link, 0xFFFF)) << rail << " its own link " << j;
      Occupancy[link] = 0;
    }
  }
  EXPECT_GT(rails, 10);
  EXPECT_GT(most, 5);
}

// Passing the end of a plain rail (no switch, no third way) takes its one way on without reading the
// rail's record: that holds only while nothing sets such a rail's switch positions elsewhere. A
// city run with its trams appearing, passing and walking keeps every one of them there.
TEST(Rails, APlainRailsSwitchPositionsStayAtItsWayOn) {
  TTrumWorld w;
  ASSERT_TRUE(w.LoadCity({}));
  w.PlanTrums(200);
  CreateAllTrams();
  for (int32_t i = 0; i < 3000; ++i) WorldStep();
  ASSERT_GT(TrumsOut, 100);
  int32_t plain = 0;
  for (int32_t rail = 0; rail < Map->RailCount; ++rail) {
    const TRailInfo* r = Map->RailInfo[rail];
    if (!r || r->Next0 != r->Next1 || r->ThirdWay >= 0) continue;
    ++plain;
    ASSERT_EQ(r->SwitchPos, r->Next0) << rail;
    ASSERT_EQ(r->FrontSwitchPos, r->Next0) << rail;
  }
  EXPECT_GT(plain, 1000);
}

TEST(Fleet, EveryPointKnowsWhereTheStepMovedItFrom) {
  // A city's fleet in a game: points pass rail ends, switches and crossings, trams derail and stand.
  TTrumWorld w;
  ASSERT_TRUE(w.LoadCity({.RailCount = 30000, .RouteCount = 60, .Seed = 3}));
  CreateAllTrams();
  for (int32_t step = 0; step < 4000; ++step) WorldStep();  // most trams out
  GameRunning = ViewingTrums = true;
  for (int32_t i = 0; i < TrumCount; ++i) TrumList[i]->Visible = i % 2;
  std::vector<std::array<TAxlePoint, MaxAxlePoints>> before(TrumCount);
  std::vector<uint8_t> moves(TrumCount);
  int32_t passed = 0;
  for (int32_t step = 0; step < 1500; ++step) {
    for (int32_t i = 0; i < TrumCount; ++i) {
      before[i] = TrumList[i]->Axles;
      moves[i] = TrumList[i]->Active && !TrumList[i]->Retired;
    }
    WorldStep();
    for (int32_t i = 0; i < TrumCount; ++i) {
      if (!moves[i]) continue;
      ASSERT_TRUE(PrevAxlesWereThePoints(*TrumList[i], before[i])) << "step " << step;
      passed += TrumList[i]->Axles[1].Rail != before[i][1].Rail;
    }
  }
  EXPECT_GT(passed, 100);
  // A tram that has gone off its route leaves its front point where it is: where the point was
  // before stays what it was.
  TTrum* moving = nullptr;
  for (int32_t i = 0; i < TrumCount && !moving; ++i)
    if (TrumList[i]->Active && TrumList[i]->State < 4 && TrumList[i]->Speed > 0.1) moving = TrumList[i];
  ASSERT_TRUE(moving);
  const TAxlePoint front = moving->PrevAxle(0);
  moving->SetState(4);
  for (int32_t step = 0; step < 3; ++step) {
    WorldStep();
    EXPECT_EQ(moving->PrevAxle(0).Run, front.Run);
    EXPECT_EQ(moving->PrevAxle(0).Rail, front.Rail);
  }
  GameRunning = ViewingTrums = false;
}
