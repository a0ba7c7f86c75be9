// Driving: controller notches, the computer driver, the user's commands, doors, the change of cab
// at a terminus, lamps, and the collision test of the user's tram.
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/numeric.h"
#include "platform/prefetch.h"
#include "platform/random.h"
#include "world/dists.h"
#include "world/network.h"
#include "world/trum_rails.h"
#include "world/trums.h"

namespace {

// The controller's value at a notch of a side with n notches. A type without notches on a side
// still gets one, so it can always drive and brake.
double NotchValue(int32_t notch, int32_t n) { return std::clamp(notch / (n - 1.0 / 7), -1.0, 1.0); }

// The values of every notch for the usual counts of notches, worked out once by the same expression
// (so the same doubles): the autopilot sets its controller a few times in every step of every tram,
// and a search of the table needs no division.
constexpr int32_t TabledNotches = 24;
struct TNotchTable {
  double Drive[TabledNotches + 1][TabledNotches + 1];  // [n][k]: notch k of n
  double Brake[TabledNotches + 1][TabledNotches + 1];  // [n][k]: notch -k of n
  TNotchTable() {
    for (int32_t n = 1; n <= TabledNotches; ++n)
      for (int32_t k = 1; k <= n; ++k) {
        Drive[n][k] = NotchValue(k, n);
        Brake[n][k] = NotchValue(-k, n);
      }
  }
};
const TNotchTable NotchTable;

// The first notch of n that reaches a wanted value above 0 (the last notch if none does).
double DriveNotchOf(double wanted, int32_t n) {
  if (n <= TabledNotches) {
    const double* v = NotchTable.Drive[n];
    int32_t notch = 1;
    while (notch < n && v[notch] < wanted) ++notch;
    return v[notch];
  }
  double value = 0;
  for (int32_t notch = 1; notch <= n; ++notch) {
    value = NotchValue(notch, n);
    if (value >= wanted) break;
  }
  return value;
}

// The same for a wanted value below 0, on the braking side.
double BrakeNotchOf(double wanted, int32_t n) {
  if (n <= TabledNotches) {
    const double* v = NotchTable.Brake[n];
    int32_t notch = 1;
    while (notch < n && !(v[notch] <= wanted)) ++notch;
    return v[notch];
  }
  double value = 0;
  for (int32_t notch = -1; notch >= -n; --notch) {
    value = NotchValue(notch, n);
    if (value <= wanted) break;
  }
  return value;
}

// The notches the computer driver takes for each driving style, its traction's and its brake's, for
// the usual counts of notches: it brakes or drives in most steps of every tram, and a table read
// needs no search.
struct TStyleNotches {
  double Traction[StyleCount][TabledNotches + 1];
  double Brake[StyleCount][TabledNotches + 1];
  TStyleNotches() {
    for (int32_t i = 0; i < StyleCount; ++i)
      for (int32_t n = 1; n <= TabledNotches; ++n) {
        const TDrivingStyle& style = StyleOf(static_cast<int8_t>(i - 2));
        Traction[i][n] = DriveNotchOf(style.Traction, n);
        Brake[i][n] = BrakeNotchOf(-style.Brake, n);
      }
  }
};
const TStyleNotches StyleNotches;

}  // namespace

double TTrum::ControllerValue(int32_t notch) const {
  return NotchValue(notch, std::max(1, notch >= 0 ? Type().CPositions[0] : Type().CPositions[1]));
}

void TTrum::SetController(double wanted) {
  // The first notch that reaches the wanted value, or the last notch.
  if (wanted == 0) Controller = 0;
  else if (wanted > 0) Controller = DriveNotchOf(wanted, std::max(1, Type().CPositions[0]));
  else Controller = BrakeNotchOf(wanted, std::max(1, Type().CPositions[1]));
}

namespace {

[[gnu::always_inline]] inline double TractionNotchOf(const TTrum& t) {
  const int32_t n = std::max(1, t.Type().CPositions[0]);
  return n <= TabledNotches ? StyleNotches.Traction[StyleIndex(t.ScheduleState)][n]
                            : DriveNotchOf(StyleOf(t.ScheduleState).Traction, n);
}

[[gnu::always_inline]] inline double BrakeNotchOf(const TTrum& t) {
  const int32_t n = std::max(1, t.Type().CPositions[1]);
  return n <= TabledNotches ? StyleNotches.Brake[StyleIndex(t.ScheduleState)][n]
                            : BrakeNotchOf(-StyleOf(t.ScheduleState).Brake, n);
}

}  // namespace

double TTrum::TractionNotch() const { return TractionNotchOf(*this); }
double TTrum::BrakeNotch() const { return BrakeNotchOf(*this); }

