// Checked access to the rails and their connection records for the tram routines: every index a
// map or a route supplies is tested before use, so a bad map cannot make a step read out of bounds.
#pragma once
#include <algorithm>
#include <cstdint>

#include "world/map.h"
#include "world/trums.h"

inline bool RailInMap(int32_t rail) { return rail >= 0 && rail < Map->RailCount; }
inline TRailInfo* InfoOf(int32_t rail) { return RailInMap(rail) ? Map->RailInfo[rail] : nullptr; }
inline bool IsSwitch(const TRailInfo& info) { return info.Next0 != info.Next1; }
// Occupancy of a rail; 0 outside the table.
inline int32_t OccupancyOf(int32_t rail) {
  return rail >= 0 && rail < static_cast<int32_t>(Occupancy.size()) ? Occupancy[rail] : 0;
}
inline void AddOccupancy(int32_t rail, int32_t delta) {
  if (static_cast<uint32_t>(rail) < Occupancy.size()) Occupancy[rail] = static_cast<int16_t>(Occupancy[rail] + delta);
}
// AddOccupancy for each rail of a list of marks; the table is read once for the whole list (the
// stores into the counters would otherwise make every call fetch the table's bounds again).
inline void AddOccupancyAll(const int32_t* rails, int32_t count, int32_t delta) {
  int16_t* data = Occupancy.data();
  const uint32_t size = static_cast<uint32_t>(Occupancy.size());
  for (int32_t i = 0; i < count; ++i)
    if (const uint32_t rail = static_cast<uint32_t>(rails[i]); rail < size)
      data[rail] = static_cast<int16_t>(data[rail] + delta);
}
// What the step reads of a rail every tick, copied when the fleet is created from the static part
// of the connection record and of the rail itself, in two tables of half a cache line per rail: the
// rails a tram runs over mostly follow one another in the map, so a line holds two of them, and
// the axles' rails are read for their ways on, the rails ahead for their limits and links.
struct alignas(32) TWalkRail {
  int32_t Next0, Next1, ThirdWay;
  int32_t Length16, EntryRun0, EntryRun1, ContactPoint;
  uint8_t Has : 1;  // the rail has a connection record
  uint8_t Stop : 1, Advance : 1;
  uint8_t Raised : 1;  // raised track: the step asks for its ramps
  uint8_t Param;
};
static_assert(sizeof(TWalkRail) == 32);
constexpr int32_t WalkLinks = 4;
constexpr int32_t linksEnd = -1, linksMore = -2;
struct alignas(32) TWalkLinks {
  double Limit, Approach;  // km/h
  // The links of the record, then linksEnd; Links[0] == linksMore: more than fit here, and
  // Links[1] links from WalkMoreLinks[Links[2]] on are all of them.
  int32_t Links[WalkLinks];
};
static_assert(sizeof(TWalkLinks) == 32);
extern const TWalkRail* WalkRailData;    // the tables BuildWalkRails made, one record a rail each
extern const TWalkLinks* WalkLinkData;
// The links of the rails with more than WalkLinks of them, one run after another: a walk that
// went to the rail's record for them would wait on two more fetches (the record's address, then the
// record) at every such rail ahead of every tram.
extern const int32_t* WalkMoreLinks;
extern uint32_t WalkRailCount;
extern uint32_t WalkRailGeneration;  // counts the tables built: what was copied from an older one is stale
// Builds the table again when it no longer matches the map's rail count; the fleet calls it before
// each step and each tram's creation.
inline void EnsureWalkRails() {
  if (WalkRailCount != static_cast<uint32_t>(Map->RailCount)) BuildWalkRails();
}
// Any rail of the map, or null. Every walk of every tram asks this many times a step.
[[gnu::always_inline]] inline const TWalkRail* RailOf(int32_t rail) {
  return static_cast<uint32_t>(rail) < WalkRailCount ? &WalkRailData[rail] : nullptr;
}
// The limits and links of a rail of the map (the index tested by the caller).
[[gnu::always_inline]] inline const TWalkLinks& LinksOf(int32_t rail) { return WalkLinkData[rail]; }
// A rail with a connection record, or null.
[[gnu::always_inline]] inline const TWalkRail* WalkOf(int32_t rail) {
  const TWalkRail* w = RailOf(rail);
  return w && w->Has ? w : nullptr;
}
inline bool IsSwitch(const TWalkRail& w) { return w.Next0 != w.Next1; }
inline bool IsStopRail(int32_t rail) {
  const TWalkRail* w = RailOf(rail);
  return w && w->Stop;
}
inline bool AdvanceFlag(int32_t rail) {
  const TWalkRail* w = RailOf(rail);
  return w && w->Advance;
}
inline uint8_t RailParam(int32_t rail) {
  const TWalkRail* w = RailOf(rail);
  return w ? w->Param : 0;
}
inline int64_t RailLength16(int32_t rail) {
  const TWalkRail* w = WalkOf(rail);
  return w ? w->Length16 : 0;
}

// TTrum::RampState, with its common answer (point 0 not on raised track) found without a call.
[[gnu::always_inline]] inline int32_t RampStateOf(const TTrum& t) {
  const TWalkRail* w = RailOf(t.Axles[0].Rail);
  return w && w->Raised ? t.RampState() : 0;
}

// A bound for every walk over rails: no walk of a tram passes more rails than the map holds.
inline int32_t WalkBound() { return Map->RailCount + 2; }

// Style values by ScheduleState -2 .. 2.
struct TDrivingStyle {
  double Traction, Brake, TopSpeed, Slack, DoorSpeed;
  // What the track following derives from them, worked out once by the same expressions.
  double TopSpeedPerTick = TopSpeed / 3.6 / 25;       // m a tick
  double KeepPerTick = (1 - Slack) / 3.6 / 25;        // share of a km/h limit kept, in m a tick
  double BrakeRate = 3 * Brake / 625;                 // m a tick per tick
  double BrakeRateDown = (3 * Brake - 0.392) / 625;   // the same on raised track not climbing
};
constexpr int32_t StyleCount = 5;
// The style of a schedule state; states beyond the range take the nearest end's.
inline int32_t StyleIndex(int8_t scheduleState) { return std::clamp(scheduleState + 2, 0, StyleCount - 1); }
inline const TDrivingStyle& StyleOf(int8_t scheduleState) {
  static const TDrivingStyle styles[StyleCount] = {
      {0.35, 0.35, 20, 0.5, 0}, {0.35, 0.35, 30, 0.5, 0}, {0.7, 0.35, 40, 0.4, 2},
      {1.0, 0.7, 999, 0.2, 5},  {1.0, 0.7, 999, 0, 9}};
  return styles[StyleIndex(scheduleState)];
}
