// The tram step: axles along the rails and over rail ends and switches, switches thrown at their
// contact points, the accident rules, passengers at stops, the motion, sway and timetable clock.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>

#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text1251.h"
#include "world/dists.h"
#include "world/network.h"
#include "world/trum_rails.h"
#include "world/trums.h"

const std::string AccidentMessages[9] = {
    platform::FromUtf8("Вагон в порядке"),
    platform::FromUtf8("Авария! Превышение скорости, сход с рельс."),
    platform::FromUtf8("Авария! Превышение скорости на расходящейся стрелке, сход с рельс."),
    platform::FromUtf8("Авария! Превышение скорости на сходящейся стрелке, сход с рельс."),
    platform::FromUtf8("Авария! Превышение скорости на крестовине, сход с рельс."),
    platform::FromUtf8("Авария! Столкновение с другим вагоном."),
    platform::FromUtf8("Авария! Конец пути, сход с рельс."),
    platform::FromUtf8("Авария! Подсечка на стрелке."),
    "",
};

namespace {

// The speed (m a tick) each rail class allows: the derailment check compares the speed with it at
// every axle, and two divisions in a row there cost more than a read of this table.
const std::array<double, 256> ClassLimits = [] {
  std::array<double, 256> limits{};
  for (int32_t param = 0; param < 256; ++param) limits[param] = (param * 0.3 + 15) / 3.6 / 25;
  return limits;
}();

// Every rail access of the step is checked; this catches a record that was never completed.
bool PointsSound(const TTrum& t) {
  return t.AxleCount >= 4 && t.AxleCount <= MaxAxlePoints && t.Model[0] && t.Route && WalkOf(t.Axles[1].Rail);
}

}  // namespace

void TTrum::Move() {
  if (Retired) return;
  if (!Active) {
    SaveAndAdvance();
    if (!Type().Cargo) --Delay;
    return;
  }
  try {
    if (!PointsSound(*this)) throw std::runtime_error("axle point off the track");
    if (!Bell && State <= 3 && !MarksOverflow) {  // ReleaseRails(false) from the list, without the call
      AddOccupancyAll(MarkedRails.data(), BodyMarkCount, -1);
      BodyMarkCount = ReserveMarkCount = 0;
    } else {
      ReleaseRails(false);
    }
    if (!OnAutopilot) Bell = CmdBell;
    else Bell = 0;  // a bell held when the autopilot took over must not keep the marks off for good
    MoveAxles();
    Control();
    if (ViewingTrums && Visible) {
      // In a game the accident rules read the places every step, and the collision test the frames of
      // the trams near the user's (UpdatePlaces leaves the rest for later); the top view only draws
      // them, so it refreshes them once per drawn frame (RefreshFleetGeometry).
      if (GameRunning) UpdatePlaces();
      else GeometryStale = true;
    }
    StopPassengers();
    if (State >= 4) FollowTrackDerailed();
    else FollowTrack();
    DoorMotion();
    if (PassDoorState > 0.1 && Speed >= 0.12222) SetState(2);  // open doors first: they decide, seldom open
    if (Speed < 1.0 / 18 && IsStopRail(Axles[1].Rail)) PassengerFlow();
    if (-Delay > MaxDelay) MaxDelay = -Delay;
    Dynamics();
    UpdateLamps();
    Springs();
    CountTicks();
    if (!Type().Cargo) --Delay;
    ParkingState();
  } catch (const std::exception& e) {
    ReportFault("Move", e.what());
  }
}

