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

// `count` parallel track rails across the whole width of the world, `spacing` metres apart from top
// to bottom, each climbing as far as the rest fit (at most 11 km, so none is longer than 32 km):
// the longest rails a map can hold, side by side, none touching another.
TMapDescription MakeParallelRails(int32_t count, int32_t spacing);

}  // namespace testing_support
