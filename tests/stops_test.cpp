/*
 * Checks the world map's traffic lights and stops by driving TMap directly from small rail sets
 * built with the fixtures. The light tests step UpdateLights at 25 ticks per world second and read
 * each light's phase byte and the occupancy it writes. The stop tests fix the global platform
 * clock or random seed, then check the loads that ClearStops and UpdateStops produce, and the
 * intensity and route flow that CalcStopIntensity stores. Each test that sets the clock resets it
 * to null before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/clock.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "tests/network_fixtures.h"
#include "world/network.h"

using namespace network_fixtures;
using testing_support::MakeRail;

namespace {

std::unique_ptr<TMap> OneLight(uint8_t red, uint8_t green) {
  auto map = LoadRails({MakeRail(kindTrafficLight, 100, 100, 110, 100, red, green)});
  return map;
}

// Runs the lights tick by tick for `seconds` world seconds; returns the phase and occupancy seen at
// the end of each second.
std::vector<std::pair<int, int>> RunLights(TMap& map, int seconds) {
  std::vector<std::pair<int, int>> seen;
  int16_t occupancy[1] = {0};
  int changes = 0;
  // Ticks run from 0 to seconds*25 inclusive, so the last second is sampled too: 60 seconds means
  // 1501 calls and 60 samples.
  for (int tick = 0; tick <= seconds * 25; ++tick) {
    const int before = map.LightSecond;
    map.UpdateLights(tick, occupancy);
    // Counts the ticks on which the phase counter moved; the check below allows exactly one move
    // per 25 ticks.
    changes += map.LightSecond != before;
    if (tick > 0 && tick % 25 == 0) {
      EXPECT_EQ(changes, tick / 25);  // one phase step a world second
      // Samples are taken on ticks 25, 50, and so on, so seen[s] holds the state after s+1
      // seconds.
      seen.push_back({map.Rails[0].Load, occupancy[0]});
    }
  }
  return seen;
}

}  // namespace

TEST(Lights, ALightCyclesOnceASecondAndBlocksItsRailWhileRed) {
  auto map = OneLight(10, 20);
  ASSERT_TRUE(map);
  const auto seen = RunLights(*map, 60);
  for (int s = 0; s < 60; ++s) {
    // Red 10 plus green 20 makes a 30 s cycle. After s+1 seconds the phase is (s+1) mod 30, and
    // phases 0 through 10 still block the rail with 256.
    const int load = (s + 1) % 30;
    EXPECT_EQ(seen[s].first, load) << s;
    EXPECT_EQ(seen[s].second, load <= 10 ? 256 : 0) << s;
  }
}

TEST(Lights, PhasesLongerThan255SecondsKeepCounting) {
  auto map = OneLight(200, 100);
  ASSERT_TRUE(map);
  const auto seen = RunLights(*map, 600);
  // Sample s holds phase s+1, so the green samples are 200 through 298.
  int green = 0;
  for (int s = 0; s < 300; ++s) green += seen[s].second == 0;
  EXPECT_EQ(green, 99);  // phases 201..299 of each 300 s cycle
  EXPECT_EQ(seen[254].first, 255);
  EXPECT_EQ(seen[280].first, 255);  // the byte stays at its top while the counter runs on
  EXPECT_EQ(seen[299].first, 0);    // the cycle closes after 300 s
  EXPECT_EQ(seen[299 + 300].first, 0);
}

TEST(Stops, InitialLoadsFollowTheHourOfTheDay) {
  struct Case {
    double hour;
    int load;
  };
  // Each case pairs an hour with the load a stop starts with; 23.6 h goes to the clock as the day
  // fraction 23.6/24.
  const Case cases[] = {{12, 127}, {2, 1}, {9, 255}, {23.6, 7}};
  for (const auto& c : cases) {
    platform::TFixedClock clock(c.hour / 24);
    platform::SetClock(&clock);
    auto map = LoadRails({MakeRail(kindTrack, 100, 100, 200, 100, 0, 0x80), MakeRail(kindTrack, 200, 100, 100, 100, 0, 0x80)});
    map->Rails[0].Load = 99;
    // The expected value ignores the 99 set above, so after ClearStops the first update leaves the
    // hourly load alone.
    map->ClearStops();
    map->UpdateStops(true, DayAngleOfClock());
    EXPECT_EQ(map->Rails[0].Load, c.load) << c.hour;
    map->Rails[1].Load = 250;  // a load near the top saturates instead of wrapping
    map->UpdateStops(true, DayAngleOfClock());
    // The second update adds the hourly load to 250 again: at 9 h, 250+255 stops at 255, and at 2
    // h it gives 251.
    EXPECT_EQ(map->Rails[1].Load, std::min(255, 250 + c.load)) << c.hour;
    platform::SetClock(nullptr);
  }
}

TEST(Stops, TheDayAngleFollowsTheClock) {
  platform::TFixedClock clock(0.75);  // 18:00
  platform::SetClock(&clock);
  // The angle is the day fraction times 2π: 0.75 × 2π = 1.5π.
  EXPECT_DOUBLE_EQ(DayAngleOfClock(), 1.5 * std::numbers::pi);
  clock.Day = 0;
  EXPECT_DOUBLE_EQ(DayAngleOfClock(), 0);
  platform::SetClock(nullptr);
}

TEST(Stops, LoadsGrowByOneWithProbabilityByTheHour) {
  auto map = LoadRails({MakeRail(kindTrack, 100, 100, 200, 100, 0, 0x80), MakeRail(kindTrack, 200, 100, 100, 100, 0, 0x80)});
  map->Rails[1].Load = 255;
  const double nine = 9.0 / 24 * 2 * std::numbers::pi;  // shift 0: 1 in 50 a tick
  platform::RandSeed = 12345;
  int expected = 0;
  // Replays from the same seed the draws the stops will make, counting zeros in 50, so the
  // expected growth is exact rather than statistical.
  for (int t = 0; t < 5000; ++t) expected += platform::Random(50) == 0;
  platform::RandSeed = 12345;
  for (int t = 0; t < 5000; ++t) map->UpdateStops(false, nine);
  EXPECT_EQ(map->Rails[0].Load, expected);
  // At 1 in 50 over 5000 draws the mean is 100; the bounds show the seed gives a plausible count.
  EXPECT_GT(expected, 60);
  EXPECT_LT(expected, 140);
  EXPECT_EQ(map->Rails[1].Load, 255);  // a full stop stays full
}

TEST(Stops, IntensityCountsBuildingsWithin300Metres) {
  struct Case {
    uint8_t stopClass;
    int kind1, kind2;
    int intensity;
  };
  // Per these cases, a kindArea1 building weighs 0.1 and a kindArea2 building weighs 0.4. Classes
  // 1 and 3 scale the sum by 4, while class 2 keeps it as it is. For example, class 1 with five
  // kindArea2 gives 5×0.4×4=8, and 200 of them would give 320, held at the six-bit top of 63.
  const Case cases[] = {{2, 0, 5, 2}, {1, 0, 5, 8}, {3, 3, 5, 9}, {2, 25, 0, 3} /* 25 x 0.1 adds up to a little over 2.5 */, {1, 0, 200, 63}};
  for (const auto& c : cases) {
    std::vector<TRail> rails = {MakeRail(kindTrack, 1000, 1000, 1100, 1000, 0, static_cast<uint8_t>(c.stopClass << 6)),
                                MakeRail(kindTrack, 1100, 1000, 1000, 1000, 0, static_cast<uint8_t>(c.stopClass << 6))};
    for (int k = 0; k < c.kind1; ++k) rails.push_back(MakeRail(kindArea1, 1200 + k, 1100, 1210 + k, 1100));
    for (int k = 0; k < c.kind2; ++k) rails.push_back(MakeRail(kindArea2, 1050, 1100 + k, 1060, 1100 + k));
    // Lies just past the radius, so it adds nothing in any case.
    rails.push_back(MakeRail(kindArea2, 1100, 1300, 1100, 1310));  // midpoint 305 m away
    auto map = LoadRails(rails);
    map->Rails[0].Load = 77;
    map->CalcStopIntensity();
    // Flags keep the stop class in the top two bits and the intensity in the low six.
    // CalcStopIntensity rewrites only the low six and zeroes the load.
    EXPECT_EQ(map->Rails[0].Flags >> 6, c.stopClass);
    EXPECT_EQ(map->Rails[0].Flags & 63, c.intensity) << int(c.stopClass) << " " << c.kind1 << " " << c.kind2;
    EXPECT_EQ(map->Rails[0].Load, 0);
  }
}

