// Writes a map on which the planned trams can never all come out: one short loop whose route runs
// more long trains than the loop holds, with the sample city's tram type. The run-ahead before a
// game then goes on until the user stops it. Usage: make_jammed_city OUTPUT.tr
#include <cstdio>

#include "platform/text1251.h"
#include "tests/network_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.tr\n", argv[0]);
    return 2;
  }
  testing_support::TMapDescription map;
  map.Types = {{0, platform::FromUtf8("КТ-30")}};
  // About 750 m of track round a 200 m square, a long stop on each side: a round trip of about
  // four and a half minutes.
  network_fixtures::AddPath(map.Rails, network_fixtures::ChamferedSquare(14000, 14000, 200), true, kindTrack, 200);
  for (int side = 0; side < 8; side += 2) map.Rails[side].Flags = 0xC0 | 63;
  testing_support::TRouteDescription route;
  route.Waypoints = {0, 4};
  route.Cars = 14;     // a train of 14 cars: about 200 m
  route.Interval = 1;  // a train every minute: four or five trains, more than the loop holds
  route.Allowed = {0};
  map.Routes = {route};
  testing_support::WriteMapFile(argv[1], map, testing_support::TMapForm::KD4);
  return 0;
}
