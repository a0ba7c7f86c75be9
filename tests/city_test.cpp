/*
 * Generates cities for two seeds, loads each map, links its rails, sets speed limits, and then
 * checks that switches, twins, crossings and every route's path all occur.
 */
#include <gtest/gtest.h>

#include "tests/support/synthetic_city.h"
#include "world/network.h"

using namespace testing_support;

TEST(SyntheticCity, IsASoundNetworkWhoseRoutesAllLay) {
  for (uint32_t seed : {1u, 2u}) {
    const TCity city = MakeSyntheticCity({.RailCount = 8000, .RouteCount = 40, .Seed = seed});
    ASSERT_EQ(city.Map.Rails.size(), 8000u);
    TMap map;
    ASSERT_TRUE(LoadMapDescription(map, city.Map));
    ASSERT_EQ(map.RailCount, 8000) << "every generated rail survives the load";
    // A result of -1 means every rail linked; any other value is the index of a failing rail,
    // whose end points the message prints.
    const int32_t bad = map.BuildConnections();
    ASSERT_EQ(bad, -1) << map.Rails[bad].X1 << "," << map.Rails[bad].Y1 << " -> " << map.Rails[bad].X2 << ","
                       << map.Rails[bad].Y2;
    map.CalcSpeedLimits();
    int crossings = 0, switches = 0, twins = 0;
    for (int32_t i = 0; i < map.RailCount; ++i) {
      const TRailInfo* info = map.RailInfo[i];
      if (!info) continue;
      // Counted as the test sees them: a switch has two different next rails, and a crossing
      // carries the limit of 30.
      switches += info->Next0 != info->Next1;
      twins += info->ThirdWay >= 0;
      crossings += info->Limit == 30;
    }
    EXPECT_GT(switches, 0);
    EXPECT_GT(twins, 0);
    EXPECT_GT(crossings, 0);
    for (const auto& r : city.Map.Routes) {
      map.FindRoutePath(r.Digit, r.Suffix);
      // A negative ChoiceCount marks a route whose path could not be laid.
      EXPECT_GE(map.Routes[r.Digit][r.Suffix].ChoiceCount, 0) << r.Digit << " " << r.Suffix;
    }
  }
}
