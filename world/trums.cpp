// The tram record: creation on a route (type, cars, axles, capacity, colour, place in the
// timetable and on the rails) and placing its axles, bogies and bodies in the world.
#include "world/trums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "models/folders.h"
#include "models/library.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/report.h"
#include "world/network.h"
#include "world/map_models.h"
#include "world/trum_rails.h"

namespace {

uint32_t NextIdentity = 1;

// Points of one arrangement letter: '-' none, 'T' and 'V' an axle pair, 'W' two pairs.
int32_t LetterPoints(char letter) { return letter == 'W' ? 4 : letter == 'T' || letter == 'V' ? 2 : 0; }

TModel* LoadedModel(const std::string& name, const std::string& subFolder) {
  return FindModelInstance(name, subFolder, MapFolder, false, {}, false);
}

}  // namespace

double RandomVariation(double x, double loadFactor) {
  if (x > 0) return x * (0.95 + 0.1 * platform::Random() + 0.05 * loadFactor);
  return x * (0.95 + 0.1 * platform::Random() - 0.05 * loadFactor);
}

int32_t JitterColour(int32_t colour) {
  int32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t channel = (colour >> shift) & 255;
    const int32_t c = std::clamp(platform::RoundToInt(channel * (0.9 + 0.1 * platform::Random())), 0, 255);
    result |= c << shift;
  }
  return result;
}

// ---------------------------------------------------------------- record

TTrum::TTrum() { RandomSeed = 0; }

TTrum::TTrum(int32_t routeDigit, int32_t routeSuffix, double startTime) {
  Identity = NextIdentity++;
  try {
    Create(routeDigit, routeSuffix, startTime);
  } catch (const std::exception& e) {
    ReportFault("Create", e.what());
  }
}

void TTrum::ReportFault(const char* routine, const std::string& text) {
  platform::PostError(std::string("Error in Trums.TTrum.") + routine + "!\r\n" + text + "\r\nTrum.Name = " +
                      TypeName() + ".");
  if (PlayerTram) PlayerTram->Accident = 8;
  // The marks it still holds are taken off, so a retired tram blocks no one.
  if (!MarksOverflow) {
    for (int32_t i = 0; i < BodyMarkCount; ++i) AddOccupancy(MarkedRails[i], -1);
    for (int32_t i = BodyMarkCount; i < BodyMarkCount + ReserveMarkCount; ++i) AddOccupancy(MarkedRails[i], -16);
  }
  for (int32_t i = 0; i < DerailedMarkCount; ++i) AddOccupancy(DerailedMarks[i], -1);
  BodyMarkCount = ReserveMarkCount = DerailedMarkCount = 0;
  Retired = true;  // the tram keeps its place in the fleet but never moves again
  Active = 0;
}

std::string TTrum::TypeName() const { return Model[0] ? Model[0]->Name : std::string(); }

void TTrum::SetState(uint8_t state) {
  if (state == 0 || state == 4 || state > State) State = state;
}

void TTrum::SyncDrawState() {
  Draw.Identity = Identity;
  Draw.Viewed = Viewed;
  Draw.Reversed = Reversed;
  Draw.Headlights = Headlights;
  Draw.BrakeLights = BrakeLights;
  Draw.IndicatorLeft = IndicatorLeft;
  Draw.IndicatorRight = IndicatorRight;
  Draw.RouteDigit = RouteDigit;
  Draw.RouteSuffix = RouteSuffix;
  Draw.ShowSpeed = ShowSpeed;
  Draw.PassDoorState = PassDoorState;
  Draw.DriverDoorState = DriverDoorState;
  Draw.Speed = Speed;
  Draw.Controller = Controller;
  Draw.TripDistance = TripDistance;
  Draw.SwitchPulse = SwitchPulse;
  Draw.RandomSeed = RandomSeed;
}

void TTrum::StopStep(const TAxlePoint& point, int32_t d) {
  const int32_t stops = std::clamp(Route->StopCount, 0, MaxStops);
  if (Type().Cargo || stops <= 0 || !IsStopRail(point.Rail)) return;
  StopIndex = ((StopIndex + d) % stops + stops) % stops;
}

// ---------------------------------------------------------------- creation

