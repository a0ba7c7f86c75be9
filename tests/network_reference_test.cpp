// The fast network passes against their plain forms on small random maps: the links of the
// connection table, the ramp pass, route laying and the stop intensities must give identical results.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <memory>

#include "platform/numeric.h"
#include "tests/support/synthetic_city.h"
#include "world/network.h"

using namespace testing_support;

namespace {

// A linear congruential generator with fixed seeds keeps each random map reproducible. Below drops
// the low 8 bits, whose periods are short, before taking the remainder, and it needs n > 0.
class TTestRandom {
 public:
  explicit TTestRandom(uint32_t seed) : State(seed) {}
  int32_t Below(int32_t n) {
    State = State * 1103515245u + 12345u;
    return static_cast<int32_t>((State >> 8) % static_cast<uint32_t>(n));
  }

 private:
  uint32_t State;
};

// Raised sections count as raised here but not as track in IsTrack.
bool IsRaised(const TRail& r) { return r.Kind() == kindRaisedTrack || r.Kind() == kindRaisedSection; }
bool IsTrack(const TRail& r) { return r.Kind() == kindTrack || r.Kind() == kindRaisedTrack; }

// Every raised rail against every other.
int32_t PlainRampFlags(TMap& map) {
  // Bit 0 of Flags means the start end is free and bit 1 means the finish end is free. A rail
  // loses a bit when another raised rail that is not its exact or reversed duplicate touches that
  // end. The result is the index of the last marked rail, or -1 if none is marked.
  int32_t result = -1;
  for (int32_t i = 0; i < map.RailCount; ++i) {
    TRail& r = map.Rails[i];
    if (!IsRaised(r)) continue;
    r.Flags = 3;
    for (int32_t j = 0; j < map.RailCount; ++j) {
      const TRail& o = map.Rails[j];
      if (j == i || !IsRaised(o)) continue;
      const bool same = (o.X1 == r.X1 && o.Y1 == r.Y1 && o.X2 == r.X2 && o.Y2 == r.Y2) ||
                        (o.X1 == r.X2 && o.Y1 == r.Y2 && o.X2 == r.X1 && o.Y2 == r.Y1);
      if (same) continue;
      if ((o.X1 == r.X1 && o.Y1 == r.Y1) || (o.X2 == r.X1 && o.Y2 == r.Y1)) r.Flags &= ~1;
      if ((o.X1 == r.X2 && o.Y1 == r.Y2) || (o.X2 == r.X2 && o.Y2 == r.Y2)) r.Flags &= ~2;
    }
    // The threshold is 10 + 160 times the number of free ends. With both ends free a rail shorter
    // than 330 is marked, with one end free shorter than 170, and with both ends joined shorter
    // than 10.
    if (RailLength(map, i) < 10 + 160 * ((r.Flags & 1) + ((r.Flags >> 1) & 1))) {
      r.KindFlags |= railMark;
      result = i;
    }
  }
  return result;
}

// Breadth-first search with a copy of the choices in every queued record and the mark bits as the
// not-yet-reached flags, every track rail marked again for each waypoint pair.
void PlainFindRoutePath(TMap& map, TRoute& route) {
  // Each record carries a full copy of the choices made so far, so branches never share state.
  struct TRecord {
    int32_t Count = 0;
    std::array<uint8_t, MaxChoices> Choices{};
    int32_t Rail = 0;
  };
  route.ChoiceCount = 0;
  if (!map.Connected) {
    route.ChoiceCount = -1;
    return;
  }
  auto valid = [&map](int32_t r) { return r >= 0 && r < map.RailCount && map.RailInfo[r]; };
  // The first pair with an invalid rail at either end, including the wrap from the last waypoint
  // back to the first, gives ChoiceCount = -(k + 1).
  for (int32_t k = 0; k < route.PointCount; ++k)
    if (!valid(route.Waypoints[k]) || !valid(route.Waypoints[(k + 1) % route.PointCount])) {
      route.ChoiceCount = -(k + 1);
      return;
    }
  for (int32_t k = 0; k < route.PointCount; ++k) {
    const int32_t start = route.Waypoints[k], goal = route.Waypoints[(k + 1) % route.PointCount];
    // The marks are reset for every waypoint pair. A set mark means a rail is not yet reached, so
    // only track rails can be entered.
    for (int32_t i = 0; i < map.RailCount; ++i) {
      if (IsTrack(map.Rails[i]))
        map.Rails[i].KindFlags |= railMark;
      else
        map.Rails[i].KindFlags &= ~railMark;
    }
    // The start rail is marked as well, so a path that returns to it is queued like any other
    // rail.
    map.Rails[start].KindFlags |= railMark;
    auto marked = [&map](int32_t r) { return r >= 0 && (map.Rails[r].KindFlags & railMark); };
    std::deque<std::unique_ptr<TRecord>> queue;
    queue.push_back(std::make_unique<TRecord>());
    queue.back()->Rail = start;
    bool laid = false;
    while (!queue.empty()) {
      std::unique_ptr<TRecord> rec = std::move(queue.front());
      queue.pop_front();
      // Reaching the goal appends this record's choices. If the total would pass MaxChoices, the
      // search stops without laying the leg, which fails the route with -(k + 1).
      if (rec->Rail == goal) {
        if (route.ChoiceCount + rec->Count > MaxChoices) break;
        for (int32_t i = 0; i < rec->Count; ++i) route.Choices[route.ChoiceCount + i] = rec->Choices[i];
        route.ChoiceCount += rec->Count;
        laid = true;
        break;
      }
      // A record that already holds MaxChoices choices is dropped, even when its next step needs
      // no choice.
      if (rec->Count >= MaxChoices) continue;
      const TRailInfo& info = *map.RailInfo[rec->Rail];
      // At a switch, each of up to three ways whose rail is still marked gets its own copy of the
      // record with choice 0, 1 or 2. The rail is unmarked when it is queued, so the first record
      // to reach a rail owns it.
      if (info.Next0 != info.Next1 || info.ThirdWay >= 0) {
        const int32_t ways[3] = {info.Next0, info.Next1, info.ThirdWay};
        for (uint8_t c = 0; c < 3; ++c) {
          if (!marked(ways[c])) continue;
          auto copy = std::make_unique<TRecord>(*rec);
          copy->Choices[copy->Count++] = c;
          copy->Rail = ways[c];
          queue.push_back(std::move(copy));
          map.Rails[ways[c]].KindFlags &= ~railMark;
        }
      } else if (marked(info.Next0)) {
        rec->Rail = info.Next0;
        map.Rails[info.Next0].KindFlags &= ~railMark;
        queue.push_back(std::move(rec));
      }
    }
    if (!laid) {
      route.ChoiceCount = -(k + 1);
      return;
    }
  }
  // Marks are cleared only after every leg is laid. ExpectSameRails compares KindFlags, so the
  // fast pass must leave the same marks as this pass after success and after failure.
  map.ClearMarks();
}

// Every stop against every rail of the map.
void PlainStopIntensity(TMap& map) {
  for (int32_t s = 0; s < map.RailCount; ++s) {
    TRail& stop = map.Rails[s];
    // A stop is a track rail with a class bit above 63 set. Its low six bits receive the
    // intensity.
    if (stop.Kind() != kindTrack || stop.Flags <= 63) continue;
    stop.Load = 0;
    double v = 0;
    for (int32_t a = 0; a < map.RailCount; ++a) {
      const TRail& r = map.Rails[a];
      // The midpoint is computed in integer division before it becomes double, so odd sums are
      // truncated. A rail counts when its midpoint lies within 300 of the stop's end (X2, Y2),
      // that is a squared distance under 90000.
      const double mx = (r.X1 + r.X2) / 2, my = (r.Y1 + r.Y2) / 2;
      if ((stop.X2 - mx) * (stop.X2 - mx) + (stop.Y2 - my) * (stop.Y2 - my) < 90000) {
        if (r.Kind() == kindArea1) v += 0.1;
        if (r.Kind() == kindArea2) v += 0.4;
      }
    }
    if (stop.Flags & 0x40) v *= 4;
    if (v > 63) v = 63;
    // Worked example: 3 kind-1 and 5 kind-2 buildings give 0.3 + 2.0 = 2.3. A class with bit 0x40
    // multiplies this to 9.2, which rounds to 9 in the low bits, and any sum above 63 is capped at
    // 63.
    stop.Flags = static_cast<uint8_t>((stop.Flags & 0xC0) | platform::RoundToInt(v));
  }
}

// The links of every record rail from a grid that lists each rail in every cell of its bounding box
// widened by 4, scanned x outer, y inner, in entry order; a full table stops at its 32nd link.
std::vector<std::vector<int32_t>> PlainLinks(const TMap& map) {
  // The grid has 300 by 300 cells of 100 units each, and coordinates outside it are clamped to the
  // edge cells. Track, raised track and traffic lights are entered as link candidates, while links
  // are gathered for track, raised track and linked rails.
  constexpr int32_t cells = 300;
  auto cell = [](int32_t c) { return std::clamp(c / 100, 0, cells - 1); };
  auto box = [&cell](const TRail& r) {
    return std::array<int32_t, 4>{cell(std::min(r.X1, r.X2) - 4), cell(std::min(r.Y1, r.Y2) - 4),
                                  cell(std::max(r.X1, r.X2) + 4), cell(std::max(r.Y1, r.Y2) + 4)};
  };
  std::vector<std::vector<int32_t>> grid(cells * cells);
  for (int32_t i = 0; i < map.RailCount; ++i) {
    const uint8_t k = map.Rails[i].Kind();
    if (k != kindTrack && k != kindRaisedTrack && k != kindTrafficLight) continue;
    const auto b = box(map.Rails[i]);
    for (int32_t x = b[0]; x <= b[2]; ++x)
      for (int32_t y = b[1]; y <= b[3]; ++y) grid[x * cells + y].push_back(i);
  }
  std::vector<std::vector<int32_t>> links(map.RailCount);
  for (int32_t i = 0; i < map.RailCount; ++i) {
    const uint8_t k = map.Rails[i].Kind();
    if (k != kindTrack && k != kindRaisedTrack && k != kindLinkedRail) continue;
    const auto b = box(map.Rails[i]);
    std::vector<int32_t>& l = links[i];
    // A rail that spans several cells is met more than once, hence the find. The scan order fixes
    // the order in which links are listed, which the fast table must match exactly.
    for (int32_t x = b[0]; x <= b[2] && l.size() < MaxLinks; ++x)
      for (int32_t y = b[1]; y <= b[3] && l.size() < MaxLinks; ++y)
        for (int32_t o : grid[x * cells + y]) {
          if (o == i || std::find(l.begin(), l.end(), o) != l.end() || !RailsLinked(map, i, o)) continue;
          l.push_back(o);
          if (l.size() == MaxLinks) break;
        }
  }
  return links;
}

// The first differing rail stops the comparison and reports its index and the pass named by what.
void ExpectSameRails(const TMap& a, const TMap& b, const char* what) {
  ASSERT_EQ(a.RailCount, b.RailCount);
  for (int32_t i = 0; i < a.RailCount; ++i) {
    ASSERT_EQ(a.Rails[i].Flags, b.Rails[i].Flags) << what << " rail " << i;
    ASSERT_EQ(a.Rails[i].KindFlags, b.Rails[i].KindFlags) << what << " rail " << i;
    ASSERT_EQ(a.Rails[i].Load, b.Rails[i].Load) << what << " rail " << i;
  }
}

}  // namespace

