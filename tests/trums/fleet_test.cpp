/*
 * Two fleet tests. The first loads a square loop with one route and one stop, then runs one tram
 * for thousands of steps. It checks that the tram appears, moves, opens its doors, serves the stop
 * and keeps occupancy consistent. The second checks that SortTrams matches a reference partition
 * sort, both in the order it leaves TrumsByDelay in and in how many random draws it consumes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

// A square loop of 8 rails with a stop of class 1 and full intensity on its third rail.
TMapDescription LoopWithStop(int32_t stopFlags = 0x40 | 63) {
  TMapDescription d;
  AddPath(d.Rails, ChamferedSquare(1000, 1000, 400), true, kindTrack, 200);
  // Rail 2 holds the stop; the first test counts it served only while point 1 is on rail 2.
  d.Rails[2].Flags = static_cast<uint8_t>(stopFlags);
  d.Types = {{0, "T"}};
  TRouteDescription r;
  r.Digit = 0;
  r.Suffix = 0;
  r.Waypoints = {0, 4};
  // Only type 0, named "T" above, may run the route.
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
  // CreateAllTrams leaves the tram waiting; it becomes active only after a world step.
  EXPECT_FALSE(t.Active);
  ASSERT_TRUE(w.Run(1, true));
  EXPECT_TRUE(t.Active);
  EXPECT_EQ(TrumsOut, 1);
  bool opened = false, served = false;
  double maxSpeed = 0;
  for (int i = 0; i < 6000; ++i) {
    WorldStep();
    // The occupancy check runs after every step, so a failure reports the first step that broke
    // it.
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

namespace {

// The trams' order by delay as the plain partition sort gives it, with the same random pivots: the
// order that the world step must keep, ties included, for its results to stay the same.
void PlainSort(std::vector<int32_t>& keys, std::vector<int32_t>& order, int32_t lo, int32_t hi) {
  // Each call takes one draw from platform::Random over lo..hi inclusive, so the seed left
  // afterwards depends on the whole recursion. With lo=0 and hi=1 it calls Random(2).
  const int32_t pivot = keys[lo + platform::Random(hi - lo + 1)];
  int32_t i = lo, j = hi;
  do {
    while (keys[i] < pivot) ++i;
    while (pivot < keys[j]) --j;
    // Keys equal to the pivot stop both scans and are swapped too, so ties move; order swaps
    // alongside to record which tram sits at each position.
    if (i <= j) {
      std::swap(keys[i], keys[j]);
      std::swap(order[i], order[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  // The left part is sorted before the right, which fixes the order of the draws.
  if (lo < j) PlainSort(keys, order, lo, j);
  if (i < hi) PlainSort(keys, order, i, hi);
}

}  // namespace

TEST(Fleet, SortTramsKeepsThePlainSortsOrderAndDraws) {
  struct Case { const char* name; int32_t count, lo, hi; int32_t (*key)(int32_t k, int32_t n); };
  const Case cases[] = {
      {"one", 1, 0, 0, [](int32_t, int32_t) { return 5; }},
      {"two reversed", 2, 0, 1, [](int32_t k, int32_t) { return -k; }},
      {"all equal", 37, 0, 36, [](int32_t, int32_t) { return 7; }},
      {"sorted", 64, 0, 63, [](int32_t k, int32_t) { return k * 3; }},
      {"reversed", 65, 0, 64, [](int32_t k, int32_t) { return 1000 - k; }},
      {"few values", 203, 0, 202, [](int32_t k, int32_t) { return (k * 7919) % 5 - 2; }},
      {"extremes", 9, 0, 8,
       [](int32_t k, int32_t) { return k % 3 == 0 ? INT32_MIN : k % 3 == 1 ? INT32_MAX : 0; }},
      {"inner range", 50, 3, 46, [](int32_t k, int32_t) { return (k * 31) % 17; }},
      {"full fleet", MaxTrums, 0, MaxTrums - 1, [](int32_t k, int32_t n) { return ((k * 40503) % n) / 4 - 100; }},
      // As the step finds them: last step's order, with a few trams whose delays jumped, and ties.
      {"rising, a few moved", 300, 0, 299, [](int32_t k, int32_t) { return k % 37 == 5 ? k * 2 - 61 : k * 2; }},
      {"rising with ties", 257, 0, 256, [](int32_t k, int32_t) { return k % 40 == 7 ? k - 1 : k; }},
      {"rising inner range", 80, 10, 69, [](int32_t k, int32_t) { return k < 10 ? 1000 - k : k * 5; }},
      {"rising full fleet", MaxTrums, 0, MaxTrums - 1,
       [](int32_t k, int32_t) { return k % 97 == 0 ? k - 300 : k % 61 == 0 ? k + 3 : k; }},
      {"in order, runs of equal keys", 150, 0, 149, [](int32_t k, int32_t) { return k * k / 200; }},
      {"full fleet in order with ties, a few moved", MaxTrums, 0, MaxTrums - 1,
       [](int32_t k, int32_t) { return k % 89 == 3 ? 700 - k : k - k / 20; }},
  };
  for (const Case& c : cases) {
    std::vector<TTrum> trams(c.count);
    std::vector<int32_t> keys(c.count), order(c.count);
    for (int32_t k = 0; k < c.count; ++k) {
      // The tram's Delay and the reference key are the same value; TrumsByDelay starts in index
      // order.
      trams[k].Delay = keys[k] = c.key(k, c.count);
      order[k] = k;
      TrumsByDelay[k] = &trams[k];
    }
    TrumCount = c.count;
    // Both sorts start from seed 4242, and comparing the seeds afterwards proves they made the
    // same number of draws.
    platform::RandSeed = 4242;
    PlainSort(keys, order, c.lo, c.hi);
    const uint32_t seedAfter = platform::RandSeed;
    platform::RandSeed = 4242;
    SortTrams(c.lo, c.hi);
    EXPECT_EQ(platform::RandSeed, seedAfter) << c.name;
    for (int32_t k = 0; k < c.count; ++k)
      ASSERT_EQ(TrumsByDelay[k], &trams[order[k]]) << c.name << ", position " << k;
    // Clears the global table so no pointer into this iteration's destroyed trams outlives it.
    for (int32_t k = 0; k < c.count; ++k) TrumsByDelay[k] = nullptr;
    TrumCount = 0;
  }
}