void TTrum::Create(int32_t routeDigit, int32_t routeSuffix, double startTime) {
  if (!Map || routeDigit < 0 || routeDigit >= RouteDigitCount || routeSuffix < 0 || routeSuffix >= RouteSuffixCount)
    throw std::runtime_error("no such route");
  EnsureWalkRails();
  RouteDigit = static_cast<uint8_t>(routeDigit);
  RouteSuffix = static_cast<uint8_t>(routeSuffix);
  RandomSeed = platform::Random(65537);
  Viewed = 0;
  Visible = 1;
  FrameVisible = 0;
  Bell = 0;
  Route = &Map->Routes[routeDigit][routeSuffix];
  TRoute& route = *Route;

  // Zero or out-of-range counts in a map give a one-car train and a one-minute headway.
  const int32_t cars = std::clamp<int32_t>(route.Cars, 1, MaxCars);
  const int32_t interval = std::max(route.Interval, 1);
  double w = static_cast<double>(cars) / interval * 3;
  if (w > 1 || route.Express) w = 1;

  ++route.TrumsCreated;
  Active = 0;
  CarCount = cars;

  // Type: uniformly among the allowed types that have a usable model.
  int32_t allowed[MaxTypes];
  int32_t allowedCount = 0;
  const int32_t typeEnd = std::min<int32_t>(Map->TypeEnd(), MaxTypes);
  for (int32_t t = 0; t < typeEnd; ++t)
    if (route.Allowed[t] && !Map->TypeNames[t].empty() && t < static_cast<int32_t>(Map->TypeModels.size()) &&
        Map->TypeModels[t])
      allowed[allowedCount++] = t;
  if (allowedCount == 0) throw std::runtime_error("no tram type on the route");
  const int32_t type = allowed[platform::Random(allowedCount)];
  Model[0] = LoadedModel(Map->TypeNames[type], Map->TypeFolders[type]);
  if (!Model[0]) Model[0] = Map->TypeModels[type];
  TModel& m = *Model[0];
  if (!TramTypeUsable(m)) throw std::runtime_error("unusable tram type");
  if (m.Arrangement[0] == 'T') m.TrumBasis[0] = m.TrumBasis[1] = m.TrumBasis[2] = 0;

  PanelModel = LoadedModel(m.PanelName, m.SubFolder);

  const int32_t perUnit = m.CarsPerUnit;
  // Whole units, no more than the record holds (14 cars, 32 real axles).
  int32_t units = (CarCount + perUnit - 1) / perUnit;
  units = std::min({units, MaxCars / perUnit, MaxRealAxles / m.APerVagon});
  units = std::max(units, 1);
  CarCount = units * perUnit;

  for (int32_t k = 1; k < perUnit; ++k) {
    Model[k] = LoadedModel(std::string(k, '=') + m.Name, m.SubFolder);
    if (!Model[k]) throw std::runtime_error("extra car model " + std::string(k, '=') + m.Name + " not loaded");
    TModel& extra = *Model[k];
    if (m.Arrangement[k] == 'T') {
      extra.TrumBasis[0] = extra.TrumBasis[1] = extra.TrumBasis[2] = 0;
    } else if (!extra.OwnBasis) {
      for (int i = 0; i < 3; ++i) extra.TrumBasis[i] = Model[k - 1]->TrumBasis[i];
    }
    extra.DoubleSided = m.DoubleSided;
  }

  LampThreshold = 0.1 + 0.3 * platform::Random();

  // Place in the timetable: within one round trip.
  if (route.RoundTrip > 0 && startTime > route.RoundTrip && std::isfinite(startTime)) {
    const double trips = std::ceil(startTime / route.RoundTrip) - 1;
    startTime -= trips * route.RoundTrip;
    while (startTime > route.RoundTrip) startTime -= route.RoundTrip;  // at most once, for rounding
  }
  TickCounter = platform::RoundToInt(startTime);

  // Start rail: walk the route by scheduled travel times.
  TAxlePoint walk;
  walk.Rail = walk.PrevRail = route.Waypoints[0];
  walk.Run = 0;
  walk.ChoiceCounter = 0;
  if (!InfoOf(walk.Rail)) throw std::runtime_error("the route starts off the track");
  StopIndex = 0;
  StopStep(walk, +1);
  for (int32_t guard = 0; startTime > 0 && guard < WalkBound(); ++guard) {
    startTime -= RailTravelTime(*Map, walk.Rail, route.Express != 0);
    const int32_t before = walk.Rail;
    if (StepOverRail(walk, true) || walk.Rail == before) break;
    StopStep(walk, +1);
  }
  StopStep(walk, -1);

  RearMark = walk;
  RearMark.Run = 5 * Metre16;

  TripDistance = 0;
  const int32_t n = CarCount;
  if (n == 1) {
    Capacity = m.Capacity[0];
    DoorFlow = m.DoorWidth[0] * 0.08;
  } else {
    Capacity = (n - 2) * m.Capacity[1] + m.Capacity[0] + m.Capacity[2];
    DoorFlow = ((n - 2) * m.DoorWidth[1] + m.DoorWidth[0] + m.DoorWidth[2]) * 0.08;
  }

  for (int i = 0; i < 3; ++i) BogieModels[i] = FindModel(m.BogieName[i], m.SubFolder, MapFolder, {}, false);
  ACoupling = m.AModel.empty() ? nullptr : FindModel(m.AModel, m.SubFolder, MapFolder, {}, false);
  CCoupling = m.CModel.empty() ? nullptr : FindModel(m.CModel, m.SubFolder, MapFolder, {}, false);

  AxleCount = CarCount * m.APerVagon / perUnit + 2;

  MaxSpeed = RandomVariation(m.MaxSpeed / 3.6 / 25, w);
  Traction = RandomVariation(m.Power / m.MaxSpeed / 625, w);
  RollResistance = RandomVariation(-0.03 / 625, w);
  SpeedResistance = RandomVariation(-0.0004, w);

  // Axle-to-car table.
  AxleCar[0] = 255;
  int32_t u = 1;
  for (int32_t j = 0; j < perUnit; ++j)
    for (int32_t c = 0; c < LetterPoints(m.Arrangement[j]); ++c) AxleCar[u++] = static_cast<uint8_t>(j);
  for (int32_t p = m.APerVagon + 1; p <= AxleCount - 2; ++p)
    AxleCar[p] = static_cast<uint8_t>(AxleCar[p - m.APerVagon] + perUnit);
  AxleCar[AxleCount - 1] = static_cast<uint8_t>(AxleCar[AxleCount - 2] + 1);

  for (int32_t p = AxleCount - 2; p >= 1; --p) CarBogie[AxleCar[p]] = static_cast<uint8_t>((p - 1) / 2);
  std::fill(CarKind.begin(), CarKind.end(), 0);
  const int32_t lastCar = AxleCar[AxleCount - 2];
  if (lastCar > 0) {
    for (int32_t c = std::max(0, lastCar - perUnit + 1); c <= lastCar; ++c) CarKind[c] = 2;
    for (int32_t c = perUnit; c <= lastCar - perUnit; ++c) CarKind[c] = 1;
  }

  Capacity /= perUnit;
  DoorFlow /= perUnit;
  Traction /= perUnit;

  Mass = 0;
  for (int32_t unit = 0; unit < units; ++unit)
    for (int32_t k = 0; k < perUnit; ++k) {
      const int32_t kind = CarKind[unit * perUnit + k];
      Mass += Model[k]->FLen[kind] + Model[k]->BLen[kind];
    }
  Mass *= 0.1;
  if (!(Mass >= 0.1)) Mass = 0.1;  // a car of no length still has a mass to accelerate

  // Axles, from the last point forwards.
  int64_t distance = 5 * Metre16;
  for (int32_t l = AxleCount - 1; l >= 0; --l) {
    TAxlePoint& a = Axles[l];
    a.Rail = a.PrevRail = walk.Rail;
    a.ChoiceCounter = walk.ChoiceCounter;  // so a tram made past a switch follows its route
    a.Run = distance;
    AdvanceOverRails(a, false);
    if (l == 0) break;
    double spacing;
    const int32_t car = AxleCar[l] == 255 ? 0 : AxleCar[l];
    const int32_t ahead = AxleCar[l - 1] == 255 ? car : AxleCar[l - 1];
    const int32_t kindHere = CarKind[std::min<int32_t>(car, MaxCars)];
    const int32_t kindAhead = CarKind[std::min<int32_t>(ahead, MaxCars)];
    if (l == AxleCount - 1) {
      spacing = 10;
    } else if (l == 1) {
      spacing = 2;
    } else if (l % 2 == 0) {
      spacing = m.BogieBasis[kindHere];
    } else if (l % m.APerVagon == 1) {
      const TModel& tail = *Model[perUnit - 1];
      spacing = (m.FLen[kindHere] - m.BogieBasis[kindHere] / 2 - m.TrumBasis[kindHere] / 2) +
                (tail.BLen[kindAhead] - tail.BogieBasis[kindAhead] / 2 - tail.TrumBasis[kindAhead] / 2) + 1;
    } else {
      const int32_t a0 = ahead % perUnit, p0 = car % perUnit;
      const TModel* section = car > ahead + 1 && a0 + 1 < perUnit ? Model[a0 + 1]
                              : m.Arrangement[p0] == 'V'          ? Model[p0]
                                                                  : Model[a0];
      spacing = section->TrumBasis[kindAhead] - section->BogieBasis[kindAhead];
    }
    AxleSpacing[l] = platform::RoundToInt(spacing * Metre16);
    distance += AxleSpacing[l];
  }

  // The next stop ahead of the first axle.
  TAxlePoint probe = RearMark;
  StopStep(probe, +1);
  for (int32_t guard = 0; probe.Rail != Axles[1].Rail && guard < WalkBound(); ++guard) {
    if (StepOverRail(probe, false)) break;
    StopStep(probe, +1);
  }
  StopStep(probe, -1);

  if (m.Cargo) {
    Delay = 9999;
  } else {
    const int32_t stops = std::clamp(route.StopCount, 0, MaxStops);
    int64_t delay = int64_t{stops > 0 ? route.StopTimes[StopIndex] : 0} - TickCounter;
    if (delay < 0 && route.RoundTrip > 0) delay += ((-delay + route.RoundTrip - 1) / route.RoundTrip) * route.RoundTrip;
    Delay = static_cast<int32_t>(std::clamp<int64_t>(delay, INT32_MIN, INT32_MAX));
  }
  MaxDelay = 0;
  StopServed = m.Cargo;
  SetState(0);
  Accident = 0;
  OnAutopilot = true;
  DoorTarget = 0.8;
  DoorRate = 0.8 * 0.8 / 30;
  DoorOpening[0] = DoorOpening[1] = DoorClosing[0] = DoorClosing[1] = 0;

  Draw.PackedColour = m.Color < 0 ? platform::Random(1 << 24) : JitterColour(m.Color);

  ControllerCommand = 0;
  CmdOpenDoors = CmdCloseDoors = CmdReverse = CmdBell = CmdPark = 0;
  IndicatorLeft = IndicatorRight = 0;
  SwitchPulse = 0;
  SwitchRequest = 0;
  Speed = PrevSpeed = Controller = AutopilotController = 0;

  if (m.OnlyNew) {
    FullPower = ShowSpeed = 1;
  } else {
    FullPower = !(platform::Random() * (w + 1) <= 0.7 && route.Cars <= 2);
    ShowSpeed = platform::Random() < 0.5;
  }

  PassDoorState = DriverDoorState = 0;
  DoorBase = RandomVariation(0.6, w);

  CarSway.fill({});
  SwayAtRest = false;
  Reversed = 0;
  ViewedCar = 0;
  DriverOffset = m.FLen[0] - m.DriverDist[0] - 0.2;

  SwayAmplitude = 0;
  SwayFactor = -RandomVariation(-0.02, w);
  Passengers = 0;
  ScheduleState = m.Cargo ? 2 : 0;
  GeometryStale = true;
  FramesDeferred = false;
  FrameReach = BodyReach();
}

