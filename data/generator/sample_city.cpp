#include "data/generator/sample_city.h"

#include <cstdlib>
#include <initializer_list>

#include "platform/text1251.h"

namespace sample_city {

using testing_support::MakeRail;
using testing_support::TMapDescription;
using testing_support::TRouteDescription;

namespace {

struct TVec {
  int32_t X, Y;
};
TVec operator+(TVec a, TVec b) { return {a.X + b.X, a.Y + b.Y}; }
TVec operator*(int32_t k, TVec a) { return {k * a.X, k * a.Y}; }

constexpr uint8_t TrackClass = 150;  // 60 km/h
constexpr uint8_t StopFlags(int stopClass) { return static_cast<uint8_t>(stopClass << 6); }

// Lays the track of one loop running anticlockwise, side by side, with everything along it.
// u is the direction of the side being laid, n points into the loop.
class TCityBuilder {
 public:
  explicit TCityBuilder(TMapDescription& map) : Map(map) {}

  int32_t Add(uint8_t kind, TVec a, TVec b, uint8_t param = 0, uint8_t flags = 0, int32_t objectModel = 0) {
    Map.Rails.push_back(MakeRail(kind, a.X, a.Y, b.X, b.Y, param, flags, objectModel));
    return static_cast<int32_t>(Map.Rails.size()) - 1;
  }
  int32_t Track(TVec a, TVec b, uint8_t flags = 0) { return Add(kindTrack, a, b, TrackClass, flags); }
  // A rail of the loop's main line, from the current point.
  int32_t Main(TVec to, uint8_t flags = 0) {
    const int32_t r = Track(Pos, Pos + to, flags);
    Pos = Pos + to;
    return r;
  }

  // count pieces of length metres straight on.
  int32_t Run(TVec u, int32_t count, int32_t length) {
    int32_t first = -1;
    for (int32_t k = 0; k < count; ++k) {
      const int32_t r = Main(length * u);
      if (first < 0) first = r;
    }
    return first;
  }
  // A stop of 40 m.
  int32_t Stop(TVec u, int stopClass) { return Main(40 * u, StopFlags(stopClass)); }
  // A switch pair: 60 m of main line with a bypass of three rails inside; returns the bypass's
  // first rail.
  int32_t Bypass(TVec u, TVec n) {
    const TVec p = Pos;
    Main(60 * u);
    const int32_t first = Track(p, p + 20 * u + 20 * n);
    Track(p + 20 * u + 20 * n, p + 40 * u + 20 * n);
    Track(p + 40 * u + 20 * n, p + 60 * u);
    return first;
  }
  // A terminus off the main line: a spur into the loop ending in a stop and its reversing twin,
  // and a track back to the line. Returns the stop rail. The stop is 60 m: a tram that has changed
  // cabs stands with its first axle some 32 m along the twin (its length and the curve's), and must
  // stop there short of the twin's end to serve it before it leaves.
  int32_t Terminal(TVec u, TVec n, int32_t depth) {
    const TVec p = Pos;
    Run(u, 3, 20);
    Track(p, p + 20 * u + 20 * n);
    Track(p + 20 * u + 20 * n, p + 20 * u + depth * n);
    const int32_t stop = Track(p + 20 * u + depth * n, p + 20 * u + (depth + 60) * n, StopFlags(2));
    Track(p + 20 * u + (depth + 60) * n, p + 20 * u + depth * n, StopFlags(2));
    Track(p + 20 * u + depth * n, p + 40 * u + (depth - 20) * n);
    Track(p + 40 * u + (depth - 20) * n, p + 40 * u + 20 * n);
    Track(p + 40 * u + 20 * n, p + 60 * u);
    return stop;
  }
  // Straight on to the end of a side that began at start and is length metres long: pieces of 50 m
  // and one shorter piece.
  void Finish(TVec u, TVec start, int32_t length) {
    const int32_t done = (Pos.X - start.X) * u.X + (Pos.Y - start.Y) * u.Y;
    int32_t left = length - done;
    while (left >= 100) {
      Main(50 * u);
      left -= 50;
    }
    if (left > 0) Main(left * u);
  }
  // A corner cut by 40 m: two 45-degree turns.
  int32_t Corner(TVec u, TVec next) { return Main(40 * u + 40 * next); }

