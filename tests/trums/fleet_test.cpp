#include <gtest/gtest.h>

#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

// A square loop of 8 rails with a stop of class 1 and full intensity on its third rail.
TMapDescription LoopWithStop(int32_t stopFlags = 0x40 | 63) {
  TMapDescription d;
  AddPath(d.Rails, ChamferedSquare(1000, 1000, 400), true, kindTrack, 200);
  d.Rails[2].Flags = static_cast<uint8_t>(stopFlags);
  d.Types = {{0, "T"}};
  TRouteDescription r;
  r.Digit = 0;
  r.Suffix = 0;
  r.Waypoints = {0, 4};
  r.Allowed = {0};
  r.Interval = 5;
  d.Routes = {r};
  return d;
}

}  // namespace

TEST(Fleet, ATramAppearsRunsItsLoopAndServesTheStop) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(LoopWithStop()));
  ASSERT_EQ(ModelErrors.find(platform::FromUtf8("Не найдена модель T")), std::string::npos) << ModelErrors;
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 1);
  TTrum& t = *TrumList[0];
  EXPECT_EQ(t.BoardNumber, 1);
  EXPECT_EQ(t.AxleCount, 6);
  EXPECT_FALSE(t.Active);
  ASSERT_TRUE(w.Run(1, true));
  EXPECT_TRUE(t.Active);
  EXPECT_EQ(TrumsOut, 1);
  bool opened = false, served = false;
  double maxSpeed = 0;
  for (int i = 0; i < 6000; ++i) {
    WorldStep();
    ASSERT_TRUE(TTrumWorld::OccupancyAgrees()) << i;
    opened |= t.PassDoorState > 0.1;
    served |= t.StopServed && t.Axles[1].Rail == 2;
    maxSpeed = std::max(maxSpeed, t.Speed);
  }
  EXPECT_GT(maxSpeed, 0.1);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(served);
  EXPECT_EQ(t.Accident, 0);
  EXPECT_LT(t.State, 4);
  EXPECT_TRUE(TTrumWorld::ReleaseLeavesOnlyLights());
}
