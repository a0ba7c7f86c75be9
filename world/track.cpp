// Track following: moving points along the route's switch choices, the occupancy counters that keep
// trams apart (1 on the body and the free track to the braking point, 16 on the reservation beyond),
// and the appearance of a waiting tram.
#include <algorithm>
#include <cmath>

#include "platform/numeric.h"
#include "world/trum_rails.h"
#include "world/trums.h"

namespace {

// StepOverRail itself, kept inline for the walks that step thousands of times a world step.
[[gnu::always_inline]] inline bool StepPoint(const TTrum& t, TAxlePoint& point, bool allowThird) {
  const TWalkRail* r = WalkOf(point.Rail);
  if (!r) return false;
  int32_t next;
  int64_t entry;
  if (r->Next0 == r->Next1 && r->ThirdWay < 0) {
    next = r->Next0;
    if (!WalkOf(next)) return true;  // a dead end blocks: nothing indexes with a missing rail
    point.PrevRail = point.Rail;
    point.Rail = next;
    point.Run += r->EntryRun0;
    return false;
  }
  switch (t.ChoiceAt(point.ChoiceCounter)) {
    case 0: next = r->Next0; entry = r->EntryRun0; break;
    case 1: next = r->Next1; entry = r->EntryRun1; break;
    case 2:
      if (!allowThird) return true;
      next = r->ThirdWay;
      entry = r->EntryRun0;
      break;
    default: return false;
  }
  if (!WalkOf(next)) return true;
  point.PrevRail = point.Rail;
  point.Rail = next;
  point.Run += entry;
  if (const int32_t count = t.Route->ChoiceCount; count > 0) {
    uint32_t counter = point.ChoiceCounter + 1u;
    if (counter >= static_cast<uint32_t>(count)) counter %= static_cast<uint32_t>(count);
    point.ChoiceCounter = static_cast<uint16_t>(counter);
  }
  return false;
}

}  // namespace

bool TTrum::StepOverRail(TAxlePoint& point, bool allowThird) const { return StepPoint(*this, point, allowThird); }

bool TTrum::AdvanceOverRails(TAxlePoint& point, bool mark) const {
  bool passed = false;
  for (int32_t guard = 0; guard < WalkBound(); ++guard) {
    const TWalkRail* r = WalkOf(point.Rail);
    if (!r || point.Run <= r->Length16) break;
    point.Run -= r->Length16;
    const int32_t left = point.Rail;
    if (StepOverRail(point, false)) return true;
    passed = true;
    if (mark) InfoOf(left)->SwitchPos = point.Rail;
    if (point.Rail == left) break;
  }
  return passed;
}

namespace {

// Calls test for each rail linked to rail; false as soon as a test fails.
template <typename Test>
bool AllLinks(int32_t rail, Test test) {
  if (!WalkOf(rail)) return true;
  if (const TWalkLinks& w = LinksOf(rail); w.Links[0] != linksMore) {
    for (int32_t j = 0; j < WalkLinks && w.Links[j] >= 0; ++j)
      if (!test(w.Links[j])) return false;
  } else {
    const int32_t* more = WalkMoreLinks + w.Links[2];
    for (int32_t j = 0; j < w.Links[1]; ++j)
      if (!test(more[j])) return false;
  }
  return true;
}

}  // namespace

bool RailIsFree(int32_t rail) {
  if (OccupancyOf(rail) != 0) return false;
  return AllLinks(rail, [](int32_t link) { return OccupancyOf(link) == 0; });
}

namespace {

// A rail under the user's tram (but its last point) while its bell rings is never free.
inline bool UnderRingingPlayer(int32_t rail) {
  if (!PlayerTram || !PlayerTram->Bell) return false;
  for (int32_t i = 0; i <= PlayerTram->AxleCount - 2; ++i)
    if (PlayerTram->Axles[i].Rail == rail) return true;
  return false;
}

constexpr uint8_t freeForAll = 1, freeForBody = 2;

// The counters as one walk reads them: the table does not move while a tram marks.
struct TCounters {
  const int16_t* Data = Occupancy.data();
  uint32_t Size = static_cast<uint32_t>(Occupancy.size());
  int32_t Of(int32_t rail) const { return static_cast<uint32_t>(rail) < Size ? Data[rail] : 0; }
};

// RailIsFreeFor for the masks 0xFFFF (freeForAll) and 0xFF (freeForBody) at once. The answer is a
// plain conjunction, so the rail's own count, which decides most answers, is read first.
[[gnu::always_inline]] inline uint8_t Freedom(const TCounters& counters, const TWalkRail* w, int32_t rail,
                                              int32_t own, bool ringing) {
  if (counters.Of(rail) != 0) return 0;
  uint8_t free = freeForAll | freeForBody;
  auto test = [&](int32_t link) {
    if (link == own) return true;
    const int32_t occupancy = counters.Of(link);
    if (occupancy & 0xFFFF) free &= ~freeForAll;
    if (occupancy & 0xFF) free &= ~freeForBody;
    return free != 0;
  };
  if (w && w->Has) {
    if (const TWalkLinks& l = LinksOf(rail); l.Links[0] != linksMore) {
      for (int32_t j = 0; j < WalkLinks && l.Links[j] >= 0; ++j)
        if (!test(l.Links[j])) break;
    } else {
      const int32_t* more = WalkMoreLinks + l.Links[2];
      for (int32_t j = 0; j < l.Links[1]; ++j)
        if (!test(more[j])) break;
    }
  }
  return free && !(ringing && UnderRingingPlayer(rail)) ? free : 0;
}

}  // namespace

