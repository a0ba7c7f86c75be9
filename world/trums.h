// The trams: one record per train (its axle points on the rails, its motion, doors, lamps,
// passengers, timetable and accident state), their creation on a route, their placing in the world,
// their track following with the per-rail occupancy counters, the driver (computer or user), the
// tram step with its accident rules, and the fleet that the world step runs.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "models/draw_state.h"
#include "models/model.h"
#include "world/map.h"

constexpr int32_t MaxAxlePoints = 48;  // real axles plus the two virtual end points
constexpr int32_t MaxRealAxles = 32;   // two per bogie frame
constexpr int32_t MaxBogies = 16;
constexpr int32_t MaxTrums = 1024;
constexpr int32_t MaxDerailedMarks = 128;  // rails a derailed train may hold at once
constexpr int32_t MaxMarkedRails = 256;    // rails of the body and reservation marks kept for release
constexpr int32_t Metre16 = 65536;         // one metre in run units (16.16)

struct TVec3 {
  double X = 0, Y = 0, Z = 0;
};

// A point on the rails. Its place on the map is kept apart (TTrum::AxlePlaces): the step reads and
// copies every tram's points every tick, the places only views and the accident rules read.
struct TAxlePoint {
  int64_t Run = 0;             // 16.16 metres from the rail's start; 64 bits: a long rail overflows 32
  int32_t Rail = 0;
  int32_t PrevRail = 0;
  uint16_t ChoiceCounter = 0;  // index of the route choice of the next switch
  uint8_t Silent = 0;          // ran over a crossing in this step (no click sound)
};


struct TFrame {
  TVec3 Origin, P1, P2;
  double DirX = 1, DirY = 0;  // unit direction in the ground plane
  double Horiz = 1, Vert = 0;  // cosine and sine of the slope
};

// The stretch of rails a tram walks: by route choices from a point, or by switch positions.
class TTrum {
 public:
  // A tram on route Map->Routes[digit][suffix], StartTime ticks after the route's start.
  TTrum(int32_t routeDigit, int32_t routeSuffix, double startTime);
  // The environment tram of the cab view: every field zero.
  TTrum();

  void SetState(uint8_t state);
  // Copies the values that models read into Draw, before a view draws the tram.
  void SyncDrawState();
  std::string TypeName() const;

  // Placing.
  // The map position (metres, height above the ground) of a point; a point off the map leaves place
  // as it was.
  void PlacePoint(const TAxlePoint& point, TVec3& place) const;
  // The axles' places, the bogies' and the cars' frames; clears GeometryStale and FramesDeferred.
  void UpdateGeometry();
  // A game's step: the places now (the accident rules read them every step), the frames deferred
  // (FramesDeferred) when FrameReach bounds them, until the collision test or a view reads them.
  void UpdatePlaces();
  // How far the ends of the cars' frames can lie from the box of the axles' places, from the type's
  // lengths, or infinity when the frames are not bounded so (cars joined to the car before or after).
  double BodyReach() const;

  // Track following.
  bool StepOverRail(TAxlePoint& point, bool allowThird) const;
  bool AdvanceOverRails(TAxlePoint& point, bool mark) const;
  void ReleaseRails(bool ahead);
  bool FollowTrack();
  bool FollowTrackDerailed();
  void SaveAndAdvance();

  // Driving.
  double ControllerValue(int32_t notch) const;
  void SetController(double wanted);
  // The notches SetController gives for the traction and the brake of the tram's driving style.
  double TractionNotch() const;
  double BrakeNotch() const;
  void Control();
  void Autopilot();
  void PlayerCommands();
  void OpenDoors();
  void CloseDoors();
  void DoorMotion();
  void CheckParked();
  bool IsPowered() const;
  int32_t RampState() const;
  void Reverse();
  void UpdateLamps();
  bool CheckCollision(int32_t index) const;

  // The step.
  void Move();
  void MoveAxles();
  bool PassRailEnd(TAxlePoint& point);
  bool PassRailEndBack(TAxlePoint& point, bool last);
  void CheckDerail();
  void Jolt(double x, int32_t car, int32_t carBefore);
  void StopPassengers();
  void PassengerFlow();
  void Dynamics();
  void Springs();
  void CountTicks();
  void ParkingState();

