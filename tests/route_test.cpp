#include <gtest/gtest.h>

#include <vector>

#include "platform/numeric.h"
#include "platform/text1251.h"
#include "tests/network_fixtures.h"
#include "world/network.h"

using namespace network_fixtures;
using testing_support::TRouteDescription;

namespace {

class MiniCityRoutes : public ::testing::Test {
 protected:
  TMiniCity city = MakeMiniCity();
  std::unique_ptr<TMap> map;

  void SetUp() override {
    map = LoadRails(city.Rails);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->BuildConnections(), -1);
    map->CalcSpeedLimits();
  }

  TRoute& Lay(std::vector<int32_t> waypoints, int digit = 0, int suffix = 0) {
    TRoute& route = map->Routes[digit][suffix];
    route.PointCount = static_cast<int32_t>(waypoints.size());
    for (size_t i = 0; i < waypoints.size(); ++i) route.Waypoints[i] = waypoints[i];
    map->FindRoutePath(digit, suffix);
    return route;
  }

  std::vector<int> Choices(const TRoute& route) {
    return std::vector<int>(route.Choices.begin(), route.Choices.begin() + std::max(0, route.ChoiceCount));
  }

  std::vector<int32_t> Walk(int digit = 0, int suffix = 0) {
    std::vector<int32_t> rails;
    map->WalkRoute(digit, suffix, [&rails](int32_t r) { rails.push_back(r); });
    return rails;
  }
};

}  // namespace

TEST_F(MiniCityRoutes, TheCityIsAConnectedNetwork) {
  EXPECT_EQ(map->RailInfo[city.A[0]]->Next0, city.Bypass);
  EXPECT_EQ(map->RailInfo[city.A[0]]->Next1, city.A[1]);
  EXPECT_EQ(map->RailInfo[city.A[2]]->Next0, city.Spur);
  EXPECT_EQ(map->RailInfo[city.Stop]->ThirdWay, city.Twin);
  EXPECT_EQ(map->RailInfo[city.Twin]->ThirdWay, city.Stop);
  EXPECT_EQ(map->RailInfo[city.Twin]->Next0, city.Back);
  EXPECT_EQ(map->Rails[city.Raised].Flags, 1);
  EXPECT_EQ(map->Rails[city.Raised + 1].Flags, 2);
  // A second build replaces the first and finds the same network.
  ASSERT_EQ(map->BuildConnections(), -1);
  EXPECT_EQ(map->RailInfo[city.A[0]]->Next0, city.Bypass);
  EXPECT_EQ(map->RailInfoPool.size(), static_cast<size_t>(city.C0 + 8));  // every track rail, loop C last
  bool lightLinked = false;
  for (int32_t l = 0; l < MaxLinks; ++l) lightLinked |= map->RailInfo[city.A[0]]->Links[l] == city.Light;
  EXPECT_TRUE(lightLinked);
}

TEST_F(MiniCityRoutes, RoutesRecordAWayAtEverySwitchInPairOrder) {
  struct Case {
    const char* name;
    std::vector<int32_t> waypoints;
    std::vector<int> choices;
  };
  const Case cases[] = {
      {"a loop with two switches", {city.A[0], city.A[6]}, {1, 1}},
      {"a shuttle reversing at the terminal", {city.A[0], city.Stop}, {1, 0, 2, 0}},
      {"three waypoints A-B-C", {city.A[0], city.Stop, city.A[6]}, {1, 0, 2, 0}},
      {"the same three the other way", {city.A[0], city.A[6], city.Stop}, {1, 1, 1, 0, 2, 0}},
  };
  for (const auto& c : cases) {
    const TRoute& route = Lay(c.waypoints);
    EXPECT_EQ(route.ChoiceCount, static_cast<int32_t>(c.choices.size())) << c.name;
    EXPECT_EQ(Choices(route), c.choices) << c.name;
  }
  for (int32_t i = 0; i < map->RailCount; ++i) EXPECT_FALSE(Marked(*map, i));
}

// A cargo route ("1Г") round loop B passes no switch: no choices, and its walk never reads them.
TEST_F(MiniCityRoutes, ARouteWithoutSwitchesNeverConsultsItsChoices) {
  const int suffix = static_cast<int>(RouteSuffixes.find(platform::FromUtf8("Г")));
  ASSERT_EQ(suffix, 13);
  TRoute& route = Lay({city.B0, city.B0 + 5}, 0, suffix);
  EXPECT_EQ(route.ChoiceCount, 0);
  route.Choices.fill(7);  // a choice value no switch knows would end the walk at once
  const auto rails = Walk(0, suffix);
  EXPECT_EQ(rails.size(), 11u);  // loop B, once
  EXPECT_DOUBLE_EQ(map->RouteSum(0, suffix, RailHasStop), 0);
}