bool RailIsFreeFor(int32_t rail, int32_t own, uint16_t mask) {
  if (OccupancyOf(rail) != 0) return false;
  if (!AllLinks(rail, [&](int32_t link) { return link == own || (OccupancyOf(link) & mask) == 0; })) return false;
  return !UnderRingingPlayer(rail);
}

// The marks of FollowTrack: 1 on every rail from RearMark to FrontMark, 16 on every rail after
// FrontMark up to ReserveEnd, following the route. Release walks exactly the same rails.
namespace {

template <typename Visit>
void WalkTo(const TTrum& t, TAxlePoint probe, int32_t toRail, Visit visit) {
  for (int32_t guard = 0; probe.Rail != toRail && guard < WalkBound(); ++guard) {
    if (t.StepOverRail(probe, false)) return;
    visit(probe.Rail);
  }
}

}  // namespace

void TTrum::ReleaseRails(bool ahead) {
  if (Bell) return;
  if (State > 3) {
    RearMark = Axles[AxleCount - 1];
    for (int32_t i = 0; i < DerailedMarkCount; ++i) AddOccupancy(DerailedMarks[i], -1);
    DerailedMarkCount = 0;
    return;
  }
  if (ahead) {
    if (MarksOverflow) WalkTo(*this, FrontMark, ReserveEnd.Rail, [](int32_t rail) { AddOccupancy(rail, -16); });
    else
      AddOccupancyAll(MarkedRails.data() + BodyMarkCount, ReserveMarkCount, -16);
    ReserveMarkCount = 0;
  } else {
    if (MarksOverflow) {
      AddOccupancy(RearMark.Rail, -1);
      WalkTo(*this, RearMark, FrontMark.Rail, [](int32_t rail) { AddOccupancy(rail, -1); });
    } else {
      AddOccupancyAll(MarkedRails.data(), BodyMarkCount, -1);
    }
    BodyMarkCount = ReserveMarkCount = 0;
  }
}

void TTrum::NoteMark(int32_t rail, int32_t amount) {
  AddOccupancy(rail, amount);
  if (BodyMarkCount + ReserveMarkCount >= MaxMarkedRails) {
    MarksOverflow = true;
    return;
  }
  MarkedRails[BodyMarkCount + ReserveMarkCount] = rail;
  if (amount == 1) ++BodyMarkCount;
  else ++ReserveMarkCount;
}

void AddTrumMarks(const TTrum& t, std::vector<int32_t>& counts) {
  if (!t.Active || t.Retired || t.Bell) return;
  auto add = [&](int32_t rail, int32_t n) {
    if (rail >= 0 && rail < static_cast<int32_t>(counts.size())) counts[rail] += n;
  };
  if (t.State > 3) {
    for (int32_t i = 0; i < t.DerailedMarkCount; ++i) add(t.DerailedMarks[i], 1);
    return;
  }
  add(t.RearMark.Rail, 1);
  WalkTo(t, t.RearMark, t.FrontMark.Rail, [&](int32_t rail) { add(rail, 1); });
  WalkTo(t, t.FrontMark, t.ReserveEnd.Rail, [&](int32_t rail) { add(rail, 16); });
}

