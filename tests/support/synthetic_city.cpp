#include "tests/support/synthetic_city.h"

#include <algorithm>
#include <cmath>

namespace testing_support {

namespace {

// The generator's own numbers, so a city does not depend on the program's random generator.
class TCityRandom {
 public:
  explicit TCityRandom(uint32_t seed) : State(seed * 2654435761u + 1) {}
  uint32_t Next() {
    State = State * 1664525u + 1013904223u;
    return State >> 8;
  }
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t State;
};

struct TVec {
  int32_t X, Y;
};
TVec operator+(TVec a, TVec b) { return {a.X + b.X, a.Y + b.Y}; }
TVec operator*(int32_t k, TVec a) { return {k * a.X, k * a.Y}; }

constexpr int32_t LoopSide = 560;    // a loop's square, corners cut by 40 m
constexpr int32_t ColumnStep = 500;  // neighbouring columns overlap by 60 m, so their loops cross
constexpr int32_t RowStep = 620;
constexpr int32_t OddColumnShift = 250;
constexpr int32_t TrackPerLoop = 113;  // rails of track a loop lays, about

class TCityBuilder {
 public:
  TCityBuilder(TCity& city, TCityRandom& random) : City(city), Rand(random) {}

  int32_t Add(uint8_t kind, TVec a, TVec b, uint8_t param = 0, uint8_t flags = 0) {
    City.Map.Rails.push_back(MakeRail(kind, a.X, a.Y, b.X, b.Y, param, flags));
    return static_cast<int32_t>(City.Map.Rails.size()) - 1;
  }
  int32_t Track(TVec a, TVec b, uint8_t flags = 0) {
    return Add(kindTrack, a, b, static_cast<uint8_t>(100 + Rand.Below(156)), flags);
  }
  int32_t Main(TCityLoop& loop, TVec a, TVec b, uint8_t flags = 0) {
    const int32_t r = Track(a, b, flags);
    loop.Cycle.push_back(r);
    return r;
  }

  // One side of a loop, 480 m from `pos` along u; n points into the loop.
  void Side(TCityLoop& loop, TVec& pos, TVec u, TVec n, bool spur, int stopClass) {
    auto pieces = [&](int count) {
      for (int k = 0; k < count; ++k, pos = pos + 20 * u) Main(loop, pos, pos + 20 * u);
    };
    auto bypass = [&] {
      Main(loop, pos, pos + 60 * u);
      loop.Bypasses.push_back(Track(pos, pos + 20 * u + 20 * n));
      Track(pos + 20 * u + 20 * n, pos + 40 * u + 20 * n);
      Track(pos + 40 * u + 20 * n, pos + 60 * u);
      pos = pos + 60 * u;
    };
    auto terminal = [&] {
      const TVec p = pos;
      pieces(3);
      Track(p, p + 20 * u + 20 * n);
      Track(p + 20 * u + 20 * n, p + 20 * u + 100 * n);
      loop.Stop = Track(p + 20 * u + 100 * n, p + 20 * u + 140 * n, 0x80);
      Track(p + 20 * u + 140 * n, p + 20 * u + 100 * n, 0x80);
      Track(p + 20 * u + 100 * n, p + 40 * u + 80 * n);
      Track(p + 40 * u + 80 * n, p + 40 * u + 20 * n);
      Track(p + 40 * u + 20 * n, p + 60 * u);
    };
    pieces(5);
    bypass();
    if (stopClass > 0) {
      Main(loop, pos, pos + 40 * u, static_cast<uint8_t>(stopClass << 6));
      pos = pos + 40 * u;
      pieces(6);
    } else {
      pieces(8);
    }
    if (spur)
      terminal();
    else
      bypass();
    pieces(5);
  }