  // For the views (world/tram_views.cpp): the walking driver's poses from FrameParkCounter, and the
  // tram drawn onto Map's view bitmap.
  void ParkingAnimation();
  void DrawOnMap();

  // The route choice at a choice counter (255 past the table).
  uint8_t ChoiceAt(uint16_t counter) const {  // 255 past the route's choices
    return Route && counter < MaxChoices ? Route->Choices[counter] : 255;
  }
  const TModel& Type() const { return *Model[0]; }
  // Point i as it was before the step last moved the axles.
  TAxlePoint PrevAxle(int32_t i) const {
    if (PrevKept >> i & 1) return KeptPrevAxles[i];
    TAxlePoint p = Axles[i];
    p.Run -= PrevRun;
    return p;
  }
  void SetPrevAxle(int32_t i, const TAxlePoint& point) {
    KeptPrevAxles[i] = point;
    PrevKept |= uint64_t{1} << i;
  }
  // Keeps every point's previous point as it is, before the axles change other than by a step.
  void KeepPrevAxles();

  // Fields every step reads of every tram lie together at the front, so that the step of a thousand
  // trams touches as few cache lines as it can; the axle tables follow, then what only stops, the
  // user's commands, views and the game read.
  TModel* Model[7] = {};
  TRoute* Route = nullptr;
  int32_t TickCounter = 0;
  int32_t Delay = 0;
  int32_t MaxDelay = 0;
  uint8_t State = 0;
  uint8_t Accident = 0;
  uint8_t Viewed = 0;
  uint8_t Active = 0;
  int32_t AxleCount = 0;
  int32_t CarCount = 0;
  uint8_t StopServed = 0;
  uint8_t IndicatorLeft = 0, IndicatorRight = 0, BrakeLights = 0, Headlights = 0;
  uint8_t Reversed = 0;
  bool SwayAtRest = false;  // a pass of Springs leaves every car's sway as it is (until a jolt)
  // With Delay, Active and State, what the pass that releases every reservation before the trams
  // move reads of each tram (one line of the record): how many rails of MarkedRails (below) hold
  // body marks, then reservation marks, whether the list overflowed (releasing walks instead), and
  // the bell that keeps the marks.
  uint8_t Bell = 0;
  bool MarksOverflow = true;
  int32_t BodyMarkCount = 0, ReserveMarkCount = 0;
  TAxlePoint ReserveEnd, RearMark, FrontMark;
  double TargetSpeed = 0;
  double PassDoorState = 0, DriverDoorState = 0;
  double Speed = 0;
  double Controller = 0;
  double TripDistance = 0;
  double SwitchPulse = 0;
  double AutopilotController = 0;
  double PrevSpeed = 0;
  double DoorRate = 0;
  double LampThreshold = 0;
  double RollResistance = 0;
  double SpeedResistance = 0;
  double Mass = 0;
  double Traction = 0;
  double MaxSpeed = 0;
  double Passengers = 0;
  int32_t SwitchRequest = 0;
  int32_t BrakeDistance = 0;
  int32_t ParkCounter = 0;
  uint8_t DoorOpening[2] = {0, 0};
  uint8_t DoorClosing[2] = {0, 0};
  bool OnAutopilot = false;
  int8_t ScheduleState = 0;
  uint8_t Visible = 0;
  bool Retired = false;       // a fault stopped the tram for the rest of the run
  bool GeometryStale = true;  // the frames lag behind the axles (refreshed when a view draws)
  uint8_t BoardMark = 0;      // point 1 crossed a stop's boarding mark in this step
  bool PlacesMoved = false;   // AxlePlaces changed since the step last moved the axles
  // Of the chain of rails (below): entries, the entry of point 0, what lies past the last.
  enum class TChainEnd : uint8_t { Open, Blocked, Stuck };
  TChainEnd ChainEnd = TChainEnd::Open;
  int32_t ChainCount = 0, ChainFront = 0;
  // Where the step last moved each point from. Most points only ran on by that step's run on their
  // rail, so the step keeps a point as it was (in KeptPrevAxles, with its bit in PrevKept) only
  // when it passed a rail end, or when the point did not move; the rest are the points less PrevRun.
  int64_t PrevRun = 0;
  uint64_t PrevKept = 0;
  static_assert(MaxAxlePoints <= 64);
  std::array<TAxlePoint, MaxAxlePoints> Axles{};
  // Sway of each car's body; one spare slot for the car index of the trailing virtual point.
  struct TCarSway {
    double X = 0, XRate = 0, Y = 0, YRate = 0;
  };
  std::array<TCarSway, MaxCars + 1> CarSway{};
  // The rails FollowTrack marked: the body marks, then the reservation; releasing takes them from
  // here instead of walking again.
  std::array<int32_t, MaxMarkedRails> MarkedRails{};