namespace {

// The rails ahead of point 0 along the route. The braking point, the reservation's end, the two
// walks and the reservation marks all follow the same rails from point 0, so each rail is stepped
// over once and then read from here; past the table's end the walks step on their own.
struct TPathAhead {
  static constexpr int32_t Capacity = 64;
  struct TStep {  // what stepping changes of a point; its position stays that of point 0
    int64_t Run;
    int32_t Rail, PrevRail;
    uint16_t ChoiceCounter;
  };
  TStep Steps[Capacity];  // Steps[k + 1] is Steps[k] stepped over its rail; filled as walks go
  int32_t Count = 0;
  bool Blocked = false;  // stepping over the last step's rail is blocked
  void Add(const TAxlePoint& p) { Steps[Count++] = {p.Run, p.Rail, p.PrevRail, p.ChoiceCounter}; }
};

// A probe on that path: its point and the index of the point in the table.
struct TPathProbe {
  TAxlePoint Point;
  int32_t Index = 0;
};

// StepOverRail (no third branch) for a probe on the path.
[[gnu::always_inline]] inline bool StepAlong(const TTrum& t, TPathAhead& path, TPathProbe& probe) {
  const int32_t next = probe.Index + 1;
  if (next < path.Count) {
    const TPathAhead::TStep& s = path.Steps[next];
    probe.Point.Run = s.Run;
    probe.Point.Rail = s.Rail;
    probe.Point.PrevRail = s.PrevRail;
    probe.Point.ChoiceCounter = s.ChoiceCounter;
    probe.Index = next;
    return false;
  }
  if (next == path.Count && path.Blocked) return true;
  if (StepPoint(t, probe.Point, false)) {
    if (next == path.Count) path.Blocked = true;
    return true;
  }
  probe.Index = next;
  if (next == path.Count && path.Count < TPathAhead::Capacity) path.Add(probe.Point);
  return false;
}

// AdvanceOverRails (no marking) for a probe on the path whose run is `run`: the probe ends on the
// rail where the run fits, and `run` is the run on that rail.
[[gnu::always_inline]] inline void AdvanceAlong(const TTrum& t, TPathAhead& path, TPathProbe& probe,
                                                int64_t& run, int32_t bound) {
  for (int32_t guard = 0; guard < bound; ++guard) {
    const TWalkRail* r = WalkOf(probe.Point.Rail);
    if (!r || run <= r->Length16) break;
    run -= r->Length16;
    const int32_t left = probe.Point.Rail;
    const int64_t before = probe.Point.Run;
    if (StepAlong(t, path, probe)) return;
    run += probe.Point.Run - before;  // the entry run onto the new rail
    if (probe.Point.Rail == left) break;
  }
}

}  // namespace

namespace {

// The limits of a rail the body or the way to the braking point comes onto, as the share `keep` of
// them. A rail's own running limit holds from its start (a merge's rail is limited to 30 km/h): the
// driver meets it as soon as the braking point is on the rail, not when the rear is.
[[gnu::always_inline]] inline void MeetLimits(double& target, double keep, int32_t rail, int32_t railA) {
  const TWalkLinks& r = LinksOf(rail);
  target = std::min(target, keep * r.Limit);
  if (rail != railA) target = std::min(target, keep * r.Approach);
}

// NoteMark for the marking walks of FollowTrack: the counters' table and the list's counts are held
// here while a walk marks, and the counts go back to the tram once at the end.
struct TMarker {
  int16_t* Data = Occupancy.data();
  uint32_t Size = static_cast<uint32_t>(Occupancy.size());
  int32_t* List;
  int32_t Count = 0;  // rails kept in List: the body's, then the reservation's
  bool Overflow = false;
  explicit TMarker(int32_t* list) : List(list) {}
  [[gnu::always_inline]] void Add(int32_t rail, int32_t amount) {
    if (static_cast<uint32_t>(rail) < Size) Data[rail] = static_cast<int16_t>(Data[rail] + amount);
    if (Count < MaxMarkedRails) List[Count++] = rail;
    else Overflow = true;
  }
};

}  // namespace