void TTrum::MoveAxles() {
  // Point 1's rail is read for its stop, its ways, its length and its contact point: looked up once,
  // and again only after the point has passed a rail end.
  const TWalkRail* r1 = RailOf(Axles[1].Rail);
  const TWalkRail* w1 = r1 && r1->Has ? r1 : nullptr;
  const bool wasStop = r1 && r1->Stop;
  if (SwitchPulse <= 0.01) SwitchPulse = 0;
  else SwitchPulse *= 0.9;
  if (SwitchPulse == 0) {
    SwitchRequest = 0;
    if (w1 && (IsSwitch(*w1) || w1->ThirdWay >= 0)) {
      switch (ChoiceAt(Axles[1].ChoiceCounter)) {
        case 0: SwitchRequest = IsSwitch(*w1) ? 2 : 1; break;
        case 1: SwitchRequest = IsSwitch(*w1) ? 3 : 1; break;
        case 2: SwitchRequest = 4; break;
        default: break;
      }
    }
  }
  if (GameRunning && Visible) CheckDerail();
  if (PlacesMoved) {  // PrevAxlePlaces follows PrevAxle (the accident rules read points 1 to last - 1)
    std::copy(AxlePlaces.begin() + 1, AxlePlaces.begin() + AxleCount - 1, PrevAxlePlaces.begin() + 1);
    PlacesMoved = false;
  }

  const int64_t step = platform::RoundToInt64(Speed * Metre16);
  TripDistance += Speed;
  BoardMark = 0;
  const int32_t last = AxleCount - 1;
  // A point that passes a rail end keeps where it was; the rest only run on by the step.
  uint64_t kept = 0;
  auto keep = [&](int32_t i, const TAxlePoint& p) {
    KeptPrevAxles[i] = p;
    KeptPrevAxles[i].Run -= step;
    kept |= uint64_t{1} << i;
  };
  if (State != 4) {
    TAxlePoint& p = Axles[0];
    p.Run += step;
    // Walking on is called for only when the point leaves its rail (it does nothing otherwise).
    if (const TWalkRail* w = WalkOf(p.Rail); w && p.Run > w->Length16) {
      keep(0, p);
      AdvanceOverRails(p, false);
    }
  } else {  // point 0 stays, and so does where it was before
    if (!(PrevKept & 1)) KeptPrevAxles[0] = PrevAxle(0);
    kept = 1;
  }
  const int64_t run1Before = Axles[1].Run;
  {
    TAxlePoint& p = Axles[1];
    p.Run += step;
    if (w1 && p.Run > w1->Length16 && (keep(1, p), PassRailEnd(p))) {
      if (wasStop && !StopServed) SetState(3);
      StopServed = Type().Cargo;
      ForgetExchange();
      r1 = RailOf(p.Rail);
      w1 = r1 && r1->Has ? r1 : nullptr;
    }
    if (r1 && r1->Stop && !Type().Cargo) {
      const int64_t mark = (w1 ? w1->Length16 : int64_t{0}) - 10 * Metre16;
      if (run1Before < mark && p.Run >= mark) BoardMark = 1;
    }
  }
  // The axles behind: most stay within their rail, and most stand on the rail of the axle before,
  // starting with point 1's.
  int32_t knownRail = -1;
  int64_t knownLength = 0;
  if (w1) {
    knownRail = Axles[1].Rail;
    knownLength = w1->Length16;
  }
  for (int32_t i = 2; i <= last; ++i) {
    TAxlePoint& p = Axles[i];
    p.Run += step;
    if ((p.Rail == knownRail) & (p.Run <= knownLength)) continue;  // both read, one branch
    const TWalkRail* w = WalkOf(p.Rail);
    if (!w) continue;
    knownRail = p.Rail;
    knownLength = w->Length16;
    if (p.Run <= knownLength) continue;
    keep(i, p);
    // The clock goes back a round trip once a cycle: when the last point comes onto the first way
    // point with the route's choices all used (a cycle may pass that rail more than once).
    const int32_t before = p.Rail;
    if (PassRailEndBack(p, i == last) && i == last && p.Rail != before && p.Rail == Route->Waypoints[0] &&
        p.ChoiceCounter == 0)
      TickCounter -= Route->RoundTrip;
  }

  PrevRun = step;
  PrevKept = kept;
  if (w1 && IsSwitch(*w1) && run1Before <= w1->ContactPoint && w1->ContactPoint < Axles[1].Run) {
    const int64_t length = w1->Length16;
    if (length - w1->EntryRun0 < 25 * Metre16 || length - w1->EntryRun1 < 25 * Metre16 ||
        platform::Random(256) < w1->Param) {
      InfoOf(Axles[1].Rail)->SwitchPos = IsPowered() == ElectroLeft ? w1->Next0 : w1->Next1;
      SwitchPulse = 1;
    }
  }
  RearMark = Axles[last];
  ReserveEnd = Axles[0];
}

// A plain rail (no switch, no third way) has both switch positions at its one way on: nothing sets
// them otherwise (the connections start them there, and every pass and walk that sets them steps
// that way). So passing its end needs only the step's own table, not the rail's record, which a
// thousand trams would otherwise fetch from far memory at every rail end they pass.
[[gnu::always_inline]] inline bool IsPlain(const TWalkRail& w) { return w.Next0 == w.Next1 && w.ThirdWay < 0; }

