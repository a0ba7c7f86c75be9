// Route laying: each waypoint pair of a route joined by a breadth-first search through the track
// rails, recording the way taken at every switch; and the walks over the laid cycle.
#include <cmath>
#include <vector>

#include "platform/numeric.h"
#include "world/network.h"
#include "world/turns.h"

namespace {

bool IsTrackKind(uint8_t kind) { return kind == kindTrack || kind == kindRaisedTrack; }

// The search keeps one node per queued path. A path's choices are a chain of entries shared with the
// path it branched from, so queuing a path costs no copy of its choices.
struct TSearchNode {
  int32_t Rail;
  int32_t LastChoice;  // entry of the path's last choice, -1 none
  int32_t Count;       // choices so far
};
struct TChoiceEntry {
  int32_t Parent;  // entry of the choice before, -1 none
  uint8_t Choice;
};

struct TRouteSearch {
  std::vector<uint32_t> Reached = std::vector<uint32_t>(MaxRails);  // == Generation: reached
  uint32_t Generation = 0;
  std::vector<TSearchNode> Nodes;
  std::vector<TChoiceEntry> Entries;
  TTurn Queue;

  void NextGeneration() {
    if (++Generation == 0) {  // wrapped: forget every old stamp
      std::fill(Reached.begin(), Reached.end(), 0);
      Generation = 1;
    }
  }
};

TRouteSearch& Search() {
  static TRouteSearch search;  // reused by every laying: its tables are large
  return search;
}

bool ValidWaypoint(const TMap& map, int32_t rail) {
  return rail >= 0 && rail < map.RailCount && map.RailInfo[rail] != nullptr;
}

// Calls visit for each rail of a laid route's cycle. The cycle ends back on the first waypoint with
// every choice used (a later pair may pass the first waypoint on its way); a step bound keeps a
// cycle that never closes from hanging the program.
// Walks need a connected map and a laid route.
bool Walkable(const TMap& map, const TRoute& route) {
  return map.Connected && route.PointCount >= 2 && route.ChoiceCount >= 0 &&
         ValidWaypoint(map, route.Waypoints[0]);
}

template <typename Visit>
void WalkCycle(TMap& map, TRoute& route, bool noteThirdWay, Visit visit) {
  if (!Walkable(map, route)) return;
  const int32_t first = route.Waypoints[0];
  if (noteThirdWay) route.ThirdWayUsed = 0;
  const int64_t maxSteps = int64_t{route.PointCount} * (map.RailCount + 1) + 1;
  int32_t rail = first;
  int32_t j = 0;
  for (int64_t step = 0; step < maxSteps; ++step) {
    visit(rail);
    const TRailInfo& info = *map.RailInfo[rail];
    if (info.Next1 == info.Next0 && info.ThirdWay < 0) {
      rail = info.Next0;
    } else {
      switch (route.Choices[j]) {
        case 0: rail = info.Next0; break;
        case 1: rail = info.Next1; break;
        case 2:
          rail = info.ThirdWay;
          if (noteThirdWay) route.ThirdWayUsed = 1;
          break;
        default: return;
      }
      if (route.ChoiceCount > 0) j = (j + 1) % route.ChoiceCount;
    }
    if (!ValidWaypoint(map, rail)) return;
    if (rail == first && j == 0) return;
  }
}

}  // namespace

// ---------------------------------------------------------------- laying