bool TTrum::FollowTrack() {
  if (Bell) return false;
  if (bool free; RailChains && FollowTrackChained(free)) return free;
  ChainMarks.Valid = false;  // the stepping walks below write MarkedRails
  RearMark = Axles[AxleCount - 1];
  TPathAhead path;
  path.Add(Axles[0]);
  TPathProbe probe{Axles[0], 0};
  bool freeAll = true, freeBody = true;
  const int32_t bound = WalkBound();
  const TCounters counters;

  const TDrivingStyle& style = StyleOf(ScheduleState);
  const double a = RampStateOf(*this) > 0 ? style.BrakeRateDown : style.BrakeRate;
  BrakeDistance = platform::RoundToInt((Speed * Speed / (2 * a) + 5) * Metre16);

  // Point A, the braking point, and point B, 100 m further (only their rails are read).
  TPathProbe pointA = probe;
  int64_t run = Axles[0].Run + BrakeDistance;
  AdvanceAlong(*this, path, pointA, run, bound);
  TPathProbe pointB = pointA;
  run += 100 * Metre16;
  AdvanceAlong(*this, path, pointB, run, bound);
  const int32_t railA = pointA.Point.Rail, railB = pointB.Point.Rail;

  TargetSpeed = style.TopSpeedPerTick;

  // FrontMark and ReserveEnd are points of the path: the walks note where they are and copy them
  // once (a point past the path's table is copied as the walk finds it).
  const int32_t own = ReserveEnd.Rail, rail0 = Axles[0].Rail;
  bool reachedB = probe.Point.Rail == railB;
  int32_t frontIndex = 0;
  auto noteEnd = [&](int32_t& index, TAxlePoint& point) {
    index = probe.Index;
    if (probe.Index >= path.Count) point = probe.Point;
  };
  auto endPoint = [&](int32_t index, TAxlePoint& point) {
    if (index < path.Count) {
      const TPathAhead::TStep& s = path.Steps[index];
      point = Axles[0];
      point.Run = s.Run;
      point.Rail = s.Rail;
      point.PrevRail = s.PrevRail;
      point.ChoiceCounter = s.ChoiceCounter;
    }
  };
  // Walk 1: to the braking point.
  const bool ringing = PlayerTram && PlayerTram->Bell;
  const TWalkRail* at = RailOf(probe.Point.Rail);  // the probe's rail
  for (int32_t guard = 0; guard < bound; ++guard) {
    if (probe.Point.Rail == railA && !(at && at->Advance)) break;
    if (StepAlong(*this, path, probe)) break;
    const int32_t rail = probe.Point.Rail;
    const TWalkRail* w = at = RailOf(rail);
    if (freeAll || freeBody) {
      const uint8_t free = Freedom(counters, w, rail, own, ringing);
      if (freeAll) freeAll = free & freeForAll;
      if (freeBody) freeBody = free & freeForBody;
    }
    if ((freeBody && !(w && w->Advance)) || rail == rail0) noteEnd(frontIndex, FrontMark);
    if (rail == railB) reachedB = true;
  }
  endPoint(frontIndex, FrontMark);
  // Walk 2: the reservation, up to 100 m further.
  int32_t reserveIndex = frontIndex;
  ReserveEnd = FrontMark;
  if (!reachedB)
    for (int32_t guard = 0; guard < bound; ++guard) {
      if (probe.Point.Rail == railB && !(at && at->Advance)) break;
      if (StepAlong(*this, path, probe)) break;
      const int32_t rail = probe.Point.Rail;
      const TWalkRail* w = at = RailOf(rail);
      if (freeBody) freeBody = Freedom(counters, w, rail, own, ringing) & freeForBody;
      if ((freeBody && !(w && w->Advance)) || rail == rail0) noteEnd(reserveIndex, ReserveEnd);
    }
  endPoint(reserveIndex, ReserveEnd);

  // Marking, with the speed limits up to the braking point.
  const double keep = style.KeepPerTick;
  TAxlePoint rear = RearMark;
  TMarker marker(MarkedRails.data());
  double target = TargetSpeed;  // kept in a register while the walk marks
  marker.Add(rear.Rail, 1);
  if (WalkOf(rear.Rail)) target = std::min(target, keep * LinksOf(rear.Rail).Limit);
  const int32_t rail1 = Axles[1].Rail, frontRail = FrontMark.Rail;
  bool reachedA = rear.Rail == railA;
  bool reachedFront = rear.Rail == rail1;
  for (int32_t guard = 0; rear.Rail != frontRail && guard < bound; ++guard) {
    if (!reachedA) {
      const TWalkRail* r = RailOf(rear.Rail);
      if (r && r->Has) target = std::min(target, keep * LinksOf(rear.Rail).Approach);
      if (reachedFront && r && r->Stop && rear.Rail != rail1 && !StopServed) target = 0;
    }
    if (StepPoint(*this, rear, false)) break;
    marker.Add(rear.Rail, 1);
    if (rear.Rail == rail1) reachedFront = true;
    if (!reachedA)
      if (WalkOf(rear.Rail)) MeetLimits(target, keep, rear.Rail, railA);
    if (rear.Rail == railA) reachedA = true;
  }
  TargetSpeed = target;
  const int32_t bodyCount = marker.Count;
  // Reservation: from FrontMark, which lies on the path, to ReserveEnd's rail.
  TPathProbe mark{FrontMark, frontIndex};
  const int32_t reserveRail = ReserveEnd.Rail;
  for (int32_t guard = 0; mark.Point.Rail != reserveRail && guard < bound; ++guard) {
    if (StepAlong(*this, path, mark)) break;
    marker.Add(mark.Point.Rail, 16);
  }
  BodyMarkCount = bodyCount;
  ReserveMarkCount = marker.Count - bodyCount;
  MarksOverflow = marker.Overflow;

  if (!freeAll) TargetSpeed = 0;
  return freeAll;
}

bool RailChains = true;