// ---------------------------------------------------------------- placing

namespace {

// What placing a point takes from its rail and the rail it came from; the axles of a train mostly
// stand in runs on the same two rails, which share it.
struct TPlaceRail {
  const TRail* R = nullptr;
  double F = 0, L = 0, H = 0, Dl = 0, K = 0;
  bool CurveKnown = false;
};

TPlaceRail PlaceRailOf(const TAxlePoint& point) {
  TPlaceRail p;
  p.R = &Map->Rails[point.Rail];
  const TRailInfo* own = InfoOf(point.Rail);
  const TRailInfo* prev = InfoOf(point.PrevRail);
  p.F = prev ? prev->Fillet : 0;
  p.L = (own ? own->Length16 / double{Metre16} + own->Fillet : RailLength(*Map, point.Rail));
  p.H = p.L > 0 ? (p.R->X2 - p.R->X1) / p.L : 0;
  p.Dl = p.L > 0 ? (p.R->Y2 - p.R->Y1) / p.L : 0;
  p.CurveKnown = !(prev && point.PrevRail != point.Rail);  // no curve from the rail before: 0
  return p;
}

void PlaceOnRail(TPlaceRail& p, const TAxlePoint& point, TVec3& place) {
  const TRail& r = *p.R;
  const double e = static_cast<double>(point.Run) / Metre16;
  const double f = p.F, L = p.L, h = p.H, l = p.Dl;
  // The curve between the two rails matters only on the fillet at the rail's start, where a point
  // is seldom: it is worked out only there, once for the two rails.
  const bool onFillet = !(e >= f) && !(f <= 0);
  if (onFillet && !p.CurveKnown) {
    p.K = RailsCurveParam(*Map, point.Rail, point.PrevRail);
    p.CurveKnown = true;
  }
  const double k = onFillet ? p.K : 0;
  if (!onFillet || k == 0) {
    place.X = r.X1 + e * h;
    place.Y = r.Y1 + e * l;
  } else {
    const double phi = k * (e - f) / (2 * f);
    const double sine = std::sin(phi), cosine = std::cos(phi);
    const double s = 2 * f * sine / k;
    place.X = r.X1 + f * h + (h * cosine + l * sine) * s;
    place.Y = r.Y1 + f * l + (l * cosine - h * sine) * s;
  }
  place.Z = 0;
  if (r.Kind() == kindRaisedTrack) {
    place.Z = 6;
    if (r.Flags & 1) {
      if (e < 10) place.Z = 0;
      else if (e < 160) place.Z = 0.04 * (e - 10);
    }
    if (r.Flags & 2) {
      if (e > L - 10) place.Z = 0;
      else if (e > L - 160) place.Z = 0.04 * (L - 10 - e);
    }
  }
}

}  // namespace