  TCityLoop Loop(TVec origin, int stopClass) {
    TCityLoop loop;
    const TVec sides[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // running anticlockwise in map terms
    TVec pos = origin + TVec{40, 0};
    for (int s = 0; s < 4; ++s) {
      const TVec u = sides[s], n = {-u.Y, u.X};
      Side(loop, pos, u, n, s == 2, s == 3 ? stopClass : 0);
      const TVec next = 40 * u + 40 * sides[(s + 1) % 4];
      Main(loop, pos, pos + next);
      pos = pos + next;
    }
    return loop;
  }

  // Scenery and buildings inside a loop's square.
  void Building(TVec origin) {
    const TVec a = origin + TVec{100 + Rand.Below(330), 100 + Rand.Below(300)};
    const int32_t w = 8 + Rand.Below(25), h = 8 + Rand.Below(25);
    const uint8_t kind = Rand.Below(3) == 0 ? kindArea2 : kindArea1;
    Add(kind, a, a + TVec{w, 0});
    Add(kind, a + TVec{w, 0}, a + TVec{w, h});
    Add(kind, a + TVec{w, h}, a + TVec{0, h});
    Add(kind, a + TVec{0, h}, a);
  }
  void Scenery(TVec origin) {
    const TVec a = origin + TVec{20 + Rand.Below(520), 20 + Rand.Below(520)};
    const int kind = 3 + Rand.Below(8);  // 3, 5..10, or 15 for a placed object
    const uint8_t k = static_cast<uint8_t>(kind == 4 ? kindObject : kind);
    const TVec b = a + TVec{5 + Rand.Below(40), Rand.Below(40) - 20};
    const int32_t r = Add(k, a, b, static_cast<uint8_t>(k == kindSceneryLine ? Rand.Below(3) : Rand.Below(256)),
                          static_cast<uint8_t>(Rand.Below(256)));
    City.Map.Rails[r].ObjectModel = 0;
  }

  TCity& City;
  TCityRandom& Rand;
};

}  // namespace

TCity MakeSyntheticCity(const TCityOptions& options) {
  TCity city;
  TCityRandom rand(options.Seed);
  TCityBuilder b(city, rand);
  city.Map.Types = {{0, "T3"}};
  city.Map.Rails.reserve(options.RailCount);

  // 60 % of the rails are track.
  const int32_t loops = std::max<int32_t>(1, options.RailCount * 6 / 10 / TrackPerLoop);
  const auto columns = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(loops))));
  std::vector<TVec> origins;
  for (int32_t l = 0; l < loops; ++l) {
    const int32_t i = l % columns, j = l / columns;
    const TVec origin = {100 + i * ColumnStep, 100 + j * RowStep + (i % 2) * OddColumnShift};
    origins.push_back(origin);
    city.Loops.push_back(b.Loop(origin, 1 + l % 3));
    // A traffic light 3 m beside the bottom side, and a raised walkway across the square.
    b.Add(kindTrafficLight, origin + TVec{80, -3}, origin + TVec{90, -3}, static_cast<uint8_t>(10 + rand.Below(50)),
          static_cast<uint8_t>(10 + rand.Below(50)));
    b.Add(kindRaisedSection, origin + TVec{100, 150}, origin + TVec{280, 150});
    b.Add(kindRaisedSection, origin + TVec{280, 150}, origin + TVec{460, 150});
    // Buildings near the stop on the left side.
    for (int k = 0; k < 3; ++k) b.Building(origin + TVec{-60, 0});
  }
  city.TrackRails = 0;
  for (const TRail& r : city.Map.Rails) city.TrackRails += r.Kind() == kindTrack;

  // The rest: buildings and scenery, spread over the loops in turn.
  for (int32_t t = 0; static_cast<int32_t>(city.Map.Rails.size()) < options.RailCount; ++t) {
    const TVec origin = origins[t % loops];
    const int32_t left = options.RailCount - static_cast<int32_t>(city.Map.Rails.size());
    if (left >= 4 && rand.Below(3) != 0)
      b.Building(origin);
    else
      b.Scenery(origin);
  }
  city.Map.Rails.resize(std::min<size_t>(city.Map.Rails.size(), options.RailCount));

  // Routes round the loops, each on its own loop where there are enough.
  const int32_t routes = std::min(options.RouteCount, RouteDigitCount * RouteSuffixCount);
  for (int32_t r = 0; r < routes; ++r) {
    const TCityLoop& loop = city.Loops[static_cast<size_t>(r) * loops / std::max(routes, 1) % loops];
    TRouteDescription route;
    route.Digit = r / RouteSuffixCount;
    route.Suffix = r % RouteSuffixCount;
    const int32_t points = 2 + r % 31;
    const auto cycle = static_cast<int32_t>(loop.Cycle.size());
    for (int32_t k = 0; k < points; ++k) route.Waypoints.push_back(loop.Cycle[k * cycle / points + rand.Below(cycle / points)]);
    if (r % 3 == 0) route.Waypoints[points / 2] = loop.Stop;  // reverses at the terminal on the way
    if (r % 5 == 0) route.Waypoints.back() = loop.Bypasses[rand.Below(static_cast<int32_t>(loop.Bypasses.size()))];
    route.Cars = static_cast<uint8_t>(1 + r % 3);
    route.Interval = static_cast<uint8_t>(4 + r % 12);
    route.Express = r % 7 == 0;
    route.Allowed = {0};
    city.Map.Routes.push_back(route);
  }
  return city;
}