namespace {

// An entry's Offset and End, and the lengths they add up to, all within the chain's reach.
bool WithinChainReach(int64_t offset, int64_t end) {
  auto within = [](int64_t v) { return v >= -TTrum::ChainReach && v <= TTrum::ChainReach; };
  return within(offset) && within(end) && within(offset + end);
}

// False, with the entry untouched, when its values would leave the chain's reach.
bool FillChainStep(TTrum::TChainStep& c, const TWalkRail& w, const TAxlePoint& p, int64_t offset, int64_t before) {
  const int64_t end = before + w.Length16 - offset;
  if (!WithinChainReach(offset, end)) return false;
  c.Offset = static_cast<int32_t>(offset);
  c.End = static_cast<int32_t>(end);
  c.Rail = p.Rail;
  c.ChoiceCounter = p.ChoiceCounter;
  c.Flags = static_cast<uint8_t>((w.Has ? TTrum::chainHas : 0) | (w.Advance ? TTrum::chainAdvance : 0) |
                                 (w.Stop ? TTrum::chainStop : 0));
  return true;
}

// What lies behind an entry's rail: the lengths of the rails before it less the entry's Offset.
[[gnu::always_inline]] inline int64_t Behind(const TTrum::TChainStep& before, const TTrum::TChainStep& entry) {
  return int64_t{before.End} + before.Offset - entry.Offset;
}

// Freedom for a rail of the chain (every rail of a chain has a connection record).
[[gnu::always_inline]] inline uint8_t ChainFreedom(const TCounters& counters, const TTrum::TChainStep& c, int32_t own,
                                                   bool ringing) {
  if (counters.Of(c.Rail) != 0) return 0;
  const TWalkLinks& w = LinksOf(c.Rail);
  if (w.Links[0] == linksMore) return Freedom(counters, RailOf(c.Rail), c.Rail, own, ringing);
  // A link's counter takes both kinds of freedom when it is not zero, the body's when its low byte is
  // not: what the links hold together answers both, without a branch for each link.
  int32_t links = 0;
  for (int32_t j = 0; j < WalkLinks; ++j) {
    const int32_t link = w.Links[j];
    if (link < 0) break;
    links |= link == own ? 0 : counters.Of(link);
  }
  const uint8_t free = static_cast<uint8_t>(((links & 0xFFFF) ? 0 : freeForAll) | ((links & 0xFF) ? 0 : freeForBody));
  return free && !(ringing && UnderRingingPlayer(c.Rail)) ? free : 0;
}

}  // namespace

// The chain: Chain[0] is the rear point's rail, each next entry what StepOverRail (no third branch)
// gives from the one before; it stops where stepping is blocked, where a step would not move the
// point at all, or at its capacity.
bool TTrum::ExtendChain() {
  if (ChainEnd != TChainEnd::Open || ChainCount >= ChainCapacity) return false;
  const TChainStep& last = Chain[ChainCount - 1];
  TAxlePoint p;
  p.Rail = last.Rail;
  p.ChoiceCounter = last.ChoiceCounter;
  p.Run = 0;
  // StepOverRail moves the point unless it is blocked, or the choice at the counter names no way (then
  // it neither moves nor reports a block, and a walk would stand on the rail).
  const TWalkRail* r = WalkOf(p.Rail);
  if (!r) {
    ChainEnd = TChainEnd::Stuck;
    return false;
  }
  if (!(r->Next0 == r->Next1 && r->ThirdWay < 0)) {
    const uint8_t choice = ChoiceAt(p.ChoiceCounter);
    if (choice > 2) {
      ChainEnd = TChainEnd::Stuck;
      return false;
    }
  }
  if (StepPoint(*this, p, false)) {
    ChainEnd = TChainEnd::Blocked;
    return false;
  }
  // Stepping only leads onto a rail with a record. Past the chain's reach it cannot say (and stays
  // open: the track following steps instead).
  if (!FillChainStep(Chain[ChainCount], *RailOf(p.Rail), p, last.Offset + p.Run, int64_t{last.End} + last.Offset))
    return false;
  ++ChainCount;
  return true;
}

