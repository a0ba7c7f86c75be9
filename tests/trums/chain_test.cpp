// The track following read from the trams' chains of rails against the same walks stepped over
// rail by rail: every mark, end point, braking distance and target speed after every step.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/network_fixtures.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {
// What the track following writes, and what the step made of it, folded into one value per step.
class TStepHash {
 public:
  template <typename T>
  void Add(const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) H = (H ^ b) * 0x100000001B3ull;
  }
  void AddPoint(const TAxlePoint& p) {
    Add(p.Run);
    Add(p.Rail);
    Add(p.PrevRail);
    Add(p.ChoiceCounter);
  }
  uint64_t H = 0xCBF29CE484222325ull;
};

uint64_t StepHash() {
  TStepHash h;
  for (int32_t i = 0; i < TrumCount; ++i) {
    const TTrum& t = *TrumList[i];
    h.Add(t.Active);
    h.Add(t.State);
    h.Add(t.Speed);
    h.Add(t.TargetSpeed);
    h.Add(t.BrakeDistance);
    h.Add(t.Delay);
    for (int32_t k = 0; k < t.AxleCount; ++k) h.AddPoint(t.Axles[k]);
    h.AddPoint(t.RearMark);
    h.AddPoint(t.FrontMark);
    h.AddPoint(t.ReserveEnd);
    h.Add(t.BodyMarkCount);
    h.Add(t.ReserveMarkCount);
    h.Add(t.MarksOverflow);
    for (int32_t k = 0; k < t.BodyMarkCount + t.ReserveMarkCount && k < MaxMarkedRails; ++k) h.Add(t.MarkedRails[k]);
  }
  for (int16_t c : Occupancy) h.Add(c);
  h.Add(platform::RandSeed);
  return h.H;
}

struct TRun {
  std::vector<uint64_t> Hashes;
  int32_t FullChains = 0;  // steps on which some tram's chain was full
};

// Every route's choices at switches turned the other way while the trams run, and the step's tables
// built again (as whoever changes routes while trams run must): the trams' chains are read anew
// along other rails.
void TurnRouteChoices() {
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s) {
      TRoute& r = Map->Routes[d][s];
      for (int32_t k = 0; k < r.ChoiceCount && k < MaxChoices; ++k)
        if (r.Choices[k] <= 1) r.Choices[k] ^= 1;
    }
  BuildWalkRails();
}

TRun RunScenario(const std::function<bool(TTrumWorld&)>& load, int32_t steps, bool chains, int32_t turnEvery = 0) {
  TRun run;
  TTrumWorld w;
  EXPECT_TRUE(load(w));
  DayAngle = 0;  // the fleet takes the stops' first loads at the time of day the last step left
  CreateAllTrams();
  RailChains = chains;
  for (int32_t i = 0; i < steps; ++i) {
    if (turnEvery > 0 && i > 0 && i % turnEvery == 0) TurnRouteChoices();
    WorldStep();
    run.Hashes.push_back(StepHash());
    for (int32_t k = 0; k < TrumCount; ++k)
      if (TrumList[k]->ChainCount == TTrum::ChainCapacity) {
        ++run.FullChains;
        break;
      }
  }
  RailChains = true;
  return run;
}

// The chamfered 400 m loop with its sides cut into rails of two metres (the rails at the corners
// keep room for their curves): the walks ahead of a tram cover far more rails than a chain holds,
// so the track following must fall back to stepping.
TMapDescription ShortRailLoop() {
  using network_fixtures::Point;
  const std::vector<Point> corners = network_fixtures::ChamferedSquare(1000, 1000, 400);
  std::vector<Point> points;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Point a = corners[i], b = corners[(i + 1) % corners.size()];
    points.push_back(a);
    if (a.first != b.first && a.second != b.second) continue;  // a chamfer: one rail
    const int32_t dx = (b.first > a.first) - (b.first < a.first), dy = (b.second > a.second) - (b.second < a.second);
    for (int32_t d = 30; d <= 330; d += 2) points.push_back({a.first + d * dx, a.second + d * dy});
  }
  TMapDescription d;
  network_fixtures::AddPath(d.Rails, points, true, kindTrack, 200);
  d.Rails[0].Flags = 0x40 | 63;  // a stop on the side's first rail (a stop needs 25 m)
  d.Types = {{0, "T"}};
  d.Routes = {Route({0, 306}, 0, 0, 1, 1)};
  return d;
}

// A chamfered loop whose sides are one rail each. Sides of 11 km: a side and the next are more than a
// chain's entries measure, so near a side's end the chain stops short and the track following steps.
// Sides of 17 km: one side is more, and two overflow 32 bits.
TMapDescription LongRailLoop(int32_t side) {
  TMapDescription d;
  network_fixtures::AddPath(d.Rails, network_fixtures::ChamferedSquare(1000, 1000, side), true, kindTrack, 200);
  d.Types = {{0, "T"}};
  d.Routes = {Route({0, 4})};
  return d;
}

struct TCase {
  const char* Name;
  std::function<bool(TTrumWorld&)> Load;
  int32_t Steps;
  bool FillsChains;
  int32_t TurnChoicesEvery = 0;  // steps between the runs of TurnRouteChoices (0: never)
};

}  // namespace

TEST(RailChains, FollowTheTrackAsSteppingDoes) {
  const TCase cases[] = {
      // Merges taken at speed, reversals at terminal stops (the walks end at the reversing switch),
      // ramps, and a route that passes its first way point twice a cycle.
      {"line city", [](TTrumWorld& w) { return w.LoadLineCity(2); }, 12000, false},
      // Chains read anew along other rails, where the walks ahead had ended far on.
      {"line city, its routes turned", [](TTrumWorld& w) { return w.LoadLineCity(2); }, 8000, false, 150},
      {"short rails",
       [](TTrumWorld& w) {
         w.WriteType("T", kPlainType);
         return w.Load(ShortRailLoop(), 3);
       },
       6000, true},
      {"two rails longer than a chain reaches",
       [](TTrumWorld& w) {
         w.WriteType("T", kPlainType);
         return w.Load(LongRailLoop(11000));
       },
       30000, false},
      {"a rail longer than a chain reaches",
       [](TTrumWorld& w) {
         w.WriteType("T", kPlainType);
         return w.Load(LongRailLoop(17000));
       },
       45000, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun stepped = RunScenario(c.Load, c.Steps, false, c.TurnChoicesEvery);
    const TRun chained = RunScenario(c.Load, c.Steps, true, c.TurnChoicesEvery);
    ASSERT_EQ(stepped.Hashes.size(), chained.Hashes.size());
    for (size_t i = 0; i < stepped.Hashes.size(); ++i) ASSERT_EQ(stepped.Hashes[i], chained.Hashes[i]) << "step " << i;
    if (c.FillsChains) {
      EXPECT_GT(chained.FullChains, 0);
    }
  }
}