void TTrum::PlacePoint(const TAxlePoint& point, TVec3& place) const {
  if (!RailInMap(point.Rail)) return;
  TPlaceRail p = PlaceRailOf(point);
  PlaceOnRail(p, point, place);
}

void MakeFrame(const TVec3& a, const TVec3& b, TFrame& frame, double x) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, dz = b.Z - a.Z;
  const double c = std::sqrt(dx * dx + dy * dy);
  if (c > 0) {
    frame.DirX = dx / c;
    frame.DirY = dy / c;
  } else {
    frame.DirX = 1;  // coincident points: any direction, a level one
    frame.DirY = 0;
  }
  // On level track (most of it) the slope is known without the second root and the two divisions:
  // the root of a square is the number itself, exactly, unless the square leaves the range of
  // doubles, so the general formula gives 1 and dz (a zero of either sign) there too.
  if (dz == 0 && c > 1e-150 && c < 1e150) {
    frame.Horiz = 1;
    frame.Vert = dz;
  } else if (const double norm = std::sqrt(c * c + dz * dz); norm > 0) {
    frame.Horiz = c / norm;
    frame.Vert = dz / norm;
  } else {
    frame.Horiz = 1;
    frame.Vert = 0;
  }
  frame.Origin = {b.X - dx * x, b.Y - dy * x, b.Z - dz * x};
}

