// The synthetic cities with their whole fleets, run for a long time with the occupancy invariant
// and the invariants of the timetable and the computer driver checked.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

int32_t SoakSteps() {
  if (const char* s = std::getenv("KANDOR_SOAK_STEPS")) return std::atoi(s);
  return 100000;
}

// The full city; KANDOR_SOAK_SMALL_CITY=1 takes a small one for quick runs.
testing_support::TCityOptions SoakCity() {
  if (std::getenv("KANDOR_SOAK_SMALL_CITY")) return {.RailCount = 30000, .RouteCount = 60, .Seed = 3};
  return {};
}

// What must hold of every tram through a long run, checked after every step: its timetable clock
// does not run away (a tram is never early by more than one and a half round trips: its next
// timetable point is at most a round trip ahead), no tram has an accident under a game's rules, and
// no tram stands for minutes while its way is free. (A tram may fall further behind where its
// timetable is tighter than its track allows; that is no fault of the clock.)
class TFleetWatch {
 public:
  static constexpr int32_t LongestFreeStand = 25 * 60 * 4;  // four simulated minutes

  void Check(int32_t step) {
    Standing.resize(TrumCount, 0);
    for (int32_t k = 0; k < TrumCount && Fault.empty(); ++k) {
      const TTrum& t = *TrumList[k];
      if (!t.Active || t.Retired || !t.Route) continue;
      const std::string who = "step " + std::to_string(step) + ": tram " + std::to_string(k) + " on rail " +
                              std::to_string(t.Axles[1].Rail);
      if (t.Delay > int64_t{t.Route->RoundTrip} * 3 / 2)
        Fault = who + " is " + std::to_string(t.Delay) + " ticks early on a round trip of " + std::to_string(t.Route->RoundTrip);
      if (GameRunning && t.Accident != 0) Fault = who + " has accident " + std::to_string(t.Accident);
      // Standing with the way ahead free and the doors shut: neither waiting nor serving a stop.
      const bool stalled = t.Speed == 0 && t.TargetSpeed > 0 && t.PassDoorState == 0 && t.ParkCounter == 0;
      Standing[k] = stalled ? Standing[k] + 1 : 0;
      LongestStand = std::max(LongestStand, Standing[k]);
      if (Standing[k] > LongestFreeStand) Fault = who + " has stood for " + std::to_string(Standing[k] / 25) + " s with its way free";
    }
  }

  std::string Fault;  // the first invariant broken
  int32_t LongestStand = 0;

 private:
  std::vector<int32_t> Standing;  // per tram: steps stood with the way free
};

// Runs the loaded fleet: the second half as in a game with every tram in view, so the derailment
// rules judge every step.
void RunWatched(int32_t steps) {
  TFleetWatch watch;
  for (int32_t i = 0; i < steps; ++i) {
    if (i == steps / 2) {
      GameRunning = ViewingTrums = true;
      for (int32_t k = 0; k < TrumCount; ++k) TrumList[k]->Visible = 1;
    }
    WorldStep();
    watch.Check(i);
    ASSERT_EQ(watch.Fault, "");
    if (i % 97 == 0 || i == steps - 1) {
      std::string detail;
      ASSERT_TRUE(TTrumWorld::OccupancyAgrees(&detail)) << "step " << i << ": " << detail;
    }
  }
  std::printf("longest stand with the way free: %d s\n", watch.LongestStand / 25);
}

}  // namespace

TEST(Soak, TheCityOfLinesKeepsItsTimetableAndItsTramsOnTheRails) {
  TTrumWorld w;
  ASSERT_TRUE(w.LoadLineCity(8));
  CreateAllTrams();
  ASSERT_GT(TrumCount, 24);
  RunWatched(SoakSteps());
  int32_t moved = 0;
  for (int32_t i = 0; i < TrumCount; ++i) moved += TrumList[i]->TripDistance > 1000;
  EXPECT_EQ(moved, TrumCount);
  EXPECT_TRUE(platform::TakeReports().size() <= 1);
  EXPECT_TRUE(TTrumWorld::ReleaseLeavesOnlyLights());
}

TEST(Soak, TheSyntheticCityRunsWithItsMarksBalanced) {
  TTrumWorld w;
  ASSERT_TRUE(w.LoadCity(SoakCity()));
  CreateAllTrams();
  ASSERT_GT(TrumCount, 30);
  RunWatched(SoakSteps());
  int32_t accidents = 0, offRoute = 0, moved = 0;
  for (int32_t i = 0; i < TrumCount; ++i) {
    const TTrum& t = *TrumList[i];
    accidents += t.Accident != 0;
    offRoute += t.State == 4;
    moved += t.TripDistance > 100;
  }
  RecordProperty("trums", TrumCount);
  RecordProperty("out", TrumsOut);
  std::printf("trums %d out %d moved %d accidents %d off route %d\n", TrumCount, TrumsOut, moved, accidents, offRoute);
  EXPECT_EQ(accidents, 0);
  EXPECT_GT(TrumsOut, TrumCount / 2);
  EXPECT_TRUE(platform::TakeReports().size() <= 1);  // the environment models' report only
  EXPECT_TRUE(TTrumWorld::ReleaseLeavesOnlyLights());
}
