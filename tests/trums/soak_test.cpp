// The synthetic city with its whole fleet, run for a long time with the occupancy invariant checked.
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

}  // namespace

TEST(Soak, TheSyntheticCityRunsWithItsMarksBalanced) {
  TTrumWorld w;
  ASSERT_TRUE(w.LoadCity(SoakCity()));
  CreateAllTrams();
  ASSERT_GT(TrumCount, 30);
  const int32_t steps = SoakSteps();
  int32_t checks = 0;
  for (int32_t i = 0; i < steps; ++i) {
    // The second half as in a game with every tram in view: the derailment rules judge every step.
    if (i == steps / 2) {
      GameRunning = ViewingTrums = true;
      for (int32_t k = 0; k < TrumCount; ++k) TrumList[k]->Visible = 1;
    }
    WorldStep();
    if (i % 97 == 0 || i == steps - 1) {
      std::string detail;
      ASSERT_TRUE(TTrumWorld::OccupancyAgrees(&detail)) << "step " << i << ": " << detail;
      ++checks;
    }
  }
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
