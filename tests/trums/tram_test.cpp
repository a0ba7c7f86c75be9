// Tram record, creation, placing and driving, each on a small map of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/trums/trum_world.h"
#include "world/trum_rails.h"

using namespace trum_tests;

namespace {

bool Finite(const TVec3& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

}  // namespace

// ---------------------------------------------------------------- record

TEST(TrumRecord, SetStateRisesAndLetsNormalAndOffRouteThrough) {
  struct Case { uint8_t from, to, result; };
  const Case cases[] = {{2, 3, 3}, {3, 2, 3}, {3, 0, 0}, {3, 4, 4}, {4, 3, 4}, {4, 0, 0}, {0, 1, 1}};
  for (const Case& c : cases) {
    TTrum t;
    t.State = c.from;
    t.SetState(c.to);
    EXPECT_EQ(t.State, c.result) << int(c.from) << " -> " << int(c.to);
  }
}

TEST(TrumRecord, ControllerNotchesAndTheirWalk) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  const double drive[] = {0.35, 0.7, 1.0};
  for (int n = 1; n <= 3; ++n) EXPECT_NEAR(t.ControllerValue(n), drive[n - 1], 1e-9) << n;
  const double brake[] = {-0.20588, -0.41176, -0.61765, -0.82353, -1.0};
  for (int n = 1; n <= 5; ++n) EXPECT_NEAR(t.ControllerValue(-n), brake[n - 1], 1e-4) << n;
  struct Case { double wanted, result; };
  for (const Case& c : {Case{0.5, 0.7}, Case{-0.3, -0.41176}, Case{0, 0}, Case{2, 1}, Case{-2, -1}, Case{0.1, 0.35}}) {
    t.SetController(c.wanted);
    EXPECT_NEAR(t.Controller, c.result, 1e-4) << c.wanted;
  }
  // A type without notches still drives and brakes with one, never dividing by a negative count.
  t.Model[0]->CPositions[0] = t.Model[0]->CPositions[1] = 0;
  t.SetController(0.5);
  EXPECT_DOUBLE_EQ(t.Controller, 1);
  t.SetController(-0.5);
  EXPECT_DOUBLE_EQ(t.Controller, -1);
}

// The controller lands exactly on the first notch whose value reaches the wanted one (or on the last
// notch), for small and large counts of notches on either side.
TEST(TrumRecord, SetControllerPicksTheFirstNotchThatReaches) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  for (int32_t n : {1, 2, 5, 9, 23, 24, 25, 40}) {
    t.Model[0]->CPositions[0] = t.Model[0]->CPositions[1] = n;
    for (double wanted : {1e-9, 0.15, 0.35, 0.5, 0.7, 0.99, 1.0, 3.0}) {
      for (int32_t side : {1, -1}) {
        int32_t expected = side * n;
        for (int32_t k = 1; k <= n; ++k)
          if (side * t.ControllerValue(side * k) >= wanted) {
            expected = side * k;
            break;
          }
        t.SetController(side * wanted);
        EXPECT_EQ(t.Controller, t.ControllerValue(expected)) << n << " notches, wanted " << side * wanted;
      }
    }
  }
}

// The computer driver's notches for its style come from a table for the usual counts of notches:
// the same notch SetController finds for the style's traction and brake, for every style (states
// beyond the range take the nearest end's), on both sides of the table's edge, and after the type's
// counts change.
TEST(TrumRecord, TheStylesNotchesAreThoseSetControllerFinds) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  TTrum& t = *TrumList[0];
  for (int32_t n : {0, 1, 2, 3, 7, 24, 25, 40}) {
    t.Model[0]->CPositions[0] = n;
    t.Model[0]->CPositions[1] = n == 0 ? 0 : n + 2;  // the sides differ
    for (int8_t state : {-4, -2, -1, 0, 1, 2, 3}) {
      t.ScheduleState = state;
      t.SetController(StyleOf(state).Traction);
      EXPECT_EQ(t.TractionNotch(), t.Controller) << n << " notches, state " << int(state);
      t.SetController(-StyleOf(state).Brake);
      EXPECT_EQ(t.BrakeNotch(), t.Controller) << n << " notches, state " << int(state);
    }
  }
  // The styles' notches differ where the notches allow it, so a table read for the wrong style shows.
  t.Model[0]->CPositions[0] = t.Model[0]->CPositions[1] = 9;
  t.ScheduleState = -2;
  const double slowBrake = t.BrakeNotch(), slowTraction = t.TractionNotch();
  t.ScheduleState = 2;
  EXPECT_LT(t.BrakeNotch(), slowBrake);
  EXPECT_GT(t.TractionNotch(), slowTraction);
}

// ---------------------------------------------------------------- creation