void TTrum::Braking() { Controller = BrakeNotchOf(*this); }

void TTrum::Control() {
  if (ParkCounter != 0) return;
  if (OnAutopilot) Autopilot();
  else PlayerCommands();
}

void TTrum::PlayerCommands() {
  if (ParkCounter != 0) return;
  Controller = ControllerCommand;
  if (CmdOpenDoors) OpenDoors();
  else if (CmdCloseDoors) CloseDoors();
  if (CmdReverse) Reverse();
  if (CmdPark) CheckParked();
  CmdOpenDoors = CmdCloseDoors = CmdReverse = CmdPark = 0;  // one-shot commands are consumed
}

void TTrum::OpenDoors() {
  DoorClosing[0] = 0;
  if (DoorOpening[0]) return;
  DoorOpening[0] = 1;
  DoorTarget = std::min((0.9 + 0.2 * platform::Random()) * DoorBase, 0.9);
  DoorRate = DoorTarget * DoorTarget / 30;
  if (Type().FullDoors) DoorTarget = 0.9;
}

void TTrum::CloseDoors() {
  DoorOpening[0] = 0;
  DoorClosing[0] = 1;
}

void TTrum::DoorMotion() {
  double* states[2] = {&PassDoorState, &DriverDoorState};
  for (int side = 0; side < 2; ++side) {
    double& s = *states[side];
    if (DoorClosing[side]) s = std::max(0.0, s - DoorRate * (Type().FullDoors ? 1 : 3));
    else if (DoorOpening[side]) s = std::min(DoorTarget, s + DoorRate);
  }
}

void TTrum::CheckParked() {
  if (ParkCounter == 0 && Controller < -0.25 && Speed == 0) ParkCounter = 1;
}

bool TTrum::IsPowered() const { return Controller > 0.099 || (Controller < -0.099 && Speed > 1.0 / 9); }

int32_t TTrum::RampState() const {
  const int32_t rail = Axles[0].Rail;
  const TWalkRail* w = RailOf(rail);
  if (!w || !w->Raised || Map->Rails[rail].Kind() != kindRaisedTrack) return 0;
  const TRail& r = Map->Rails[rail];
  const double run = static_cast<double>(Axles[0].Run) / Metre16;
  const double L = RailLength(*Map, rail);
  if ((r.Flags & 2) && L - 160 < run && run < L - 10) return 1;
  if ((r.Flags & 1) && 10 < run && run < 160) return -1;
  return 2;
}

void TTrum::Autopilot() {
  const TDrivingStyle& style = StyleOf(ScheduleState);
  if (!Active || State >= 4 || Accident) {
    Controller = -1;
    return;
  }
  Controller = AutopilotController;
  if (Speed >= TargetSpeed) Controller = BrakeNotchOf(*this);
  else if (TargetSpeed - (0.392 / 625 + 1.35 * Traction) < Speed) Controller = 0;
  else if (TargetSpeed - 1 / 22.5 > Speed || Speed < 0.01) Controller = TractionNotchOf(*this);
  if (PassDoorState > 0.11) Controller = BrakeNotchOf(*this);
  AutopilotController = Controller;

  const TAxlePoint& front = Axles[1];
  const TWalkRail* r = WalkOf(front.Rail);
  if (!r) return;
  const int64_t length = r->Length16;
  if (IsStopRail(front.Rail) && !StopServed) {
    if (length < BrakeDistance + front.Run) Braking();
    if (Speed <= style.DoorSpeed / 3.6 / 25 && front.Run >= length - 10 * Metre16) OpenDoors();
  } else {
    CloseDoors();
  }

  const int32_t ramp = RampStateOf(*this);
  // Up a ramp at full power: a heavy train would stall for good on the gentle traction of a style.
  if (ramp == -1 && Controller < 1) SetController(1);
  if (ramp == 1) {
    if (Controller == 0) Braking();
    if (Controller > 0) SetController(0);
  }

  const uint8_t choice = ChoiceAt(front.ChoiceCounter);
  if (IsSwitch(*r) && length - r->EntryRun0 >= 25 * Metre16 && length - r->EntryRun1 >= 25 * Metre16 &&
      (choice == 1 ? r->Next1 : r->Next0) != InfoOf(front.Rail)->SwitchPos) {
    if (BrakeDistance + front.Run > length - Metre16 / 2) Braking();
    CheckParked();
  }

  if (StopServed && r->ThirdWay >= 0 && choice == 2) {
    if (BrakeDistance + front.Run >= length) Braking();
    Reverse();
  }

  if (IsSwitch(*r)) {
    const double reach = (Speed + Traction) * Metre16;
    if (r->ContactPoint - reach <= front.Run && front.Run <= r->ContactPoint) {
      const bool want = choice == 1;
      SetController(want == ElectroLeft ? 0 : 0.15);
    }
  }

  if (this == PlayerTram)
    for (int32_t i = 0; i < TrumCount; ++i) {
      const TTrum* other = TrumList[i];
      if (!other || other == this || !other->Active) continue;
      const TAxlePoint& tail = other->Axles[other->AxleCount - 1];
      if (tail.Rail == Axles[0].Rail && tail.Run > Axles[0].Run) Controller = -1;
    }
}