bool TTrum::BuildChain() {
  const TAxlePoint& rear = Axles[AxleCount - 1];
  const TAxlePoint& front = Axles[0];
  ChainCount = 0;
  ChainEnd = TChainEnd::Open;
  ChainGeneration = WalkRailGeneration;
  ++ChainEpoch;
  if (rear.Rail == ChainFailRear && rear.ChoiceCounter == ChainFailRearCounter && front.Rail == ChainFailFront &&
      front.ChoiceCounter == ChainFailFrontCounter)
    return false;
  auto fail = [&] {
    ChainCount = 0;
    ChainFailRear = rear.Rail;
    ChainFailRearCounter = rear.ChoiceCounter;
    ChainFailFront = front.Rail;
    ChainFailFrontCounter = front.ChoiceCounter;
    return false;
  };
  const TWalkRail* w = WalkOf(rear.Rail);
  if (!w || !Route) return fail();
  if (!FillChainStep(Chain[ChainCount], *w, rear, 0, 0)) return fail();
  ++ChainCount;
  // Point 0 is found on the way from the rear (most often a few rails on).
  for (int32_t k = 0;; ++k) {
    if (Chain[k].Rail == front.Rail && Chain[k].ChoiceCounter == front.ChoiceCounter) {
      ChainFront = k;
      return true;
    }
    if (k + 1 >= ChainCount && !ExtendChain()) return fail();
  }
}

// Brings the chain to this step's rear and point 0: entries behind the rear go, and a chain that no
// longer holds both is built again.
bool TTrum::SyncChain() {
  if (ChainGeneration != WalkRailGeneration || ChainCount == 0) return BuildChain();
  const TAxlePoint& rear = Axles[AxleCount - 1];
  const TAxlePoint& front = Axles[0];
  int32_t s = 0;
  while (s <= ChainFront && !(Chain[s].Rail == rear.Rail && Chain[s].ChoiceCounter == rear.ChoiceCounter)) ++s;
  if (s > ChainFront) return BuildChain();
  int32_t j = ChainFront;
  while (j < ChainCount && !(Chain[j].Rail == front.Rail && Chain[j].ChoiceCounter == front.ChoiceCounter)) ++j;
  if (j >= ChainCount) return BuildChain();
  if (s > 0) {
    // The new first entry starts the offsets and the lengths from zero again.
    const int64_t shift = Behind(Chain[s - 1], Chain[s]);
    const int32_t offset = Chain[s].Offset;
    for (int32_t k = s; k < ChainCount; ++k) {
      TChainStep& c = Chain[k - s];
      c = Chain[k];
      const int64_t moved = int64_t{c.Offset} - offset, end = c.End - shift;
      if (!WithinChainReach(moved, end)) return BuildChain();
      c.Offset = static_cast<int32_t>(moved);
      c.End = static_cast<int32_t>(end);
    }
    ChainCount -= s;
    j -= s;
    ++ChainEpoch;
  }
  ChainFront = j;
  return true;
}