TEST(TrumCreation, TrainSizesStayWithinTheRecord) {
  struct Case { const char* arrangement; uint8_t cars; int32_t carCount, axleCount; };
  const Case cases[] = {
      {"T", 1, 1, 4},      {"W", 1, 1, 6},       {"W", 0, 1, 6},       {"W", 3, 3, 14},
      {"W", 15, 8, 34},    {"VWV-W", 1, 5, 14},  {"VWV-W", 15, 10, 26}, {"W-W", 3, 3, 10},
      {"W-W", 15, 12, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arrangement) + " x" + std::to_string(c.cars));
    TTrumWorld w;
    w.WriteType("T", std::string(kPlainType) + "Arrangement " + c.arrangement + "\n");
    ASSERT_TRUE(w.Load(Loop(c.cars)));
    CreateAllTrams();
    ASSERT_EQ(TrumCount, 1);
    TTrum& t = *TrumList[0];
    EXPECT_FALSE(t.Retired);
    EXPECT_EQ(t.CarCount, c.carCount);
    EXPECT_EQ(t.AxleCount, c.axleCount);
    EXPECT_LE(t.CarCount, MaxCars);
    EXPECT_LE(t.AxleCount - 2, MaxRealAxles);
    for (int32_t i = 1; i <= t.AxleCount - 2; ++i) EXPECT_LT(t.AxleCar[i], t.CarCount) << i;
    EXPECT_GT(t.Mass, 0);
    EXPECT_TRUE(std::isfinite(t.Traction) && std::isfinite(t.MaxSpeed) && t.MaxSpeed > 0);
    // Axles lie front to rear.
    for (int32_t i = 1; i < t.AxleCount; ++i) EXPECT_GE(t.AxleSpacing[i], 0) << i;
    t.UpdateGeometry();
    for (int32_t b = 0; b < (t.AxleCount - 2) / 2; ++b) EXPECT_TRUE(Finite(t.BogieFrames[b].Origin)) << b;
    for (int32_t car = 0; car < t.CarCount; ++car) {
      EXPECT_TRUE(Finite(t.BodyFrames[car].P1) && Finite(t.BodyFrames[car].P2)) << car;
    }
    ViewingTrums = true;
    ASSERT_TRUE(w.Run(600, true));
    EXPECT_GT(t.TripDistance, 10);
    EXPECT_EQ(t.Accident, 0);
  }
}

TEST(TrumCreation, UnusableTypesAreRefusedAtLoadAndBadRouteCountsClamped) {
  TTrumWorld w;
  w.WriteType("T", std::string(kPlainType) + "MaxSpeed 0\n");
  ASSERT_TRUE(w.Load(Loop()));
  EXPECT_NE(ModelErrors.find(platform::FromUtf8("Неверные характеристики модели T")), std::string::npos) << ModelErrors;
  EXPECT_EQ(w.M().Routes[0][0].PointCount, 0) << "the route has no fitting type left";
  CreateAllTrams();
  EXPECT_EQ(TrumCount, 0);

  TTrumWorld w2;
  w2.WriteType("T", kPlainType);
  TMapDescription d = Loop();
  d.Routes[0].Interval = 0;
  ASSERT_TRUE(w2.Load(d));
  w2.M().Routes[0][0].Interval = 0;
  w2.M().Routes[0][0].Cars = 0;
  w2.M().Routes[0][0].TrumsPlanned = 2;
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(TrumList[i]->CarCount, 1);
    EXPECT_TRUE(std::isfinite(TrumList[i]->Traction));
  }
  ASSERT_TRUE(w2.Run(500, true));
}

TEST(TrumCreation, CargoTypesOnCargoRoutesOnly) {
  TTrumWorld w;
  w.WriteType("C", std::string(kPlainType) + "Cargo\n");
  TMapDescription d = Loop();
  d.Types = {{0, "C"}};
  d.Routes = {Route({0, 4}, 0, 13), Route({0, 4}, 1, 0)};
  ASSERT_TRUE(w.Load(d));
  EXPECT_EQ(w.M().Routes[1][0].PointCount, 0) << "a passenger route gets no cargo type";
  EXPECT_NE(ModelErrors.find(platform::FromUtf8("На маршрут 2  нет подходящих моделей")), std::string::npos)
      << ModelErrors;
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 1);
  const TTrum& t = *TrumList[0];
  EXPECT_EQ(t.Delay, 9999);
  EXPECT_EQ(t.StopServed, 1);
  EXPECT_EQ(t.ScheduleState, 2);
  EXPECT_EQ(t.StopIndex, 0);
}