// Choices that never lead back to the first waypoint (here: a first waypoint inside the bypass that
// the choices always pass by) end the walk after its step bound instead of hanging.
TEST_F(MiniCityRoutes, AWalkThatNeverClosesStopsAtItsBound) {
  TRoute& route = Lay({city.A[0], city.A[6]});
  ASSERT_EQ(Choices(route), (std::vector<int>{1, 1}));
  route.Waypoints[0] = city.Bypass + 1;
  const auto rails = Walk();
  EXPECT_GT(rails.size(), 100u);
  EXPECT_LE(rails.size(), static_cast<size_t>(route.PointCount) * (map->RailCount + 1) + 1);
}

TEST_F(MiniCityRoutes, ARouteThatCannotBeLaidNamesThePairAndLeavesTheUnreachedRailsMarked) {
  EXPECT_EQ(Lay({city.A[0], city.C0}).ChoiceCount, -1);
  EXPECT_TRUE(Marked(*map, city.C0));
  EXPECT_TRUE(Marked(*map, city.B0));
  EXPECT_FALSE(Marked(*map, city.A[5]));
  EXPECT_FALSE(Marked(*map, city.Light));
  EXPECT_EQ(Lay({city.A[0], city.A[4], city.C0}).ChoiceCount, -2);
  EXPECT_TRUE(Walk().empty());  // a route that is not laid is never walked
  // Waypoints off the track network.
  EXPECT_EQ(Lay({city.A[0], city.Light}).ChoiceCount, -1);
  EXPECT_EQ(Lay({city.A[0], city.A[4], city.Buildings}).ChoiceCount, -2);
  EXPECT_EQ(Lay({city.A[0], 200000}).ChoiceCount, -1);
  EXPECT_EQ(Lay({-5, city.A[0]}).ChoiceCount, -1);
}

TEST_F(MiniCityRoutes, NothingIsLaidOrWalkedOnAMapWithoutConnections) {
  Lay({city.A[0], city.A[6]});
  map->FreeConnections();
  EXPECT_EQ(Lay({city.A[0], city.A[6]}).ChoiceCount, -1);
  EXPECT_TRUE(Walk().empty());
}

TEST_F(MiniCityRoutes, TheShuttleWalkSetsThirdWayUsed) {
  TRoute& route = Lay({city.A[0], city.Stop});
  EXPECT_EQ(route.ThirdWayUsed, 0);
  const auto rails = Walk();
  EXPECT_EQ(route.ThirdWayUsed, 1);
  EXPECT_EQ(rails.front(), city.A[0]);
  EXPECT_EQ(std::count(rails.begin(), rails.end(), city.Stop), 1);
  EXPECT_EQ(std::count(rails.begin(), rails.end(), city.Twin), 1);
  Lay({city.A[0], city.A[6]});
  Walk();
  EXPECT_EQ(route.ThirdWayUsed, 0);
}

// The route 4 -> 2 -> 12 on loop A passes its first waypoint during its second pair: the cycle the
// trams follow is two laps long. Stopping the walk at the first pass over the first waypoint (with
// two of the four choices still unused) would cover only one lap.
TEST_F(MiniCityRoutes, TheWalkFollowsTheWholeCycleWhenALaterPairPassesTheFirstWaypoint) {
  TRoute& route = Lay({city.A[4], city.A[2], city.A[12]});
  ASSERT_EQ(Choices(route), (std::vector<int>{1, 1, 1, 1}));
  // The cut-short walk: the end condition without the wrapped choice index.
  int32_t firstPass = 0;
  {
    int32_t rail = route.Waypoints[0], j = 0;
    do {
      ++firstPass;
      const TRailInfo& info = *map->RailInfo[rail];
      if (info.Next0 == info.Next1 && info.ThirdWay < 0) {
        rail = info.Next0;
      } else {
        rail = route.Choices[j] == 1 ? info.Next1 : info.Next0;
        j = (j + 1) % route.ChoiceCount;
      }
    } while (rail != route.Waypoints[0]);
    EXPECT_EQ(j, 2);
  }
  EXPECT_EQ(firstPass, 13);
  const auto rails = Walk();
  EXPECT_EQ(rails.size(), 26u);
  double lap = 0;
  for (int32_t i = 0; i < 13; ++i) lap += RailLength(*map, city.A[i]);
  EXPECT_DOUBLE_EQ(map->RouteSum(0, 0, RailLength), 2 * lap);
  EXPECT_EQ(map->CountRouteStops(0, 0), 4);
  map->CalcRouteTimes(0, 0);
  double time = 0;
  for (int32_t i = 0; i < 13; ++i) time += RailTravelTime(*map, city.A[i], false);
  EXPECT_NEAR(route.RoundTrip, 2 * time, 1);
  EXPECT_EQ(route.StopRails[2], city.A[10]);
}