// FollowTrack from the chain: the same walks, marks and limits, read from the entries. False when the
// chain cannot answer (no chain from the rear to point 0, or a walk would go past its end); nothing
// is changed then but the chain, and the stepping walks run instead.
bool TTrum::FollowTrackChained(bool& freeResult) {
  if (!SyncChain()) return false;
  const int32_t bound = WalkBound();
  const int32_t j0 = ChainFront;
  // Entry k + 1 exists, or the step over entry k is blocked (false, with `blocked`), or the chain
  // cannot tell (false).
  bool cannot = false;
  int32_t count = ChainCount;  // held here: the walks ask it at every entry
  auto next = [&](int32_t k) {
    if (k + 1 < count) return true;
    if (ExtendChain()) {
      count = ChainCount;
      return true;
    }
    if (ChainEnd != TChainEnd::Blocked) cannot = true;
    return false;
  };

  const TDrivingStyle& style = StyleOf(ScheduleState);
  const double a = RampStateOf(*this) > 0 ? style.BrakeRateDown : style.BrakeRate;
  const int32_t brake = platform::RoundToInt((Speed * Speed / (2 * a) + 5) * Metre16);

  // Points A and B: AdvanceOverRails along the chain from point 0, by the point's value against the
  // entries' ends (the run on each rail is that value less what lies behind the rail). Where the
  // chain is blocked the point stays on its last entry whatever its run, so A's value serves B too.
  // A walk that starts no further on than last time's and goes at least as far (within one reading
  // of the chain, point 0 and the braking point only move on) passes the entries that walk passed:
  // their ends lie below the value, and none came onto the rail of the entry before. It goes on from
  // where that walk ended.
  const bool sameChain = ReachEpoch == ChainEpoch;
  auto advance = [&](int32_t& k, int64_t x, TChainReach& kept) {
    if (sameChain && k < kept.K && x >= kept.X) k = kept.K;
    kept.K = -1;
    for (int32_t guard = 0; guard < bound; ++guard) {
      if (x <= Chain[k].End) {
        kept = {x, k};
        return;
      }
      if (!next(k)) return;
      ++k;
      if (Chain[k].Rail == Chain[k - 1].Rail) return;
    }
  };
  // (The lengths behind point 0's rail less its Offset.)
  const int64_t x0 = Axles[0].Run + (j0 > 0 ? Behind(Chain[j0 - 1], Chain[j0]) : 0);
  ReachEpoch = ChainEpoch;
  int32_t kA = j0;
  advance(kA, x0 + brake, ReachA);
  if (cannot) return false;
  int32_t kB = kA;
  advance(kB, x0 + brake + 100 * Metre16, ReachB);
  if (cannot) return false;
  const int32_t railA = Chain[kA].Rail, railB = Chain[kB].Rail;

  const int32_t own = ReserveEnd.Rail, rail0 = Axles[0].Rail;
  const TCounters counters;
  const bool ringing = PlayerTram && PlayerTram->Bell;
  bool freeAll = true, freeBody = true;
  bool reachedB = rail0 == railB;
  int32_t k = j0, kFront = j0;
  // Walk 1: to the braking point.
  for (int32_t guard = 0; guard < bound; ++guard) {
    if (Chain[k].Rail == railA && !(Chain[k].Flags & chainAdvance)) break;
    if (!next(k)) break;
    const int32_t rail = Chain[++k].Rail;
    if (freeAll || freeBody) {
      const uint8_t free = ChainFreedom(counters, Chain[k], own, ringing);
      if (freeAll) freeAll = free & freeForAll;
      if (freeBody) freeBody = free & freeForBody;
    }
    if ((freeBody && !(Chain[k].Flags & chainAdvance)) || rail == rail0) kFront = k;
    if (rail == railB) reachedB = true;
  }
  if (cannot) return false;
  // Walk 2: the reservation, up to 100 m further.
  int32_t kReserve = kFront;
  if (!reachedB)
    for (int32_t guard = 0; guard < bound; ++guard) {
      if (Chain[k].Rail == railB && !(Chain[k].Flags & chainAdvance)) break;
      if (!next(k)) break;
      const int32_t rail = Chain[++k].Rail;
      if (freeBody) freeBody = ChainFreedom(counters, Chain[k], own, ringing) & freeForBody;
      if ((freeBody && !(Chain[k].Flags & chainAdvance)) || rail == rail0) kReserve = k;
    }
  if (cannot) return false;

  // From here on the walks stay within entries already read: the rear's walk ends at the first entry
  // on FrontMark's rail, the reservation at the first after it on ReserveEnd's.
  RearMark = Axles[AxleCount - 1];
  BrakeDistance = brake;
  auto pointAt = [&](int32_t index, TAxlePoint& point) {
    point = Axles[0];
    if (index == j0) return;
    const TChainStep& c = Chain[index];
    point.Run = Axles[0].Run + (int64_t{c.Offset} - Chain[j0].Offset);
    point.Rail = c.Rail;
    point.PrevRail = Chain[index - 1].Rail;  // index > j0 >= 0
    point.ChoiceCounter = c.ChoiceCounter;
  };
  pointAt(kFront, FrontMark);
  pointAt(kReserve, ReserveEnd);

  // Marking, with the speed limits up to the braking point. The same entries for FrontMark, the
  // braking point and ReserveEnd in an unchanged chain give the same rails and limits as last time,
  // and the lists in MarkedRails still hold those rails.
  const int32_t rail1 = Axles[1].Rail;
  TChainMarks& last = ChainMarks;
  if (last.Valid && last.Epoch == ChainEpoch && last.Front == kFront && last.A == kA && last.Rail1 == rail1 &&
      last.StopServed == StopServed && last.ScheduleState == ScheduleState) {
    const int32_t count = last.Reserve == kReserve ? last.BodyCount + last.ReserveCount : last.BodyCount;
    AddOccupancyAll(MarkedRails.data(), last.BodyCount, 1);
    TMarker marker(MarkedRails.data());
    marker.Count = last.BodyCount;
    if (last.Reserve == kReserve) {
      AddOccupancyAll(MarkedRails.data() + last.BodyCount, last.ReserveCount, 16);
      marker.Count = count;
    } else {
      const int32_t reserveRail = Chain[kReserve].Rail;
      k = kFront;
      for (int32_t guard = 0; Chain[k].Rail != reserveRail && guard < bound && k + 1 < ChainCount; ++guard)
        marker.Add(Chain[++k].Rail, 16);
      last.Reserve = kReserve;
      last.ReserveCount = marker.Count - last.BodyCount;
    }
    BodyMarkCount = last.BodyCount;
    ReserveMarkCount = marker.Count - last.BodyCount;
    MarksOverflow = false;  // a chain's lists are far shorter than MarkedRails
    TargetSpeed = freeAll ? last.Target : 0;
    freeResult = freeAll;
    return true;
  }

  const double keep = style.KeepPerTick;
  TMarker marker(MarkedRails.data());
  double target = style.TopSpeedPerTick;
  marker.Add(Chain[0].Rail, 1);
  target = std::min(target, keep * LinksOf(Chain[0].Rail).Limit);  // the rear's rail has a record
  const int32_t frontRail = Chain[kFront].Rail;
  bool reachedA = Chain[0].Rail == railA;
  bool reachedFront = Chain[0].Rail == rail1;
  k = 0;
  for (int32_t guard = 0; Chain[k].Rail != frontRail && guard < bound; ++guard) {
    if (!reachedA) {
      const TChainStep& c = Chain[k];
      if (c.Flags & chainHas) target = std::min(target, keep * LinksOf(c.Rail).Approach);
      if (reachedFront && (c.Flags & chainStop) && c.Rail != rail1 && !StopServed) target = 0;
    }
    if (k + 1 >= ChainCount) break;  // only where stepping is blocked: FrontMark's entry lies ahead otherwise
    const TChainStep& c = Chain[++k];
    marker.Add(c.Rail, 1);
    if (c.Rail == rail1) reachedFront = true;
    if (!reachedA && (c.Flags & chainHas)) MeetLimits(target, keep, c.Rail, railA);
    if (c.Rail == railA) reachedA = true;
  }
  TargetSpeed = target;
  const int32_t bodyCount = marker.Count;
  const int32_t reserveRail = Chain[kReserve].Rail;
  k = kFront;
  for (int32_t guard = 0; Chain[k].Rail != reserveRail && guard < bound && k + 1 < ChainCount; ++guard)
    marker.Add(Chain[++k].Rail, 16);
  BodyMarkCount = bodyCount;
  ReserveMarkCount = marker.Count - bodyCount;
  MarksOverflow = marker.Overflow;
  last = {.Valid = !marker.Overflow,
          .StopServed = StopServed,
          .ScheduleState = ScheduleState,
          .Epoch = ChainEpoch,
          .Front = kFront,
          .Reserve = kReserve,
          .A = kA,
          .Rail1 = rail1,
          .BodyCount = bodyCount,
          .ReserveCount = ReserveMarkCount,
          .Target = target};

  if (!freeAll) TargetSpeed = 0;
  freeResult = freeAll;
  return true;
}

