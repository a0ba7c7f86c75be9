// Track following: moving points along the route's switch choices, the occupancy counters that keep
// trams apart (1 on the body and the free track to the braking point, 16 on the reservation beyond),
// and the appearance of a waiting tram.
#include <algorithm>
#include <cmath>

#include "platform/numeric.h"
#include "world/trum_rails.h"
#include "world/trums.h"

bool TTrum::StepOverRail(TAxlePoint& point, bool allowThird) const {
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
  switch (ChoiceAt(point.ChoiceCounter)) {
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
  if (Route->ChoiceCount > 0) point.ChoiceCounter = static_cast<uint16_t>((point.ChoiceCounter + 1) % Route->ChoiceCount);
  return false;
}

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
  const TWalkRail* w = WalkOf(rail);
  if (!w) return true;
  if (w->LinkCount >= 0) {
    for (int32_t j = 0; j < w->LinkCount; ++j)
      if (!test(w->Links[j])) return false;
    return true;
  }
  const TRailInfo* r = InfoOf(rail);
  for (int32_t j = 0; j < MaxLinks && r->Links[j] >= 0; ++j)
    if (!test(r->Links[j])) return false;
  return true;
}

}  // namespace

bool RailIsFree(int32_t rail) {
  if (OccupancyOf(rail) != 0) return false;
  return AllLinks(rail, [](int32_t link) { return OccupancyOf(link) == 0; });
}

bool RailIsFreeFor(int32_t rail, int32_t own, uint16_t mask) {
  if (PlayerTram && PlayerTram->Bell)
    for (int32_t i = 0; i <= PlayerTram->AxleCount - 2; ++i)
      if (PlayerTram->Axles[i].Rail == rail) return false;
  if (!AllLinks(rail, [&](int32_t link) { return link == own || (OccupancyOf(link) & mask) == 0; })) return false;
  return OccupancyOf(rail) == 0;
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
      for (int32_t i = BodyMarkCount; i < BodyMarkCount + ReserveMarkCount; ++i) AddOccupancy(MarkedRails[i], -16);
    ReserveMarkCount = 0;
  } else {
    if (MarksOverflow) {
      AddOccupancy(RearMark.Rail, -1);
      WalkTo(*this, RearMark, FrontMark.Rail, [](int32_t rail) { AddOccupancy(rail, -1); });
    } else {
      for (int32_t i = 0; i < BodyMarkCount; ++i) AddOccupancy(MarkedRails[i], -1);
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

bool TTrum::FollowTrack() {
  if (Bell) return false;
  RearMark = Axles[AxleCount - 1];
  FrontMark = Axles[0];
  TAxlePoint probe = FrontMark;
  bool freeAll = true, freeBody = true;

  const TDrivingStyle& style = StyleOf(ScheduleState);
  const double a = RampState() > 0 ? (3 * style.Brake - 0.392) / 625 : 3 * style.Brake / 625;
  BrakeDistance = platform::RoundToInt((Speed * Speed / (2 * a) + 5) * Metre16);

  TAxlePoint pointA = Axles[0];
  pointA.Run += BrakeDistance;
  AdvanceOverRails(pointA, false);
  TAxlePoint pointB = pointA;
  pointB.Run += 100 * Metre16;
  AdvanceOverRails(pointB, false);

  TargetSpeed = style.TopSpeed / 3.6 / 25;

  const int32_t own = ReserveEnd.Rail;
  bool reachedB = probe.Rail == pointB.Rail;
  // Walk 1: to the braking point.
  for (int32_t guard = 0; !(probe.Rail == pointA.Rail && !AdvanceFlag(probe.Rail)) && guard < WalkBound(); ++guard) {
    if (StepOverRail(probe, false)) break;
    if (freeAll) freeAll = RailIsFreeFor(probe.Rail, own, 0xFFFF);
    if (freeBody) freeBody = RailIsFreeFor(probe.Rail, own, 0xFF);
    if ((freeBody && !AdvanceFlag(probe.Rail)) || probe.Rail == Axles[0].Rail) FrontMark = probe;
    if (probe.Rail == pointB.Rail) reachedB = true;
  }
  // Walk 2: the reservation, up to 100 m further.
  ReserveEnd = FrontMark;
  if (!reachedB)
    for (int32_t guard = 0; !(probe.Rail == pointB.Rail && !AdvanceFlag(probe.Rail)) && guard < WalkBound(); ++guard) {
      if (StepOverRail(probe, false)) break;
      if (freeBody) freeBody = RailIsFreeFor(probe.Rail, own, 0xFF);
      if ((freeBody && !AdvanceFlag(probe.Rail)) || probe.Rail == Axles[0].Rail) ReserveEnd = probe;
    }

  // Marking, with the speed limits up to the braking point.
  const double keep = (1 - style.Slack) / 3.6 / 25;
  probe = RearMark;
  BodyMarkCount = ReserveMarkCount = 0;
  MarksOverflow = false;
  NoteMark(probe.Rail, 1);
  if (const TWalkRail* r = WalkOf(probe.Rail)) TargetSpeed = std::min(TargetSpeed, keep * r->Limit);
  bool reachedA = probe.Rail == pointA.Rail;
  bool reachedFront = probe.Rail == Axles[1].Rail;
  auto approachRule = [&](int32_t rail) {
    if (const TWalkRail* r = WalkOf(rail)) TargetSpeed = std::min(TargetSpeed, keep * r->Approach);
  };
  for (int32_t guard = 0; probe.Rail != FrontMark.Rail && guard < WalkBound(); ++guard) {
    if (!reachedA) {
      approachRule(probe.Rail);
      if (reachedFront && IsStopRail(probe.Rail) && probe.Rail != Axles[1].Rail && !StopServed) TargetSpeed = 0;
    }
    if (StepOverRail(probe, false)) break;
    NoteMark(probe.Rail, 1);
    if (probe.Rail == Axles[1].Rail) reachedFront = true;
    if (probe.Rail == pointA.Rail) reachedA = true;
    if (!reachedA) approachRule(probe.Rail);
  }
  // Reservation.
  WalkTo(*this, FrontMark, ReserveEnd.Rail, [this](int32_t rail) { NoteMark(rail, 16); });

  if (!freeAll) TargetSpeed = 0;
  return freeAll;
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