  void Building(TVec corner, int32_t w, int32_t h, uint8_t kind, uint8_t r, uint8_t g, uint8_t b) {
    // The 2-D view draws a building's edges in its colour: red, green, blue from Param, Flags, Load.
    const TVec c[4] = {corner, corner + TVec{w, 0}, corner + TVec{w, h}, corner + TVec{0, h}};
    for (int k = 0; k < 4; ++k) {
      const int32_t rail = Add(kind, c[k], c[(k + 1) % 4], r, g);
      Map.Rails[rail].Load = b;
    }
  }
  // A row of buildings along a street: houses of 5 m and blocks of 20 m, two blocks to a house, in
  // varied colours.
  void Block(TVec start, TVec step, int32_t count, int32_t w, int32_t h) {
    for (int32_t k = 0; k < count; ++k) {
      const int32_t shade = (k * 7 + start.X / 10 + start.Y / 10) % 5;
      Building(start + k * step, w, h, k % 3 == 1 ? kindArea1 : kindArea2, static_cast<uint8_t>(150 + 20 * shade),
               static_cast<uint8_t>(140 + 15 * ((shade + 2) % 5)), static_cast<uint8_t>(120 + 20 * ((shade + 4) % 5)));
    }
  }
  void Object(TVec at, TVec facing, int32_t model) { Add(kindObject, at, at + facing, 0, 0, model); }
  // Street lamps every 60 m along a side of length metres that runs along u from start, 8 m out
  // from the track (out), each with its arm over the track; none within 15 m of a point in keepClear.
  void Lamps(TVec start, TVec u, TVec out, int32_t length, std::initializer_list<TVec> keepClear, int32_t model) {
    for (int32_t d = 60; d < length; d += 60) {
      const TVec at = start + d * u + 8 * out;
      bool clear = true;
      for (const TVec& c : keepClear) clear &= std::abs(at.X - c.X) + std::abs(at.Y - c.Y) > 15;
      if (clear) Object(at, u, model);
    }
  }