bool TTrum::PassRailEnd(TAxlePoint& p) {
  const TWalkRail* w = WalkOf(p.Rail);
  if (!w || p.Run <= w->Length16) return false;
  if (!IsSwitch(*w)) {
    if (!WalkOf(w->Next0)) {
      Accident = 6;  // the end of the track: the point stays where it is
      return true;
    }
    const int32_t from = p.Rail;
    p.PrevRail = p.Rail;
    p.Run += w->EntryRun0 - w->Length16;
    p.Rail = w->Next0;
    if (w->ThirdWay >= 0) {  // its way on is set again (a plain rail's always is)
      InfoOf(from)->SwitchPos = w->Next0;
      if (ChoiceAt(p.ChoiceCounter) == 2) SetState(4);
      if (Route->ChoiceCount > 0) p.ChoiceCounter = static_cast<uint16_t>((p.ChoiceCounter + 1) % Route->ChoiceCount);
    }
    return true;
  }
  TRailInfo* r = InfoOf(p.Rail);
  if (!InfoOf(r->SwitchPos)) {
    Accident = 6;
    return true;
  }
  p.PrevRail = p.Rail;
  p.Run -= r->Length16;
  r->FrontSwitchPos = r->SwitchPos;
  const bool toOne = r->SwitchPos == r->Next1;
  p.Rail = r->SwitchPos;
  p.Run += toOne ? r->EntryRun1 : r->EntryRun0;
  const uint8_t choice = ChoiceAt(p.ChoiceCounter);
  if ((choice == 1) != toOne || choice > 1) SetState(4);
  if (Route->ChoiceCount > 0) p.ChoiceCounter = static_cast<uint16_t>((p.ChoiceCounter + 1) % Route->ChoiceCount);
  return true;
}

bool TTrum::PassRailEndBack(TAxlePoint& p, bool last) {
  const TWalkRail* w = WalkOf(p.Rail);
  if (!w || p.Run <= w->Length16) return false;
  if (IsPlain(*w)) {
    if (!WalkOf(w->Next0)) return false;  // blocked: the trailing axles stop at a dead end
    p.PrevRail = p.Rail;
    p.Run -= w->Length16;
    p.Run += w->EntryRun0;
    p.Rail = w->Next0;
    return true;
  }
  const TRailInfo* r = InfoOf(p.Rail);
  const int32_t target = last ? r->FrontSwitchPos : r->SwitchPos;
  if (!InfoOf(target)) return false;  // blocked: the trailing axles stop at a dead end
  p.PrevRail = p.Rail;
  p.Run -= r->Length16;
  if ((IsSwitch(*r) || r->ThirdWay >= 0) && Route->ChoiceCount > 0)
    p.ChoiceCounter = static_cast<uint16_t>((p.ChoiceCounter + 1) % Route->ChoiceCount);
  p.Run += target == r->Next1 && IsSwitch(*r) ? r->EntryRun1 : r->EntryRun0;
  p.Rail = target;
  if (!last && r->SwitchPos != r->FrontSwitchPos) Accident = 7;
  return true;
}