TEST(TrumCreation, OneAllowedTypeAlwaysAndSeveralUniformly) {
  TTrumWorld w;
  w.WriteType("A", kPlainType);
  w.WriteType("B", kPlainType);
  TMapDescription d = Loop();
  d.Types = {{0, "A"}, {1, "B"}};
  d.Routes = {Route({0, 4}, 0, 0), Route({0, 4}, 1, 0)};
  d.Routes[0].Allowed = {1};
  d.Routes[1].Allowed = {0, 1};
  ASSERT_TRUE(w.Load(d, 40));
  CreateAllTrams();
  int b0 = 0, a1 = 0;
  for (int32_t i = 0; i < TrumCount; ++i) {
    if (TrumList[i]->RouteDigit == 0) b0 += TrumList[i]->TypeName() == "B";
    else a1 += TrumList[i]->TypeName() == "A";
  }
  EXPECT_EQ(b0, 40);
  EXPECT_GT(a1, 10);
  EXPECT_LT(a1, 30);
}

TEST(TrumCreation, StartTimesFollowTheHeadwayAndFarTimesFoldByDivision) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  TMapDescription d = Loop();
  d.Routes[0].Interval = 10;
  ASSERT_TRUE(w.Load(d, 3));
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 3);
  const TRoute& r = w.M().Routes[0][0];
  ASSERT_GT(r.RoundTrip, 0);
  EXPECT_GE(r.StartOffset, 0);
  EXPECT_LT(r.StartOffset, 15000);
  for (int a = 1; a < 3; ++a) {
    const int64_t diff = int64_t{TrumList[a]->TickCounter} - TrumList[0]->TickCounter - int64_t{15000} * a;
    EXPECT_EQ(((diff % r.RoundTrip) + r.RoundTrip) % r.RoundTrip, 0) << a;
  }
  TTrum far(0, 0, 1e15);
  EXPECT_FALSE(far.Retired);
  EXPECT_GE(far.TickCounter, 0);
  EXPECT_LE(far.TickCounter, r.RoundTrip);
  EXPECT_GE(far.Delay, 0);
}

TEST(TrumCreation, TramsMadePastSwitchesFollowTheirRoute) {
  const TMiniCity c = MakeMiniCity();
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  // Through the bypass and round loop A: every tram placed along it keeps to the route.
  ASSERT_TRUE(w.Load(MiniCity(c, {c.A[0], c.Bypass + 1, c.A[8]}), 6));
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 6);
  for (int i = 0; i < 3000; ++i) {
    WorldStep();
    for (int32_t k = 0; k < TrumCount; ++k) ASSERT_LT(TrumList[k]->State, 4) << "tram " << k << " step " << i;
  }
  ASSERT_TRUE(TTrumWorld::OccupancyAgrees());
  // Trams whose start times fold onto one place wait until the one before has left.
  int32_t active = 0;
  for (int32_t k = 0; k < TrumCount; ++k) {
    if (!TrumList[k]->Active) continue;
    ++active;
    EXPECT_GT(TrumList[k]->TripDistance, 100) << k;
  }
  EXPECT_GE(active, 4);
}


// ---------------------------------------------------------------- bounds

TEST(TrumBounds, WalksEndOnAdvanceFlagCyclesAndWithoutARoundTrip) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  TMapDescription d = Loop();
  for (TRail& r : d.Rails) r.KindFlags |= railAdvance;  // a tram may stop nowhere on this loop
  ASSERT_TRUE(w.Load(d, 2));
  CreateAllTrams();
  ASSERT_TRUE(w.Run(300, true));
  for (int32_t i = 0; i < TrumCount; ++i) EXPECT_FALSE(TrumList[i]->Retired);

  // No round trip: the timetable place is taken as it is, and the walk to it ends.
  w.M().Routes[0][0].RoundTrip = 0;
  TTrum t(0, 0, 1e9);
  EXPECT_FALSE(t.Retired);
  EXPECT_EQ(t.TickCounter, 1000000000);
}

TEST(TrumBounds, RunsPastTheRangeOf32BitsOnALongRail) {
  TTrumWorld w;
  ASSERT_TRUE(LoadPlainLoop(w));
  // A rail as long as 16.16 metres can say: the network saturates its length at 2^31 - 1.
  w.M().RailInfo[0]->Length16 = INT32_MAX;
  BuildWalkRails();
  TTrum& t = *TrumList[0];
  TAxlePoint p;
  p.Rail = p.PrevRail = 0;
  p.Run = INT32_MAX - 1000;
  // One step's run takes it past 2^31 without wrapping.
  p.Run += 40000;
  EXPECT_TRUE(t.AdvanceOverRails(p, false));
  EXPECT_EQ(p.Rail, 1);
  EXPECT_EQ(p.Run, 39000 + int64_t{w.M().RailInfo[0]->EntryRun0});
}