  TMapDescription& Map;
  TVec Pos{0, 0};
};

}  // namespace

TMapDescription MakeSampleCity() {
  TMapDescription map;
  map.Types = {{TramType, platform::FromUtf8("КТ-30")},
               {KioskModel, platform::FromUtf8("киоск")},
               {BenchModel, platform::FromUtf8("скамья")},
               {LampModel, platform::FromUtf8("фонарь")},
               {PoleModel, platform::FromUtf8("опора")},
               {ShelterModel, platform::FromUtf8("навес")}};
  TCityBuilder b(map);

  // The loop: 3 km by 2 km round the city centre, laid anticlockwise from its south-west corner.
  const TVec origin{13500, 14000};
  const TVec east{1, 0}, south{0, 1}, west{-1, 0}, north{0, -1};
  // The opposite sides are equally long, so the loop closes where it began.
  constexpr int32_t Width = 3030, Height = 2000;
  b.Pos = origin + TVec{40, 0};
  TVec side = b.Pos;

  // Bottom side, eastwards: two stops and the switch pair that route 2 takes.
  const int32_t line1 = b.Run(east, 10, 50);
  const int32_t stopSquare = b.Stop(east, 1);
  b.Run(east, 12, 50);
  const int32_t bypass = b.Bypass(east, south);
  b.Run(east, 20, 50);
  const int32_t stopMarket = b.Stop(east, 3);
  b.Finish(east, side, Width);
  b.Corner(east, south);
  side = b.Pos;

  // Right side, southwards: a stop under a traffic light.
  const int32_t line2 = b.Run(south, 12, 50);
  const TVec lightA = b.Pos + TVec{3, 0};
  const int32_t stopBridge = b.Stop(south, 2);
  b.Run(south, 25, 50);
  const int32_t stopPark = b.Stop(south, 1);
  b.Finish(south, side, Height);
  b.Corner(south, west);
  side = b.Pos;

  // Top side, westwards: the terminus of route 2 and a stop.
  const int32_t line3 = b.Run(west, 18, 50);
  const int32_t terminal = b.Terminal(west, north, 180);
  b.Run(west, 10, 50);
  const int32_t stopStation = b.Stop(west, 3);
  b.Finish(west, side, Width);
  b.Corner(west, north);
  side = b.Pos;

  // Left side, northwards: two stops and a second traffic light.
  const int32_t line4 = b.Run(north, 10, 50);
  const int32_t stopSchool = b.Stop(north, 2);
  b.Run(north, 12, 50);
  const TVec lightB = b.Pos + TVec{-3, 0};
  b.Run(north, 4, 50);
  const int32_t stopHospital = b.Stop(north, 1);
  b.Finish(north, side, Height);
  b.Corner(north, east);

  // Traffic lights 3 m outside the track; red and green in seconds.
  b.Add(kindTrafficLight, lightA, lightA + TVec{0, 10}, 30, 40);
  b.Add(kindTrafficLight, lightB, lightB + TVec{0, -10}, 25, 35);

  // A footbridge across the loop's east end: a raised section whose ends ramp down.
  b.Add(kindRaisedSection, origin + TVec{2400, 700}, origin + TVec{2600, 700});
  b.Add(kindRaisedSection, origin + TVec{2600, 700}, origin + TVec{2900, 700});

  // Buildings along the streets, around the stops; the streets of the loop are lined with them on
  // both sides, so that the cab passes a city wherever it runs. The rows keep clear of the stops'
  // kiosks, the switch pair, the terminus, the small loop and the footbridge.
  b.Block(origin + TVec{400, -60}, TVec{60, 0}, 12, 40, 30);      // north of the bottom side
  b.Block(origin + TVec{1300, 40}, TVec{70, 0}, 8, 50, 40);       // inside, by the market
  b.Block(origin + TVec{3130, 500}, TVec{0, 80}, 10, 40, 60);     // east of the right side
  b.Block(origin + TVec{800, 2100}, TVec{90, 0}, 10, 60, 40);     // south of the top side
  b.Block(origin + TVec{-90, 400}, TVec{0, 70}, 12, 50, 40);      // west of the left side
  b.Block(origin + TVec{600, 600}, TVec{120, 0}, 12, 80, 80);     // city centre
  b.Block(origin + TVec{600, 1200}, TVec{120, 0}, 12, 80, 80);
  b.Block(origin + TVec{60, -70}, TVec{65, 0}, 5, 45, 40);       // north of the bottom side, beside the first row
  b.Block(origin + TVec{1160, -70}, TVec{70, 0}, 10, 50, 40);
  b.Block(origin + TVec{2080, -75}, TVec{80, 0}, 12, 60, 45);
  b.Block(origin + TVec{60, 40}, TVec{75, 0}, 14, 55, 40);       // inside, west of the switch pair
  b.Block(origin + TVec{2750, 40}, TVec{75, 0}, 4, 55, 40);      // inside, east of the small loop
  b.Block(origin + TVec{3135, 80}, TVec{0, 75}, 5, 45, 55);      // east of the right side
  b.Block(origin + TVec{3135, 1320}, TVec{0, 75}, 9, 45, 55);
  b.Block(origin + TVec{3030, 120}, TVec{0, 75}, 7, 45, 50);     // inside the right side
  b.Block(origin + TVec{3030, 780}, TVec{0, 75}, 15, 45, 50);
  b.Block(origin + TVec{60, 2105}, TVec{75, 0}, 9, 55, 45);      // south of the top side
  b.Block(origin + TVec{1750, 2105}, TVec{75, 0}, 17, 55, 45);
  b.Block(origin + TVec{60, 1990}, TVec{75, 0}, 14, 55, 50);     // inside the top side
  b.Block(origin + TVec{1150, 1990}, TVec{75, 0}, 12, 55, 50);
  b.Block(origin + TVec{2260, 1990}, TVec{75, 0}, 10, 55, 50);
  b.Block(origin + TVec{-95, 80}, TVec{0, 75}, 4, 50, 55);       // west of the left side
  b.Block(origin + TVec{-95, 1260}, TVec{0, 75}, 10, 50, 55);
  b.Block(origin + TVec{35, 120}, TVec{0, 75}, 24, 45, 50);      // inside the left side

  // Scenery lines: fences and hedges (kind 5 with its three sub-types), tree rows, a river bank.
  for (uint8_t sub = 0; sub < 3; ++sub)
    b.Add(kindSceneryLine, origin + TVec{200 + 400 * sub, 300}, origin + TVec{500 + 400 * sub, 300}, sub);
  for (uint8_t kind = 6; kind <= 9; ++kind)
    b.Add(kind, origin + TVec{300, 750 + 50 * (kind - 6)}, origin + TVec{2200, 750 + 50 * (kind - 6)});
  b.Add(10, origin + TVec{-400, -300}, origin + TVec{3400, -300}, 40, 80);
  b.Add(kindCappedLine, origin + TVec{1500, 1700}, origin + TVec{1700, 1700}, 120, 120);

  // Placed objects by the stops: kiosks and benches on the right of the track as the trams run it,
  // inside the loop, where a tram opens its doors; each faces the track (its +y, the right of its
  // line), so its line runs against the trams. Street lamps stand outside the loop, lit at night,
  // clear of the traffic lights there.
  b.Object(origin + TVec{512, 12}, TVec{-4, 0}, KioskModel);
  b.Object(origin + TVec{1809, 10}, TVec{-3, 0}, BenchModel);
  b.Object(origin + TVec{3102, 959}, TVec{0, -3}, BenchModel);
  b.Object(origin + TVec{1288, 2068}, TVec{4, 0}, KioskModel);
  b.Lamps(origin + TVec{40, 0}, east, north, Width - 40, {}, LampModel);
  b.Lamps(origin + TVec{Width + 80, 40}, south, east, Height, {origin + TVec{Width + 88, 645}}, LampModel);
  b.Lamps(origin + TVec{Width + 40, Height + 80}, west, south, Width - 40, {}, LampModel);
  b.Lamps(origin + TVec{0, Height + 40}, north, west, Height, {origin + TVec{-8, 895}}, LampModel);

  // What the cab view shows beside the bottom side, east of the market: a small loop of its own
  // (no route runs it) whose 10 m corner cuts are slow enough for speed signs, with a raised
  // stretch that ramps up from the ground and down again; a lawn inside it; a tower, a house and
  // fences between them; a signal post at a joint of the main line; a pole line along the main
  // line and a shelter at the first stop.
  {
    const TVec a = origin + TVec{2100, 150};
    b.Track(a + TVec{10, 0}, a + TVec{60, 0});
    b.Add(kindRaisedTrack, a + TVec{60, 0}, a + TVec{300, 0}, TrackClass, 1);   // ramps up at its start
    b.Add(kindRaisedTrack, a + TVec{300, 0}, a + TVec{540, 0}, TrackClass, 2);  // and down at its end
    b.Track(a + TVec{540, 0}, a + TVec{590, 0});
    b.Track(a + TVec{590, 0}, a + TVec{600, 10});
    b.Track(a + TVec{600, 10}, a + TVec{600, 290});
    b.Track(a + TVec{600, 290}, a + TVec{590, 300});
    b.Track(a + TVec{590, 300}, a + TVec{10, 300});
    b.Track(a + TVec{10, 300}, a + TVec{0, 290});
    b.Track(a + TVec{0, 290}, a + TVec{0, 10});
    b.Track(a + TVec{0, 10}, a + TVec{10, 0});
    // The lawn: a ground line and its partner give the two sides of a filled area.
    const int32_t lawn = b.Add(0, a + TVec{30, 60}, a + TVec{570, 60}, 70, 140);
    map.Rails[lawn].Load = 50;
    b.Add(10, a + TVec{30, 240}, a + TVec{570, 240});
    // A tower of 50 m and a house north of the main line, a fence from wall to wall between them
    // and one that ends free.
    const TVec tower = origin + TVec{2000, -150};
    b.Building(tower, 30, 30, kindArea2, 170, 180, 200);
    for (int k = 1; k <= 4; ++k) map.Rails[map.Rails.size() - k].KindFlags |= railAdvance;  // the tall kind
    const TVec house = origin + TVec{1900, -100};
    b.Building(house, 40, 30, kindArea1, 200, 170, 140);
    const int32_t fence = b.Add(kindCappedLine, house + TVec{40, 30}, tower + TVec{0, 30}, 90, 70);
    map.Rails[fence].Load = 40;
    b.Add(kindCappedLine, house + TVec{40, 0}, house + TVec{70, -20}, 90, 70);
    // A signal post 3 m beside the main line's joint at the start of the market's approach.
    const TVec joint = origin + TVec{40 + 50 * 38, 0};
    b.Add(kindLinkedRail, joint + TVec{-10, -3}, joint);
    // Contact-wire poles 4 m north of the bottom side, and a shelter at the square's stop across
    // the track from them, on the side where the doors open.
    b.Add(kindObject, origin + TVec{100, -4}, origin + TVec{2600, -4}, 0, 0, PoleModel);
    b.Object(origin + TVec{563, 6}, TVec{-4, 0}, ShelterModel);
  }

  // Route 1: round the loop on the main line. Route 2: through the bypass and into the terminus.
  // Route 3: an express on the main line.
  TRouteDescription r1;
  r1.Digit = 0;
  r1.Suffix = 0;
  r1.Waypoints = {line1, stopMarket, line2, stopPark, line3, stopStation, line4, stopHospital};
  r1.Cars = 1;
  r1.Interval = 5;
  r1.Allowed = {TramType};
  TRouteDescription r2;
  r2.Digit = 1;
  r2.Suffix = 0;
  r2.Waypoints = {stopSquare, bypass, stopBridge, terminal, stopSchool};
  r2.Cars = 2;
  r2.Interval = 6;
  r2.Allowed = {TramType};
  TRouteDescription r3;
  r3.Digit = 2;
  r3.Suffix = 0;
  r3.Waypoints = {line1, line2, line3, line4};
  r3.Express = 1;
  r3.Interval = 5;
  r3.Allowed = {TramType};
  map.Routes = {r1, r2, r3};
  return map;
}

}  // namespace sample_city