TVec3 FramePoint(const TFrame& f, double d) {
  return {f.Origin.X + d * f.DirX * f.Horiz, f.Origin.Y + d * f.DirY * f.Horiz, f.Origin.Z + d * f.Vert};
}

namespace {

void PlaceBody(TTrum& t, const TVec3& a, const TVec3& b, const TModel& m, double x, int32_t car) {
  TFrame& frame = t.BodyFrames[car];
  MakeFrame(a, b, frame, x);
  const int32_t k = t.CarKind[car];
  frame.P1 = FramePoint(frame, m.BLen[k] - m.Width / 2);
  frame.P2 = FramePoint(frame, -(m.FLen[k] - m.Width / 2));
}

double SafeRatio(double a, double b) { return b != 0 ? a / b : 0.5; }

void PlaceBodyFront(TTrum& t, const TFrame& prevBody, const TVec3& bogie, const TModel& m, int32_t car,
                    const TModel& mPrev) {
  const int32_t k = t.CarKind[car];
  const double T = m.TrumBasis[k];
  const double a = mPrev.TrumBasis[k] / 2;
  const double b = ((mPrev.BLen[k] - a) - (m.FLen[k] - T / 2)) / 2;
  const TVec3 joint = FramePoint(prevBody, a + b);
  PlaceBody(t, joint, bogie, m, SafeRatio(T / 2, T - b), car);
}

void PlaceBodyRear(TTrum& t, const TVec3& bogie, const TFrame& nextBody, const TModel& m, int32_t car,
                   const TModel& mNext) {
  const int32_t k = t.CarKind[car];
  const double T = m.TrumBasis[k];
  const double a = mNext.TrumBasis[k] / 2;
  const double b = ((mNext.FLen[k] - a) - (m.BLen[k] - T / 2)) / 2;
  const TVec3 joint = FramePoint(nextBody, -b - a);
  PlaceBody(t, bogie, joint, m, SafeRatio(T / 2 - b, T - b), car);
}

void PlaceBodyMiddle(TTrum& t, const TFrame& prevBody, const TFrame& nextBody, const TModel& m, int32_t car,
                     const TModel& mNext, const TModel& mPrev) {
  const int32_t k = t.CarKind[car];
  const double T = m.TrumBasis[k];
  const double a1 = mPrev.TrumBasis[k] / 2;
  const double b = ((mPrev.BLen[k] - a1) - (m.FLen[k] - T / 2)) / 2;
  const TVec3 j1 = FramePoint(prevBody, a1 + b);
  const double a2 = mNext.TrumBasis[k] / 2;
  const double e = ((mNext.FLen[k] - a2) - (m.BLen[k] - T / 2)) / 2;
  const TVec3 j2 = FramePoint(nextBody, -e - a2);
  PlaceBody(t, j1, j2, m, SafeRatio(T / 2 - e, T - b - e), car);
}

// Every placing of a car's frame that PlaceFrames makes, in its order: (the axle entry's kind, the
// car's position in its unit, the car, its bogie, its model). BodyReach reads the same plan.
template <class Place>
void ForEachCarPlacing(const TTrum& t, Place&& place) {
  const TModel& type = *t.Model[0];
  const int32_t perUnit = type.CarsPerUnit;
  const int32_t units = (t.AxleCount - 2) / type.APerVagon;
  for (int32_t u = 0; u < units; ++u)
    for (const TAxleEntry& entry : type.Axles) {
      const int32_t s = entry.Position;
      const int32_t c = u * perUnit + s;
      if (s < 0 || s >= perUnit || c >= t.CarCount || !t.Model[s]) continue;
      place(entry.Kind, s, c, static_cast<int32_t>(t.CarBogie[c]), *t.Model[s]);
    }
}

}  // namespace