TEST_F(MiniCityRoutes, RouteTimesCountEachRailBeforeItsStop) {
  TRoute& route = Lay({city.A[0], city.A[6]});
  map->CalcRouteTimes(0, 0);
  double sum = 0;
  std::vector<int32_t> stopTimes;
  for (int32_t rail : Walk()) {
    sum += RailTravelTime(*map, rail, false);
    if (map->Rails[rail].Flags > 63) stopTimes.push_back(platform::RoundToInt(sum));
  }
  EXPECT_EQ(route.RoundTrip, platform::RoundToInt(sum));
  ASSERT_EQ(stopTimes.size(), 2u);
  EXPECT_EQ(route.StopRails[0], city.A[10]);
  EXPECT_EQ(route.StopRails[1], city.A[11]);
  EXPECT_EQ(route.StopTimes[0], stopTimes[0]);
  EXPECT_EQ(route.StopTimes[1], stopTimes[1]);
  // A class-3 stop holds the tram 50 s; a light with red 10 s and green 20 s costs 12/30 x 15 s.
  EXPECT_GT(RailTravelTime(*map, city.A[11], false), 50 * 25);
  EXPECT_NEAR(RailTravelTime(*map, city.A[0], false) - RailTravelTime(*map, city.A[0], true),
              0, 1e-9);  // limits here stay under 35 km/h, so express changes nothing
  map->MarkRoute(0, 0);
  EXPECT_TRUE(Marked(*map, city.A[1]));
  EXPECT_FALSE(Marked(*map, city.Bypass));
  EXPECT_FALSE(Marked(*map, city.Spur));
}

// A long loop with 65 bypasses: a route that goes round it 16 times passes 1040 switches, more than
// a route can record.
TEST(RouteLaying, ChoicesBeyondTheTableLeaveTheRouteNotLaid) {
  std::vector<TRail> rails;
  std::vector<Point> bottom;
  for (int32_t k = 0; k <= 65; ++k) bottom.push_back({200 + 60 * k, 1000});
  const int32_t first = AddPath(rails, bottom);
  const int32_t endX = bottom.back().first;
  AddPath(rails, {{endX, 1000}, {endX + 40, 1040}, {endX + 40, 1160}, {endX, 1200}, {200, 1200},
                  {160, 1160}, {160, 1040}, {200, 1000}});
  for (int32_t k = 0; k < 65; ++k) {
    const int32_t x = 200 + 60 * k;
    AddPath(rails, {{x, 1000}, {x + 20, 980}, {x + 40, 980}, {x + 60, 1000}});
  }
  std::vector<TRouteDescription> routes(2);
  for (int r = 0; r < 2; ++r) {
    routes[r].Digit = r;
    for (int k = 0; k < (r == 0 ? 30 : 32); ++k) routes[r].Waypoints.push_back(k % 2 ? first + 70 : first);
  }
  auto map = LoadRails(rails, routes);
  ASSERT_TRUE(map);
  ASSERT_EQ(map->BuildConnections(), -1);
  map->FindRoutePath(0, 0);
  EXPECT_EQ(map->Routes[0][0].ChoiceCount, 15 * 65);
  map->FindRoutePath(1, 0);
  EXPECT_LT(map->Routes[1][0].ChoiceCount, 0);
  EXPECT_EQ(map->Routes[1][0].ChoiceCount, -31);  // pair 30 would bring 975 choices to 1039
}

// A route through more stops than the timetable holds records 1024 of them.
TEST(RouteLaying, StopsBeyondTheTimetableAreNotCounted) {
  std::vector<TRail> rails;
  std::vector<Point> bottom, top;
  for (int32_t k = 0; k <= 520; ++k) bottom.push_back({200 + 30 * k, 1000});
  for (int32_t k = 520; k >= 0; --k) top.push_back({200 + 30 * k, 1200});
  const int32_t first = AddPath(rails, bottom);
  AddPath(rails, {{bottom.back().first, 1000}, {bottom.back().first + 40, 1040}, {bottom.back().first + 40, 1160},
                  {bottom.back().first, 1200}});
  AddPath(rails, top);
  AddPath(rails, {{200, 1200}, {160, 1160}, {160, 1040}, {200, 1000}});
  for (auto& r : rails)
    if (r.Y1 == r.Y2) r.Flags = 0x80;
  std::vector<TRouteDescription> routes(1);
  routes[0].Waypoints = {first, first + 300};
  auto map = LoadRails(rails, routes);
  ASSERT_TRUE(map);
  ASSERT_EQ(map->BuildConnections(), -1);
  map->CalcSpeedLimits();
  map->FindRoutePath(0, 0);
  ASSERT_EQ(map->Routes[0][0].ChoiceCount, 0);
  EXPECT_EQ(map->RouteSum(0, 0, RailHasStop), 1040);
  EXPECT_EQ(map->CountRouteStops(0, 0), MaxStops);
  map->CalcRouteTimes(0, 0);
  EXPECT_GT(map->Routes[0][0].RoundTrip, map->Routes[0][0].StopTimes[MaxStops - 1]);
}