void TTrum::CheckDerail() {
  // Only the checks of this step raise the code: a tram that has come down to 1/6 m a tick has its
  // accident cleared for good, not given back at the end of the same check.
  uint8_t found = 0;
  for (int32_t i = 1; i <= AxleCount - 2; ++i) {
    const int32_t c = AxleCar[i];
    const int32_t cPrev = i == 1 ? -1 : AxleCar[i - 1];
    TAxlePoint& ax = Axles[i];
    const TAxlePoint pa = PrevAxle(i);
    ax.Silent = 0;
    const TRailInfo* r = InfoOf(ax.Rail);
    if (!r) continue;
    // What the tests below ask of the axle alone is the same for every rail it meets: whether it came
    // onto its rail in the last step, or else ran past the fillet's start of the rail it came from.
    const bool cameOn = ax.Rail != pa.Rail;
    bool passedFillet = false;
    if (!cameOn) {
      const TRailInfo* prev = InfoOf(ax.PrevRail);
      const double f = prev ? prev->Fillet * Metre16 : 0;
      passedFillet = pa.Run <= f && f < ax.Run;
    }
    for (int32_t j = 0; j < MaxOthers && r->Others[j] >= 0; ++j) {
      const int32_t a = r->Others[j];
      const TRailInfo* ra;
      if (ax.PrevRail == a && cameOn) {
        Jolt(300 - RailParam(a), c, cPrev);
      } else if (passedFillet && ax.PrevRail != a && (ra = InfoOf(a)) && (ra->Next0 == ax.Rail || ra->Next1 == ax.Rail)) {
        if (Speed > 1.0 / 3) found = 3;
      } else if (r->OtherCrosses[j] && RailInMap(a) &&
                 (Map->Rails[a].Kind() == kindTrack || Map->Rails[a].Kind() == kindRaisedTrack)) {
        const TRail& ra2 = Map->Rails[a];
        const TVec3 &from = PrevAxlePlaces[i], &to = AxlePlaces[i];
        if (SegmentsCross(from.X, from.Y, to.X, to.Y, ra2.X1, ra2.Y1, ra2.X2, ra2.Y2)) {
          ax.Silent = 1;
          Jolt(500 - RailParam(a), c, cPrev);
          if (Viewed && Speed > 1.0 / 3) found = 4;
        }
      }
    }
    const int32_t param = RailParam(pa.Rail);
    if (platform::RandomFrom(platform::RandSeed, 8000) > param + 7900) Jolt(300 - param, c, cPrev);
    if (i == 1) SwayAmplitude = param >= 153 ? 0 : (153 - param) * SwayFactor / 60 * Speed;
    if (Speed > ClassLimits[param]) found = 1;
    if (i % 2 == 0 && Axles[i - 1].Rail != ax.Rail) {
      const double k = std::fabs(RailsCurveParam(*Map, Axles[i - 1].Rail, ax.Rail));
      const double R = r->Fillet;
      if (R > 0 && std::sqrt(k / R) * Speed * 12.5 > 1) found = 1;
      if (IsSwitch(*r) && Speed > 1.0 / 6) found = 2;
    }
    if (Speed <= 1.0 / 6) Accident = 0;
  }
  if (found > Accident) Accident = found;
}

void TTrum::Jolt(double x, int32_t car, int32_t carBefore) {
  SwayAtRest = false;
  auto shake = [&](int32_t k) {
    if (k < 0 || k > MaxCars) return;
    CarSway[k].XRate += x * (platform::Random() - 0.5) * 0.0003 * Speed;
    CarSway[k].YRate += x * (platform::Random() - 0.5) * 0.0003 * Speed;
  };
  shake(car);
  if (carBefore + 1 < car) shake(carBefore + 1);
}

void TTrum::StopPassengers() {
  if (!BoardMark || Type().Cargo || !RailInMap(Axles[0].Rail)) return;
  TRail& stop = Map->Rails[Axles[0].Rail];
  Alighting = platform::Random() * Passengers;
  if ((stop.Flags >> 6) == 2) {
    const double r2 = platform::Random();
    Alighting *= r2 * r2;
  }
  const double room = Capacity - Passengers + Alighting;
  const double r = platform::Random();
  Boarding = std::min(r * stop.Load * (stop.Flags & 63) / 63, room);
  stop.Load = static_cast<uint8_t>(std::clamp(platform::RoundToInt(stop.Load * (1 - r)), 0, 255));
}

void TTrum::PassengerFlow() {
  if (Type().Cargo) return;
  const bool open = PassDoorState > 0.1;
  if (Alighting > 0) {
    if (open) {
      // A type without doors exchanges its passengers at once rather than never.
      const double d = DoorFlow > 0 ? PassDoorState * DoorFlow : Alighting;
      Passengers -= d;
      Alighting -= d;
    }
  } else if (Boarding >= 0) {
    if (open) {
      const double d = DoorFlow > 0 ? PassDoorState * DoorFlow : Boarding + 1;
      Passengers += d;
      Boarding -= d;
      if (Boarding < 0) FinishStop();
    }
  }
}

// A stop's exchange starts afresh: a tram that comes onto a stop past its boarding mark (short
// rails, the reversing twin of a terminal) then serves it with nobody boarding instead of standing
// with open doors for ever behind the finished exchange of the stop before.
void TTrum::ForgetExchange() {
  Alighting = 0;
  Boarding = 0;
}