void TTrum::UpdateGeometry() {
  GeometryStale = false;
  FramesDeferred = false;
  if (!Model[0] || AxleCount < 4) return;
  PlaceAxles();
  PlaceFrames();
}

void TTrum::UpdatePlaces() {
  if (!(FrameReach < std::numeric_limits<double>::infinity())) {
    UpdateGeometry();
    return;
  }
  GeometryStale = false;
  FramesDeferred = false;
  if (!Model[0] || AxleCount < 4) return;
  PlaceAxles();
  FramesDeferred = true;
}

void TTrum::PlaceAxles() {
  TPlaceRail rail;
  int32_t railOf = -1, prevOf = -1;
  for (int32_t i = 1; i <= AxleCount - 2; ++i) {
    const TAxlePoint& a = Axles[i];
    if (!RailInMap(a.Rail)) continue;
    if (a.Rail != railOf || a.PrevRail != prevOf) {
      rail = PlaceRailOf(a);
      railOf = a.Rail;
      prevOf = a.PrevRail;
    }
    PlaceOnRail(rail, a, AxlePlaces[i]);
  }
  PlacesMoved = true;
}

void TTrum::PlaceFrames() {
  const int32_t bogies = std::min((AxleCount - 2) / 2, MaxBogies);
  for (int32_t i = 0; i < bogies; ++i) {
    int32_t a = 2 * i + 1, b = 2 * i + 2;
    if (Reversed) {
      a = AxleCount - 1 - a;
      b = AxleCount - 1 - b;
    }
    MakeFrame(AxlePlaces[a], AxlePlaces[b], BogieFrames[i], 0.5);
    BogieFrames[i].P1 = AxlePlaces[a];
    BogieFrames[i].P2 = AxlePlaces[b];
  }
  const int32_t perUnit = Model[0]->CarsPerUnit;
  ForEachCarPlacing(*this, [&](uint8_t kind, int32_t s, int32_t c, int32_t g, const TModel& m) {
    switch (kind) {
      case 0:
        if (g < bogies) PlaceBody(*this, BogieFrames[g].P1, BogieFrames[g].P2, m, 0.5, c);
        break;
      case 1:
        if (g + 1 < bogies) PlaceBody(*this, BogieFrames[g].Origin, BogieFrames[g + 1].Origin, m, 0.5, c);
        break;
      case 2:
        if (s >= 1 && c >= 1 && g < bogies) PlaceBodyFront(*this, BodyFrames[c - 1], BogieFrames[g].Origin, m, c, *Model[s - 1]);
        break;
      case 3:
        if (s + 1 < perUnit && g < bogies) PlaceBodyRear(*this, BogieFrames[g].Origin, BodyFrames[c + 1], m, c, *Model[s + 1]);
        break;
      case 4:
        if (s >= 1 && s + 1 < perUnit && c >= 1)
          PlaceBodyMiddle(*this, BodyFrames[c - 1], BodyFrames[c + 1], m, c, *Model[s + 1], *Model[s - 1]);
        break;
      default: break;
    }
  });
}