TEST(PlainAndFast, LinksAgree) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    TTestRandom rand(seed);
    TMap map;
    const int32_t n = 300 + rand.Below(300);
    map.TruncateRails(n);
    for (int32_t i = 0; i < n; ++i) {
      // Short rails on a lattice in a 2 km block, so they meet, cross and pile up; long rails across
      // the block and beyond, at any angle; lights and linked rails among them; some near the edge.
      const int32_t pick = rand.Below(10);
      // One rail in eight starts near the origin, so the clamping of low cells is exercised too.
      const int32_t base = rand.Below(8) == 0 ? 0 : 5000;
      int32_t x1 = base + 40 * rand.Below(50), y1 = base + 40 * rand.Below(50);
      // The extra 0..2 on y2 tilts some short rails slightly off the lattice directions.
      int32_t x2 = x1 + 40 * (rand.Below(5) - 2), y2 = y1 + 40 * (rand.Below(5) - 2) + rand.Below(3);
      if (pick < 2) {
        x2 = rand.Below(30000);
        y2 = rand.Below(30000);
      }
      const uint8_t kinds[] = {kindTrack, kindTrack, kindTrack, kindRaisedTrack, kindTrafficLight, kindLinkedRail, kindArea1};
      const uint8_t kind = kinds[rand.Below(7)];
      map.Rails[i] = MakeRail(kind, x1, y1, x2, y2, kind == kindTrafficLight ? 20 : 0, kind == kindTrafficLight ? 20 : 0);
    }
    const auto plain = PlainLinks(map);
    map.BuildConnections();
    int32_t full = 0, linked = 0;
    for (int32_t i = 0; i < n; ++i) {
      // A rail without connection info must have no links in the plain form either.
      if (!map.RailInfo[i]) {
        ASSERT_TRUE(plain[i].empty()) << seed << " rail " << i;
        continue;
      }
      const TRailInfo& info = *map.RailInfo[i];
      std::vector<int32_t> fast;
      for (int32_t l = 0; l < MaxLinks && info.Links[l] >= 0; ++l) fast.push_back(info.Links[l]);
      ASSERT_EQ(fast, plain[i]) << seed << " rail " << i;
      full += fast.size() == MaxLinks;
      linked += !fast.empty();
    }
    // These checks keep the comparison from passing on maps with almost no links; on seed 1 at
    // least one table must also be full.
    EXPECT_GT(linked, n / 4) << seed;
    if (seed == 1) {
      EXPECT_GT(full, 0);
    }
  }
}