void TTrum::KeepPrevAxles() {
  for (int32_t i = 0; i < AxleCount && i < MaxAxlePoints; ++i)
    if (!(PrevKept >> i & 1)) SetPrevAxle(i, PrevAxle(i));
}

void TTrum::Reverse() {
  const int32_t q = Axles[1].Rail;
  const TRailInfo* r = InfoOf(q);
  if (!r || r->ThirdWay < 0 || !InfoOf(r->ThirdWay) || Speed != 0 || PassDoorState != 0 || DriverDoorState != 0)
    return;
  for (int32_t i = 1; i <= AxleCount - 2; ++i)
    if (Axles[i].Rail != q) return;
  if (ChoiceAt(Axles[1].ChoiceCounter) != 2) SetState(4);
  // The last point already took the round trip off when it came onto the first way point.
  const bool clockTurned = Axles[AxleCount - 1].Rail == q;

  KeepPrevAxles();
  const int64_t mirror = platform::RoundToInt64(r->Fillet * Metre16) + r->Length16;
  std::array<TAxlePoint, MaxAxlePoints> old = Axles;
  const std::array<TVec3, MaxAxlePoints> oldPlaces = AxlePlaces;
  for (int32_t i = 1; i <= AxleCount - 2; ++i) {
    Axles[i] = old[AxleCount - 1 - i];
    AxlePlaces[i] = oldPlaces[AxleCount - 1 - i];
    Axles[i].Rail = Axles[i].PrevRail = r->ThirdWay;
    Axles[i].Run = mirror - old[AxleCount - 1 - i].Run;
  }
  uint16_t counter = Axles[1].ChoiceCounter;
  if (Route->ChoiceCount > 0) counter = static_cast<uint16_t>((counter + 1) % Route->ChoiceCount);
  for (int32_t i = 1; i <= AxleCount - 2; ++i) Axles[i].ChoiceCounter = counter;

  Axles[0] = Axles[1];
  AxlePlaces[0] = AxlePlaces[1];
  Axles[0].Run += 1;
  AdvanceOverRails(Axles[0], true);
  Axles[AxleCount - 1] = Axles[AxleCount - 2];
  AxlePlaces[AxleCount - 1] = AxlePlaces[AxleCount - 2];
  PlacesMoved = true;
  Axles[AxleCount - 1].Run -= 10 * Metre16;

  Reversed = !Reversed;
  if (!StopServed) SetState(3);
  StopServed = Type().Cargo;
  ForgetExchange();
  if (q == Route->Waypoints[0] && !clockTurned) TickCounter -= Route->RoundTrip;
  if (Type().DoubleSided) {
    const TModel& m = Type();
    ViewedCar = CarCount - ViewedCar - 1;
    DriverOffset = Reversed ? -(Model[m.CarsPerUnit - 1]->BLen[2] - m.DriverDist[0] - 0.2)
                            : m.FLen[0] - m.DriverDist[0] - 0.2;
  }
  GeometryStale = true;
}

void TTrum::UpdateLamps() {
  IndicatorLeft = IndicatorRight = 0;
  if (const TWalkRail* r = WalkOf(Axles[0].Rail); r && IsSwitch(*r) && State < 4) {
    const uint8_t choice = ChoiceAt(Axles[0].ChoiceCounter);
    if (choice == 1) IndicatorRight = 1;
    else if (choice == 0) IndicatorLeft = 1;
  }
  if (PassDoorState > 0.11) {
    IndicatorLeft = 0;
    IndicatorRight = 1;
  }
  if ((IndicatorLeft || IndicatorRight) && ((TickCounter % 12) + 12) % 12 >= 6) IndicatorLeft = IndicatorRight = 0;
  Headlights = DayLight < LampThreshold;
  BrakeLights = Controller < -0.09;
}