void TTrum::FinishStop() {
  const int32_t stops = std::clamp(Route->StopCount, 0, MaxStops);
  if (!StopServed && stops > 0) {
    ScheduleState = Delay > 6000 ? -2 : Delay > 3000 ? -1 : Delay > 0 ? 0 : Delay > -3000 ? 1 : 2;
    if (StopIndex < 0 || StopIndex >= stops) StopIndex = 0;
    if (Route->StopRails[StopIndex] != Axles[1].Rail)
      for (int32_t k = 0; k < stops; ++k)
        if (Route->StopRails[k] == Axles[1].Rail) {
          StopIndex = k;
          break;
        }
    if (StopIndex + 1 == stops) {
      Delay = Route->StopTimes[0] + Route->RoundTrip - TickCounter;
      StopIndex = 0;
    } else {
      Delay = Route->StopTimes[StopIndex + 1] - TickCounter;
      ++StopIndex;
    }
  }
  StopServed = 1;
  Passengers = std::clamp(Passengers, 0.0, std::max(Capacity, 0.0));
}

void TTrum::Dynamics() {
  const double m = 1 / (Passengers * 0.006 + Mass);
  const double a = Controller;
  double acc = 0;
  if (a > 0.099) {
    const double e = a * Traction;
    const double top = MaxSpeed * std::max(a, 0.7);
    acc = Speed <= top ? m * e * (1 - Speed / top) : 0;
    acc *= Type().SMU ? CarCount : Type().CarsPerUnit;
  } else if (a < -0.099) {
    acc = a * 3 / 625;
  }
  acc += m * SpeedResistance * Speed + RollResistance - (255 - RailParam(Axles[0].Rail)) * 4e-7;
  const int32_t ramp = RampStateOf(*this);
  if (ramp == 1 || ramp == -1) acc += ramp * 0.04 * 9.8 / 625;
  PrevSpeed = Speed;
  Speed = std::max(0.0, Speed + acc);
}

// Most trams never sway: only a jolt in a game starts it. A pass that leaves every car's sway as it
// was, bit for bit (a still train), would leave it so again, so the tram skips the pass until its
// next jolt and its sway records are not read. (A swing once started dies out but keeps changing in
// the last bits, so a jolted tram keeps its springs.)
void TTrum::Springs() {
  if (SwayAtRest) return;
  // A value counts as changed when any bit of it changed (so 0 and -0 differ, and a NaN that stays
  // the same does not), compared as words rather than by a call.
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  uint64_t changed = 0;
  for (int32_t c = 0; c < CarCount && c <= MaxCars; ++c) {
    TCarSway& s = CarSway[c];
    const TCarSway before = s;
    s.XRate = s.XRate * 0.96 - s.X * 0.02;
    s.X += s.XRate;
    s.YRate = s.YRate * 0.96 - s.Y * 0.02;
    s.Y += s.YRate;
    changed |= (bits(before.X) ^ bits(s.X)) | (bits(before.XRate) ^ bits(s.XRate)) | (bits(before.Y) ^ bits(s.Y)) |
               (bits(before.YRate) ^ bits(s.YRate));
  }
  SwayAtRest = changed == 0;
}

void TTrum::CountTicks() { TickCounter = std::clamp(TickCounter + 1, -1000000000, 1000000000); }

void TTrum::ParkingState() {
  const int32_t pc = ParkCounter;
  if (pc <= 0 || pc > 399) {  // not parking (the rail's record is not read then)
    ParkCounter = 0;
    return;
  }
  TRailInfo* r = InfoOf(Axles[1].Rail);
  if (pc == 1) {
    const int64_t left = r ? r->Length16 - Axles[1].Run : 0;
    if (!r || r->Next0 < 0 || r->Next0 == r->Next1 || left < 3 * Metre16 || left > 7 * Metre16) {
      ParkCounter = 0;
      return;
    }
  } else if (pc >= 2 && pc <= 24) {
    DoorOpening[1] = 1;
    DoorClosing[1] = 0;
    if (pc == 24 && DriverDoorState != DoorTarget) return;
  } else if (pc >= 25 && pc <= 374) {
    if (pc == 200 && r && IsSwitch(*r)) r->SwitchPos = r->SwitchPos == r->Next0 ? r->Next1 : r->Next0;
  } else {  // 375 .. 399
    DoorOpening[1] = 0;
    DoorClosing[1] = 1;
    if (pc == 399 && DriverDoorState != 0) return;
  }
  ++ParkCounter;
}