TEST(PlainAndFast, RampFlagsAgree) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    TTestRandom rand(seed);
    TMap fast, plain;
    const int32_t n = 50 + rand.Below(150);
    fast.TruncateRails(n);
    for (int32_t i = 0; i < n; ++i) {
      // End points on a coarse lattice, so rails often meet, repeat or run back over each other.
      const int32_t x1 = 1000 + 100 * rand.Below(6), y1 = 1000 + 100 * rand.Below(6);
      const int32_t x2 = 1000 + 100 * rand.Below(6), y2 = 1000 + 100 * rand.Below(6);
      const uint8_t kinds[3] = {kindRaisedTrack, kindRaisedSection, kindTrack};
      fast.Rails[i] = MakeRail(kinds[rand.Below(3)], x1, y1, x2, y2);
    }
    plain.TruncateRails(n);
    // Both maps start from identical rails, so their return values and every rail's Flags,
    // KindFlags and Load can be compared afterwards.
    for (int32_t i = 0; i < n; ++i) plain.Rails[i] = fast.Rails[i];
    EXPECT_EQ(SetRampFlags(fast), PlainRampFlags(plain)) << seed;
    ExpectSameRails(fast, plain, "ramps");
  }
}

TEST(PlainAndFast, RouteLayingAgrees) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const TCity city = MakeSyntheticCity({.RailCount = 3000 + 500 * static_cast<int32_t>(seed), .RouteCount = 0, .Seed = seed});
    TMap fast, plain;
    ASSERT_TRUE(LoadMapDescription(fast, city.Map));
    ASSERT_TRUE(LoadMapDescription(plain, city.Map));
    // Both maps must return -1 from BuildConnections before any routes are laid on them.
    ASSERT_EQ(fast.BuildConnections(), -1);
    ASSERT_EQ(plain.BuildConnections(), -1);
    TTestRandom rand(seed * 77);
    int laid = 0, failed = 0, reversing = 0;
    for (int trial = 0; trial < 60; ++trial) {
      // Waypoints mostly round one loop, in any order, with now and then a terminal stop, a rail of
      // another loop (no path) or a rail off the track.
      const TCityLoop& loop = city.Loops[rand.Below(static_cast<int32_t>(city.Loops.size()))];
      const int32_t points = 1 + rand.Below(8);
      TRoute& f = fast.Routes[0][0];
      TRoute& p = plain.Routes[0][0];
      f.PointCount = p.PointCount = points;
      for (int32_t k = 0; k < points; ++k) {
        int32_t w = loop.Cycle[rand.Below(static_cast<int32_t>(loop.Cycle.size()))];
        // Each of the three special picks comes up one time in twenty.
        const int32_t pick = rand.Below(20);
        if (pick == 0) w = loop.Stop;
        if (pick == 1) w = loop.Bypasses[rand.Below(static_cast<int32_t>(loop.Bypasses.size()))];
        if (pick == 2) w = rand.Below(fast.RailCount);
        f.Waypoints[k] = p.Waypoints[k] = w;
      }
      fast.FindRoutePath(0, 0);
      PlainFindRoutePath(plain, p);
      ASSERT_EQ(f.ChoiceCount, p.ChoiceCount) << seed << " " << trial;
      for (int32_t c = 0; c < f.ChoiceCount; ++c) ASSERT_EQ(f.Choices[c], p.Choices[c]) << seed << " " << trial;
      ExpectSameRails(fast, plain, "laying");
      laid += f.ChoiceCount >= 0;
      failed += f.ChoiceCount < 0;
      // Choices of 2, the third way at a switch, are counted as reversing.
      for (int32_t c = 0; c < f.ChoiceCount; ++c) reversing += f.Choices[c] == 2;
    }
    // These checks make sure the trials cover laid routes, failed routes and third-way choices.
    EXPECT_GT(laid, 20);
    EXPECT_GT(failed, 3);
    EXPECT_GT(reversing, 3);
  }
}