TLineCity MakeLineCity(int32_t districts) {
  TLineCity city;
  std::vector<TRail>& rails = city.Map.Rails;
  auto track = [&rails](TVec p, TVec q, uint8_t flags = 0, uint8_t kind = kindTrack) {
    rails.push_back(MakeRail(kind, p.X, p.Y, q.X, q.Y, 220, flags));
    return static_cast<int32_t>(rails.size()) - 1;
  };
  const TVec e = {1, 0}, s = {0, 1}, w = {-1, 0}, n = {0, -1};
  for (int32_t d = 0; d < districts; ++d) {
    TLineDistrict district;
    const TVec o = {200 + (d % 8) * 1500, 200 + (d / 8) * 1000};
    TVec pos = o + TVec{40, 0};
    auto lay = [&](TVec q, uint8_t flags = 0, uint8_t kind = kindTrack) {
      const int32_t r = track(pos, q, flags, kind);
      district.Cycle.push_back(r);
      pos = q;
      return r;
    };
    auto straight = [&](TVec u, int32_t pieces, int32_t metres) {
      for (int32_t k = 0; k < pieces; ++k) lay(pos + metres * u);
    };
    // Bottom side, eastwards: the bypass leaves 80 m on and rejoins 80 m further; 1,000 m on.
    straight(e, 2, 40);
    const TVec fork = pos;
    straight(e, 1, 20);
    const int32_t bypass = track(fork, fork + 20 * e + 20 * n);
    track(fork + 20 * e + 20 * n, fork + 60 * e + 20 * n);
    track(fork + 60 * e + 20 * n, fork + 80 * e);
    straight(e, 3, 20);
    district.Merge = lay(pos + 40 * e);
    straight(e, 25, 40);
    lay(pos + 40 * e + 40 * s);
    // East side, southwards: three stops that the timetable gives 50 s each and nobody boards at,
    // so trams come to the foot of the ramp early and drive gently; then a raised section of two
    // 200 m rails, climbing at its start.
    for (int32_t k = 0; k < 3; ++k) lay(pos + 40 * s, 0xC0);
    district.Raised = lay(pos + 200 * s, 0, kindRaisedTrack);
    lay(pos + 200 * s, 0, kindRaisedTrack);
    straight(s, 4, 40);
    lay(pos + 40 * s + 40 * w);
    // South side, westwards: the terminal spur turns off 600 m on; its way back joins 60 m further.
    straight(w, 15, 40);
    const TVec spur = pos;
    straight(w, 3, 20);
    track(spur, spur + 20 * w + 20 * s);
    track(spur + 20 * w + 20 * s, spur + 20 * w + 100 * s);
    district.Stop = track(spur + 20 * w + 100 * s, spur + 20 * w + 140 * s, 0x80);
    track(spur + 20 * w + 140 * s, spur + 20 * w + 100 * s, 0x80);
    track(spur + 20 * w + 100 * s, spur + 40 * w + 80 * s);
    track(spur + 40 * w + 80 * s, spur + 40 * w + 20 * s);
    track(spur + 40 * w + 20 * s, spur + 60 * w);
    straight(w, 27, 20);
    lay(pos + 40 * w + 40 * n);
    // West side, northwards: a stop halfway.
    straight(n, 8, 40);
    lay(pos + 40 * n, 0x40 | 40);
    straight(n, 8, 40);
    lay(pos + 40 * n + 40 * e);

    const std::vector<int32_t>& c = district.Cycle;
    TRouteDescription round, twice, shuttle;
    round.Waypoints = {c[0], c[c.size() / 2]};
    twice.Waypoints = {c[0], bypass, c[c.size() / 2], c[3]};  // the second lap goes straight past c[0]
    shuttle.Waypoints = {district.Stop, c[c.size() / 3]};
    int32_t k = 0;
    for (TRouteDescription* r : {&round, &twice, &shuttle}) {
      const int32_t index = 3 * d + k++;
      r->Digit = index / RouteSuffixCount;
      r->Suffix = index % RouteSuffixCount;
      r->Cars = 2;  // heavy enough to stall on the ramp at the gentlest traction
      r->Interval = 4;
      r->Allowed = {0};
      city.Map.Routes.push_back(*r);
    }
    city.Districts.push_back(district);
  }
  city.Map.Types = {{0, "T3"}};
  return city;
}

TMapDescription MakeParallelRails(int32_t count, int32_t spacing) {
  TMapDescription d;
  const int32_t rise = std::min(11000, WorldSize - 1 - (count - 1) * spacing);
  for (int32_t k = 0; k < count; ++k) d.Rails.push_back(MakeRail(kindTrack, 0, k * spacing, WorldSize - 1, k * spacing + rise));
  return d;
}

}  // namespace testing_support