namespace {

// The box of a tram's axle places (the points its frames are made from) widened by its FrameReach:
// every end of its cars lies inside. False when the reach is not known or a place is not a finite
// map coordinate.
bool FrameBox(const TTrum& t, double (&box)[4]) {
  if (!(t.FrameReach < 1e6) || t.AxleCount < 4 || t.AxleCount > MaxAxlePoints) return false;
  // x and y side by side; a place that is not a number or infinite shows in the sum of them all.
#ifdef __SSE2__
  static_assert(offsetof(TVec3, Y) == offsetof(TVec3, X) + sizeof(double));
  __m128d lo = _mm_loadu_pd(&t.AxlePlaces[1].X), hi = lo, sum = lo;
  for (int32_t i = 2; i <= t.AxleCount - 2; ++i) {
    const __m128d p = _mm_loadu_pd(&t.AxlePlaces[i].X);
    lo = _mm_min_pd(lo, p);
    hi = _mm_max_pd(hi, p);
    sum = _mm_add_pd(sum, p);
  }
  double l[2], h[2], total[2];
  _mm_storeu_pd(l, lo);
  _mm_storeu_pd(h, hi);
  _mm_storeu_pd(total, sum);
#else
  double l[2] = {t.AxlePlaces[1].X, t.AxlePlaces[1].Y}, h[2] = {l[0], l[1]}, total[2] = {l[0], l[1]};
  for (int32_t i = 2; i <= t.AxleCount - 2; ++i) {
    const double p[2] = {t.AxlePlaces[i].X, t.AxlePlaces[i].Y};
    for (int k = 0; k < 2; ++k) {
      l[k] = p[k] < l[k] ? p[k] : l[k];
      h[k] = p[k] > h[k] ? p[k] : h[k];
      total[k] += p[k];
    }
  }
#endif
  if (!(std::isfinite(total[0]) && std::isfinite(total[1]) && std::fabs(l[0]) < 1e7 && std::fabs(l[1]) < 1e7 &&
        std::fabs(h[0]) < 1e7 && std::fabs(h[1]) < 1e7))
    return false;
  box[0] = l[0] - t.FrameReach;
  box[1] = l[1] - t.FrameReach;
  box[2] = h[0] + t.FrameReach;
  box[3] = h[1] + t.FrameReach;
  return true;
}

}  // namespace

bool TTrum::CheckCollision(int32_t index) const {
  if (index < 0 || index >= TrumCount || !TrumList[index]) return true;
  TTrum& me = *TrumList[index];
  // The frames the step left for later are made here for the trams that could reach the user's; a
  // tram whose box lies farther from the user's than the test's own margin has no car within it.
  if (me.FramesDeferred) me.UpdateGeometry();
  double myBox[4];
  const bool boxed = FrameBox(me, myBox);
  // Every record of the fleet is read for its flags, once (the answer does not depend on the order in
  // which the pairs of cars are tried), a few records ahead of the test.
  for (int32_t t = 0; t < TrumCount; ++t) {
    if (t + 8 < TrumCount && TrumList[t + 8]) platform::Prefetch(&TrumList[t + 8]->Active);
    TTrum* other = TrumList[t];
    if (!other || other == &me || !other->Active || !other->Visible || !other->Model[0]) continue;
    const double reach = (me.Type().Width + other->Type().Width) / 2;
    if (other->FramesDeferred) {
      double box[4];
      // A metre beyond the margin the pairs are passed over with below.
      const double apart = reach + 2;
      if (boxed && FrameBox(*other, box) &&
          (myBox[0] - box[2] > apart || box[0] - myBox[2] > apart || myBox[1] - box[3] > apart ||
           box[1] - myBox[3] > apart))
        continue;
      other->UpdateGeometry();
    }
    for (int32_t c = 0; c < me.CarCount; ++c) {
      const TFrame& a = me.BodyFrames[c];
      for (int32_t d = 0; d < other->CarCount; ++d) {
        const TFrame& b = other->BodyFrames[d];
        if (std::fabs(a.Origin.Z - b.Origin.Z) >= 4) continue;
        // Cars whose spans lie farther apart than the reach (with a metre to spare) along x or y
        // cannot touch; most cars in view are.
        const double gap = reach + 1;
        if (std::min(a.P1.X, a.P2.X) - std::max(b.P1.X, b.P2.X) > gap ||
            std::min(b.P1.X, b.P2.X) - std::max(a.P1.X, a.P2.X) > gap ||
            std::min(a.P1.Y, a.P2.Y) - std::max(b.P1.Y, b.P2.Y) > gap ||
            std::min(b.P1.Y, b.P2.Y) - std::max(a.P1.Y, a.P2.Y) > gap)
          continue;
        if (Dist2SS(a.P1.X, a.P1.Y, a.P2.X, a.P2.Y, b.P1.X, b.P1.Y, b.P2.X, b.P2.Y) < reach * reach) return false;
      }
    }
  }
  return true;
}