TEST(Stops, FlowSumsTheWeightsOfTheRoutesOverEachRail) {
  TMiniCity city = MakeMiniCity();
  auto map = LoadRails(city.Rails);
  ASSERT_EQ(map->BuildConnections(), -1);
  map->CalcSpeedLimits();
  // Fills the first route of a route digit, then FindRoutePath lays its path over the rails before
  // the flows are summed.
  auto setRoute = [&](int digit, std::vector<int32_t> waypoints, uint8_t cars, int32_t interval, uint8_t express) {
    TRoute& r = map->Routes[digit][0];
    r.PointCount = static_cast<int32_t>(waypoints.size());
    for (size_t i = 0; i < waypoints.size(); ++i) r.Waypoints[i] = waypoints[i];
    r.Cars = cars;
    r.Interval = interval;
    r.Express = express;
    map->FindRoutePath(digit, 0);
  };
  // Per the expected flows, a route weighs 3 × cars / headway in minutes, plus 1 when express:
  // 3×2/10 = 0.6.
  setRoute(0, {city.A[0], city.A[6]}, 2, 10, 0);   // 0.6
  setRoute(1, {city.A[0], city.Stop}, 1, 5, 1);    // 0.6 + 1
  setRoute(2, {city.B0, city.B0 + 5}, 3, 0, 0);    // a headway of 0 counts as 1 minute: 9
  map->CalcStopIntensity();
  // Routes 0 and 1 both pass A[5], giving 0.6 + 1.6, while only route 1 reaches the stop and none
  // takes the bypass.
  EXPECT_DOUBLE_EQ(map->RailInfo[city.A[5]]->Flow, 2.2);
  EXPECT_DOUBLE_EQ(map->RailInfo[city.A[1]]->Flow, 0.6 + 1.6);
  EXPECT_DOUBLE_EQ(map->RailInfo[city.Stop]->Flow, 1.6);
  EXPECT_DOUBLE_EQ(map->RailInfo[city.Bypass]->Flow, 0);
  EXPECT_DOUBLE_EQ(map->RailInfo[city.B0 + 3]->Flow, 9);
  // The class 1 stop's end (1000, 1300) has every building of the city within 300 m.
  EXPECT_EQ(map->Rails[city.A[10]].Flags & 63, platform::RoundToInt((0.1 * 3 + 0.4 * 5) * 4));
}