TEST(PlainAndFast, StopIntensitiesAgree) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    TCity city = MakeSyntheticCity({.RailCount = 4000, .RouteCount = 0, .Seed = seed});
    // More buildings near the stops, some just inside and some just outside 300 m.
    TTestRandom rand(seed);
    const size_t rails = city.Map.Rails.size();
    for (size_t i = 0; i < rails; ++i) {
      const TRail s = city.Map.Rails[i];
      if (s.Kind() != kindTrack || s.Flags <= 63) continue;
      for (int k = 0; k < 40; ++k) {
        // The offsets run from -350 to 349 around the stop's end and coordinates are kept at 20 or
        // more, so buildings fall on both sides of the 300 radius.
        const int32_t x = std::max(20, s.X2 + rand.Below(700) - 350), y = std::max(20, s.Y2 + rand.Below(700) - 350);
        city.Map.Rails.push_back(MakeRail(rand.Below(2) ? kindArea1 : kindArea2, x, y, x + rand.Below(5), y + rand.Below(5)));
      }
    }
    TMap fast, plain;
    ASSERT_TRUE(LoadMapDescription(fast, city.Map));
    ASSERT_TRUE(LoadMapDescription(plain, city.Map));
    fast.CalcStopIntensity();
    PlainStopIntensity(plain);
    ExpectSameRails(fast, plain, "intensity");
  }
}