  // The rails from the rear point on, as stepping over them by the route's choices finds them, kept
  // from step to step: the rear and point 0 cross a rail end only once in dozens of steps, and what
  // comes after a rail depends only on the rail and the choice counter, so the track following
  // reads its walks from here instead of stepping over every rail again each step.
  // A point that runs over the chain's rails keeps its run plus the rails' lengths behind it minus
  // their entry runs; End is that value at this rail's end, so a point runs past the rail exactly
  // when the value passes End.
  // The rail an entry's point came from is the rail of the entry before it.
  // Offset and End stay within ChainReach either way, and so does the sum of the two (a chain that
  // would run further is not extended, and the track following steps instead): four entries a line.
  struct TChainStep {
    int32_t Offset;  // the entry runs added from the chain's first rail up to this one
    int32_t End;     // the lengths up to and with this rail's, less Offset
    int32_t Rail;
    uint16_t ChoiceCounter;
    uint8_t Flags;  // chainHas | chainAdvance | chainStop
  };
  static_assert(sizeof(TChainStep) == 16);
  static constexpr int64_t ChainReach = int64_t{1} << 30;  // 16 km in run units
  static constexpr int32_t ChainCapacity = 64;
  static constexpr uint8_t chainHas = 1, chainAdvance = 2, chainStop = 4;
  uint32_t ChainGeneration = 0;  // the walk table the entries were read from
  uint32_t ChainEpoch = 0;       // counts the times the entries moved or were read anew
  // What the last track following read from the chain found, so that marks and limits found the
  // same way again are taken from MarkedRails instead of being walked for.
  struct TChainMarks {
    bool Valid = false;
    uint8_t StopServed = 0;
    int8_t ScheduleState = 0;
    uint32_t Epoch = 0;
    int32_t Front = 0, Reserve = 0, A = 0, Rail1 = 0;
    int32_t BodyCount = 0, ReserveCount = 0;
    double Target = 0;  // the target speed before a closed way sets it to 0
  } ChainMarks;
  // Where the walks to the braking point (A) and 100 m past it (B) ended on an entry whose end their
  // value does not pass, in one reading of the chain (ReachEpoch): a walk to a value at least as far
  // on passes every entry before.
  struct TChainReach {
    int64_t X = 0;   // the value the walk went to
    int32_t K = -1;  // the entry it ended on (-1: none kept)
  };
  uint32_t ReachEpoch = 0;
  TChainReach ReachA, ReachB;
  // A rear and point 0 from which no chain leads (walked the old way until one of them moves on).
  int32_t ChainFailRear = -1, ChainFailFront = -1;
  uint16_t ChainFailRearCounter = 0, ChainFailFrontCounter = 0;
  std::array<TChainStep, ChainCapacity> Chain{};

  // Read at stops, while the doors open, by the user's commands and in a game.
  uint8_t ShowSpeed = 0;
  uint8_t FullPower = 0;
  uint8_t CmdOpenDoors = 0, CmdCloseDoors = 0, CmdReverse = 0, CmdBell = 0, CmdPark = 0;
  int32_t StopIndex = 0;
  double DoorBase = 0;
  double DoorTarget = 0;
  double ControllerCommand = 0;
  double DoorFlow = 0;
  double Capacity = 0;
  double Alighting = 0;
  double Boarding = 0;
  double SwayAmplitude = 0, SwayFactor = 0, Sway = 0;