bool TTrum::FollowTrackDerailed() {
  if (Bell) return false;
  ReserveEnd = FrontMark = Axles[0];
  RearMark = Axles[AxleCount - 1];
  bool result = true;
  DerailedMarkCount = 0;
  int32_t rail = RearMark.Rail, previous = -1;
  while (InfoOf(rail) && DerailedMarkCount < MaxDerailedMarks) {
    if (result) result = previous < 0 ? RailIsFree(rail) : RailIsFreeFor(rail, previous, 0xFFFF);
    AddOccupancy(rail, 1);
    DerailedMarks[DerailedMarkCount++] = rail;
    if (rail == Axles[1].Rail) break;
    previous = rail;
    rail = InfoOf(rail)->SwitchPos;
  }
  return result;
}

void TTrum::SaveAndAdvance() {
  if (Retired) return;
  ReserveEnd = Axles[0];
  RearMark = Axles[AxleCount - 1];
  for (int32_t guard = 0; AdvanceFlag(ReserveEnd.Rail) && guard < WalkBound(); ++guard)
    if (StepOverRail(ReserveEnd, false)) break;
  FrontMark = ReserveEnd;

  TAxlePoint probe = RearMark;
  bool reached = false;
  for (int32_t guard = 0; guard < WalkBound(); ++guard) {
    if (!RailIsFree(probe.Rail)) return;
    if (probe.Rail == ReserveEnd.Rail) {
      reached = true;
      break;
    }
    if (StepOverRail(probe, false)) return;
  }
  if (!reached) return;

  // The tram appears: its rails are marked and their switches set its way.
  ChainMarks.Valid = false;
  probe = RearMark;
  BodyMarkCount = ReserveMarkCount = 0;
  MarksOverflow = false;
  NoteMark(probe.Rail, 1);
  for (int32_t guard = 0; probe.Rail != ReserveEnd.Rail && guard < WalkBound(); ++guard) {
    const int32_t left = probe.Rail;
    if (StepOverRail(probe, false)) break;
    TRailInfo* r = InfoOf(left);
    r->SwitchPos = r->FrontSwitchPos = probe.Rail;
    NoteMark(probe.Rail, 1);
  }
  Active = 1;
  if (TRailInfo* r = InfoOf(Axles[1].Rail); r && r->Next0 >= 0) {
    TAxlePoint next = Axles[1];
    if (!StepOverRail(next, false) && next.Rail != Axles[1].Rail) r->SwitchPos = next.Rail;
  }
  ++Route->TrumsOut;
  ++TrumsOut;
}