double TTrum::BodyReach() const {
  constexpr double unbounded = std::numeric_limits<double>::infinity();
  if (!Model[0] || AxleCount < 4 || CarCount < 1 || CarCount > MaxCars + 1) return unbounded;
  const TModel& type = *Model[0];
  if (type.APerVagon <= 0) return unbounded;
  // The cars PlaceFrames places, in its order and under its conditions. A car placed between two
  // bogies' points (or their midpoints) has its origin between them, inside the box of the places,
  // and its ends lie its lengths along its direction from there; a car placed from the car before
  // or after it, or not placed at all (its frame is what it was), is not bounded by its own lengths.
  std::array<bool, MaxCars + 1> placed{};
  double reach = 0;
  bool bounded = true;
  const int32_t bogies = std::min((AxleCount - 2) / 2, MaxBogies);
  const int32_t perUnit = type.CarsPerUnit;
  ForEachCarPlacing(*this, [&](uint8_t kind, int32_t s, int32_t c, int32_t g, const TModel& m) {
    switch (kind) {
      case 0:
      case 1:
        if (kind == 0 ? g < bogies : g + 1 < bogies) {
          const int32_t k = CarKind[c];
          const double back = std::fabs(m.BLen[k] - m.Width / 2), front = std::fabs(m.FLen[k] - m.Width / 2);
          if (back < 1e6 && front < 1e6) {
            placed[c] = true;
            reach = std::max({reach, back, front});
          } else {
            bounded = false;  // not a number, or no size for a car
          }
        }
        break;
      case 2:
        if (s >= 1 && c >= 1 && g < bogies) bounded = false;
        break;
      case 3:
        if (s + 1 < perUnit && g < bogies) bounded = false;
        break;
      case 4:
        if (s >= 1 && s + 1 < perUnit && c >= 1) bounded = false;
        break;
      default: break;
    }
  });
  if (!bounded) return unbounded;
  for (int32_t c = 0; c < CarCount; ++c)
    if (!placed[c]) return unbounded;
  // A metre more than the lengths covers the rounding of every step from the places to the ends.
  return reach + 1;
}