  // Read when the tram is created, viewed or drawn.
  TModel* PanelModel = nullptr;
  TModel* BogieModels[3] = {};
  TModel* ACoupling = nullptr;
  TModel* CCoupling = nullptr;
  double DriverOffset = 0;
  int32_t RandomSeed = 0;
  uint8_t RouteDigit = 0, RouteSuffix = 0;
  uint8_t FrameVisible = 0;
  // The step placed the axles but left the frames as they were (UpdatePlaces): UpdateGeometry makes
  // them what placing them with the places would have made them, as the step's views and the
  // collision test need.
  bool FramesDeferred = false;
  double FrameReach = std::numeric_limits<double>::infinity();  // BodyReach, when the tram was made
  int32_t BoardNumber = 0;
  int32_t ViewedCar = 0;
  std::array<uint8_t, MaxAxlePoints> AxleCar{};
  std::array<uint8_t, MaxCars + 1> CarBogie{};
  std::array<uint8_t, MaxCars + 1> CarKind{};
  int32_t FrameParkCounter = 0;
  uint32_t Identity = 0;  // fixed for the tram's life
  int32_t DerailedMarkCount = 0;
  std::array<int32_t, MaxAxlePoints> AxleSpacing{};
  // What the model interpreter reads and keeps while it draws this tram: its colour state, the main
  // colour (PackedColour), the per-car flags, and a copy of the values above (SyncDrawState).
  TDrawState Draw;
  std::array<double, MaxCars + 1> FrameSwayX{}, FrameSwayY{};
  // Where the axle points are on the map, placed when the frames are; PrevAxlePlaces is what they
  // were when the step last moved the axles (copied only after the places changed).
  std::array<TVec3, MaxAxlePoints> AxlePlaces{}, PrevAxlePlaces{};
  std::array<TFrame, MaxBogies> BogieFrames{}, FrameBogieFrames{};
  std::array<TFrame, MaxCars + 1> BodyFrames{}, FrameBodyFrames{};
  double ParkPose[3][6] = {}, FrameParkPose[3][6] = {};
  std::array<TAxlePoint, MaxAxlePoints> KeptPrevAxles{};  // see PrevAxle
  // The rails a derailed train marked, released exactly as marked even when switches move.
  std::array<int32_t, MaxDerailedMarks> DerailedMarks{};

 private:
  void Create(int32_t routeDigit, int32_t routeSuffix, double startTime);
  void StopStep(const TAxlePoint& point, int32_t d);
  void NoteMark(int32_t rail, int32_t amount);  // adds the mark and keeps it for the release
  bool SyncChain();
  bool BuildChain();
  bool ExtendChain();
  bool FollowTrackChained(bool& free);
  void Braking();
  void FinishStop();
  void ForgetExchange();
  void PlaceAxles();
  void PlaceFrames();
  void ReportFault(const char* routine, const std::string& text);
  friend void AddTrumMarks(const TTrum& tram, std::vector<int32_t>& counts);
};

// Tram services shared by the routines above.
double RandomVariation(double x, double loadFactor);
int32_t JitterColour(int32_t colour);
void MakeFrame(const TVec3& a, const TVec3& b, TFrame& frame, double x);
TVec3 FramePoint(const TFrame& frame, double d);
bool RailIsFree(int32_t rail);
bool RailIsFreeFor(int32_t rail, int32_t own, uint16_t mask);

// The texts of the accident codes 0..8.
extern const std::string AccidentMessages[9];

// The fleet and the world.
extern TTrum* TrumList[MaxTrums];
extern TTrum* TrumsByDelay[MaxTrums];
extern int32_t TrumCount;
extern int32_t TrumsOut;
extern int32_t TrumTotal;
extern TTrum* PlayerTram;
extern std::vector<int16_t> Occupancy;  // one counter per rail of Map
extern bool ElectroLeft;
extern bool GameRunning;
extern bool ViewingTrums;
extern double DayLight;
extern int32_t TickCount;
// The track following reads its walks from the trams' chains of rails; false walks by stepping over
// every rail each step (the two give the same results; tests compare them).
extern bool RailChains;

void CreateAllTrams();
void FreeAllTrams();
void WorldStep();
void SortTrams(int32_t lo, int32_t hi);
void BringPlayerTramForward();
void MarkOccupiedRails();
void RouteStatistics(std::string& text);
// Copies what the step reads every tick of the rails and their connection records; CreateAllTrams
// does it, and whoever changes rails, records or routes' choices while trams run must do it again
// (the trams' chains of rails ahead are read from it).
void BuildWalkRails();
// A view about to draw: brings the frames of every visible tram up to its axles.
void RefreshFleetGeometry();

// What every tram's marks add up to, rail by rail (red lights not included): the world keeps
// Occupancy equal to this plus 256 on each red light.
void AddTrumMarks(const TTrum& tram, std::vector<int32_t>& counts);
