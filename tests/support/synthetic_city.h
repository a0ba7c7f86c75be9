// A synthetic city of any size up to a full map: a grid of track loops that cross their neighbours,
// each with bypass switches, a terminal spur with a reversing stop, stops with buildings around them,
// a traffic light and a raised walkway, the rest of the rails buildings and scenery; and routes of
// 2 to 32 waypoints round the loops. The same seed gives the same city.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/map_writer.h"

namespace testing_support {

struct TCityOptions {
  int32_t RailCount = MaxRails;  // rails in all, exactly
  int32_t RouteCount = RouteDigitCount * RouteSuffixCount;
  uint32_t Seed = 1;
};

// Where the track of one loop lies, for tests that pick their own waypoints.
struct TCityLoop {
  std::vector<int32_t> Cycle;    // the loop's rails in running order, switches included
  std::vector<int32_t> Bypasses; // first rail of each bypass
  int32_t Stop = -1;             // the terminal stop at the end of the spur
};

struct TCity {
  TMapDescription Map;
  std::vector<TCityLoop> Loops;
  int32_t TrackRails = 0;
};

TCity MakeSyntheticCity(const TCityOptions& options);

// A city of lines that test the timetable and the computer driver: districts side by side, each a
// loop of 1,200 x 600 m with a long straight whose bypass rejoins it far from the switch (a merge
// taken straight through at speed), a raised section with a climbing ramp that trams reach early,
// a terminal spur with its reversing stop, and a stop. Each district has three routes of two-car trains: round the loop,
// round it twice a cycle with the first way point passed in the middle, and out from the terminal
// stop and back.
struct TLineDistrict {
  int32_t Merge = -1;        // the rail after the bypass rejoins the straight
  int32_t Raised = -1;       // the raised rail that begins with the climbing ramp
  int32_t Stop = -1;         // the terminal stop
  std::vector<int32_t> Cycle;
};
struct TLineCity {
  TMapDescription Map;
  std::vector<TLineDistrict> Districts;
};
TLineCity MakeLineCity(int32_t districts);

// `count` parallel track rails across the whole width of the world, `spacing` metres apart from top
// to bottom, each climbing as far as the rest fit (at most 11 km, so none is longer than 32 km):
// the longest rails a map can hold, side by side, none touching another.
TMapDescription MakeParallelRails(int32_t count, int32_t spacing);

}  // namespace testing_support
