// Rail services of the network: geometry of rails and their joins, speed limits and scheduled travel
// times, shared by the connection table, route laying, the trams and the views.
#pragma once
#include <cstdint>

#include "world/map.h"

// Metres from one end of the rail to the other.
double RailLength(const TMap& map, int32_t rail);
// 1 for a stop rail (a track rail with a stop class), else 0: the start window counts stops with it.
double RailHasStop(const TMap& map, int32_t rail);
// Tangent of half the turning angle from rail a's direction to rail b's, positive for a left turn;
// 0 when the two are parallel.
double RailsCurveParam(const TMap& map, int32_t a, int32_t b);
// Running and approach speed limits of a track rail, km/h, both at least 15.
void RailSpeedLimits(const TMap& map, int32_t rail, double& limit, double& approach);
// Scheduled ticks to pass a track rail: running time, stop time, expected waits at lights and switches.
double RailTravelTime(const TMap& map, int32_t rail, bool express);

// True when rails a and b touch: track meets raised track only at shared end points, other rails
// when they come closer than 4 units.
bool RailsLinked(const TMap& map, int32_t a, int32_t b);

// The ramp bits of raised rails (kinds 11 and 12): bit 0 a ramp at the start, bit 1 at the end,
// where no other raised rail continues. A rail shorter than its ramps need is marked bad; returns
// the last such rail or -1.
int32_t SetRampFlags(TMap& map);

// The time of day of the clock as an angle: 0 at midnight, pi at noon.
double DayAngleOfClock();