void TMap::FindRoutePath(int32_t digit, int32_t suffix) {
  TRoute& route = Routes[digit][suffix];
  route.ChoiceCount = 0;
  if (!Connected) {
    route.ChoiceCount = -1;
    return;
  }
  // A waypoint off the track network fails its pairs before any search (the marks stay as they are).
  for (int32_t k = 0; k < route.PointCount; ++k)
    if (!ValidWaypoint(*this, route.Waypoints[k]) ||
        !ValidWaypoint(*this, route.Waypoints[(k + 1) % route.PointCount])) {
      route.ChoiceCount = -(k + 1);
      return;
    }
  TRouteSearch& s = Search();
  for (int32_t k = 0; k < route.PointCount; ++k) {
    const int32_t start = route.Waypoints[k];
    const int32_t goal = route.Waypoints[(k + 1) % route.PointCount];
    // A rail may still be entered while it is track (or the start) not yet reached.
    s.NextGeneration();
    const uint32_t generation = s.Generation;
    auto open = [&](int32_t rail) {
      return rail >= 0 && s.Reached[rail] != generation && (IsTrackKind(Rails[rail].Kind()) || rail == start);
    };
    s.Nodes.clear();
    s.Entries.clear();
    s.Queue.Init();
    s.Nodes.push_back({start, -1, 0});
    (void)s.Queue.Put(0);
    bool laid = false;
    int32_t n;
    while (s.Queue.Get(n)) {
      const TSearchNode node = s.Nodes[n];
      if (node.Rail == goal) {
        if (route.ChoiceCount + node.Count > MaxChoices) break;  // the choices of all pairs must fit
        for (int32_t i = node.Count - 1, e = node.LastChoice; i >= 0; --i, e = s.Entries[e].Parent)
          route.Choices[route.ChoiceCount + i] = s.Entries[e].Choice;
        route.ChoiceCount += node.Count;
        laid = true;
        break;
      }
      if (node.Count >= MaxChoices) continue;
      const TRailInfo& info = *RailInfo[node.Rail];
      if (info.Next0 != info.Next1 || info.ThirdWay >= 0) {
        const int32_t ways[3] = {info.Next0, info.Next1, info.ThirdWay};
        for (uint8_t choice = 0; choice < 3; ++choice) {
          const int32_t way = ways[choice];
          if (!open(way)) continue;
          s.Entries.push_back({node.LastChoice, choice});
          s.Nodes.push_back({way, static_cast<int32_t>(s.Entries.size()) - 1, node.Count + 1});
          (void)s.Queue.Put(static_cast<int32_t>(s.Nodes.size()) - 1);  // a full queue drops the path
          s.Reached[way] = generation;
        }
      } else if (open(info.Next0)) {
        s.Nodes.push_back({info.Next0, node.LastChoice, node.Count});
        (void)s.Queue.Put(static_cast<int32_t>(s.Nodes.size()) - 1);
        s.Reached[info.Next0] = generation;
      }
    }
    if (!laid) {
      route.ChoiceCount = -(k + 1);
      // The views show the track the search did not reach as marked.
      for (int32_t i = 0; i < RailCount; ++i) {
        const bool unreached = (IsTrackKind(Rails[i].Kind()) || i == start) && s.Reached[i] != generation;
        Rails[i].KindFlags = unreached ? (Rails[i].KindFlags | railMark) : (Rails[i].KindFlags & ~railMark);
      }
      return;
    }
  }
  ClearMarks();
}

// ---------------------------------------------------------------- walks over a laid route

void TMap::WalkRoute(int32_t digit, int32_t suffix, const std::function<void(int32_t rail)>& visit) {
  WalkCycle(*this, Routes[digit][suffix], true, visit);
}

void TMap::MarkRoute(int32_t digit, int32_t suffix) {
  WalkRoute(digit, suffix, [this](int32_t rail) { Rails[rail].KindFlags |= railMark; });
}

double TMap::RouteSum(int32_t digit, int32_t suffix, double (*value)(const TMap& map, int32_t rail)) {
  double sum = 0;
  WalkRoute(digit, suffix, [&](int32_t rail) { sum += value(*this, rail); });
  return sum;
}

int32_t TMap::CountRouteStops(int32_t digit, int32_t suffix) {
  const double stops = RouteSum(digit, suffix, RailHasStop);
  return stops > MaxStops ? MaxStops : platform::RoundToInt(stops);
}

void TMap::CalcRouteTimes(int32_t digit, int32_t suffix) {
  TRoute& route = Routes[digit][suffix];
  if (!Walkable(*this, route)) return;
  double sum = 0;
  int32_t stops = 0;
  WalkCycle(*this, route, false, [&](int32_t rail) {
    sum += RailTravelTime(*this, rail, route.Express != 0);
    if (Rails[rail].Flags > 63 && stops < MaxStops) {
      route.StopTimes[stops] = platform::RoundToInt(sum);
      route.StopRails[stops] = rail;
      ++stops;
    }
  });
  route.RoundTrip = platform::RoundToInt(sum);
}
