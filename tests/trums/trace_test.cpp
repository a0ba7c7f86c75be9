// The world step's results, step by step, against a trace recorded once: the synthetic city run with
// its fleet through every mode a run has (no view, the top view, a game with the user's tram, its
// bell and a tram off its route), with every tram's axles, marks, speeds, controls, doors,
// passengers and delays, the order of the trams, the occupancy counters, the switches, the stop
// loads and the random generator folded into one hash per step. Any change to what a step computes,
// or to the order in which it draws random numbers, shows here as the first block of 100 steps whose
// hash differs, and the per-tram hashes at the checkpoints name the trams that differ.
//
// KANDOR_TRACE_RECORD=1 writes the fixtures anew (only for a change that is meant to alter results).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/trums/trum_world.h"
#include "world/rail_info.h"

using namespace trum_tests;

namespace {

class THash {
 public:
  void Add(uint64_t v) {
    H ^= v + 0x9E3779B97F4A7C15ull + (H << 6) + (H >> 2);
    H *= 0xFF51AFD7ED558CCDull;
    H ^= H >> 32;
  }
  void Add(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Add(bits);
  }
  void Add(int64_t v) { Add(static_cast<uint64_t>(v)); }
  void Add(int32_t v) { Add(static_cast<uint64_t>(static_cast<int64_t>(v))); }
  void Add(uint32_t v) { Add(static_cast<uint64_t>(v)); }
  void Add(int v, int w) { Add(static_cast<uint64_t>((static_cast<uint64_t>(static_cast<uint32_t>(v)) << 32) | static_cast<uint32_t>(w))); }
  uint64_t Value() const { return H; }

 private:
  uint64_t H = 0x6A09E667F3BCC909ull;
};

void AddPoint(THash& h, const TAxlePoint& p, const TVec3* place = nullptr) {
  h.Add(p.Run);
  h.Add(p.Rail, p.PrevRail);
  h.Add(static_cast<int>(p.ChoiceCounter), static_cast<int>(p.Silent));
  if (place) {
    h.Add(place->X);
    h.Add(place->Y);
    h.Add(place->Z);
  }
}

uint64_t TramHash(const TTrum& t) {
  THash h;
  h.Add(static_cast<int>(t.Active), static_cast<int>(t.State));
  h.Add(static_cast<int>(t.Accident), static_cast<int>(t.Bell));
  h.Add(t.Delay, t.MaxDelay);
  h.Add(t.TickCounter, t.StopIndex);
  h.Add(t.BrakeDistance, t.SwitchRequest);
  h.Add(t.ParkCounter, static_cast<int>(t.ScheduleState));
  h.Add(static_cast<int>(t.StopServed), static_cast<int>(t.IndicatorLeft | t.IndicatorRight << 1 |
                                                            t.BrakeLights << 2 | t.Headlights << 3 |
                                                            t.Reversed << 4));
  h.Add(static_cast<int>(t.DoorOpening[0] | t.DoorOpening[1] << 1 | t.DoorClosing[0] << 2 | t.DoorClosing[1] << 3),
        static_cast<int>(t.OnAutopilot));
  for (double d : {t.Speed, t.PrevSpeed, t.Controller, t.AutopilotController, t.TargetSpeed, t.TripDistance,
                   t.SwitchPulse, t.PassDoorState, t.DriverDoorState, t.DoorTarget, t.DoorRate, t.Passengers,
                   t.Alighting, t.Boarding, t.SwayAmplitude})
    h.Add(d);
  h.Add(t.AxleCount, t.CarCount);
  for (int32_t i = 0; i < t.AxleCount; ++i) {
    AddPoint(h, t.Axles[i], t.Visible ? &t.AxlePlaces[i] : nullptr);
    AddPoint(h, t.PrevAxle(i));
  }
  AddPoint(h, t.RearMark);
  AddPoint(h, t.FrontMark);
  AddPoint(h, t.ReserveEnd);
  for (int32_t c = 0; c < t.CarCount && c <= MaxCars; ++c) {
    h.Add(t.CarSway[c].X);
    h.Add(t.CarSway[c].XRate);
    h.Add(t.CarSway[c].Y);
    h.Add(t.CarSway[c].YRate);
  }
  if (t.Visible && !t.GeometryStale)
    for (int32_t c = 0; c < t.CarCount && c <= MaxCars; ++c)
      for (const TVec3& v : {t.BodyFrames[c].P1, t.BodyFrames[c].P2}) {
        h.Add(v.X);
        h.Add(v.Y);
        h.Add(v.Z);
      }
  return h.Value();
}

// The rails a step can change: the network's, the lights and the stops.
std::vector<int32_t> WatchedRails() {
  std::vector<int32_t> rails;
  for (int32_t r = 0; r < Map->RailCount; ++r)
    if (Map->RailInfo[r] || Map->Rails[r].Kind() == kindTrafficLight || Map->Rails[r].Flags >= 64)
      rails.push_back(r);
  return rails;
}

// Every tram, their order and the generator; with `rails`, the rails' counters, switches and loads
// too (a difference there that no tram reads within the next steps shows at the next full hash).
uint64_t WorldHash(const std::vector<int32_t>* rails) {
  THash h;
  for (int32_t i = 0; i < TrumCount; ++i) h.Add(TramHash(*TrumList[i]));
  for (int32_t i = 0; i < TrumCount; ++i) h.Add(TrumsByDelay[i]->BoardNumber);
  if (rails)
    for (int32_t r : *rails) {
      const TRailInfo* info = Map->RailInfo[r];
      h.Add(static_cast<int>(Occupancy[r]), static_cast<int>(Map->Rails[r].Load));
      if (info) h.Add(info->SwitchPos, info->FrontSwitchPos);
    }
  h.Add(platform::RandSeed);
  h.Add(TrumsOut, TickCount);
  return h.Value();
}

struct TScenario {
  const char* Name;
  int32_t Trams;
  int32_t Steps;
  std::vector<int32_t> Checkpoints;  // steps after which every tram's own hash is written
};

// Runs the scenario and writes its trace: a line per 100 steps with the hash of all steps so far,
// and the per-tram hashes at the checkpoints.
std::string Trace(const TScenario& s) {
  TTrumWorld w;
  EXPECT_TRUE(w.LoadCity({}));
  w.PlanTrums(s.Trams);
  platform::RandSeed = 12345;
  // The stops' first loads follow the time of day that the last step left (midnight before any).
  DayAngle = 0;
  CreateAllTrams();
  const std::vector<int32_t> rails = WatchedRails();
  std::ostringstream out;
  THash chain;
  const int32_t topView = s.Steps / 2, game = s.Steps * 7 / 10, bell = s.Steps * 8 / 10,
                bellEnd = s.Steps * 85 / 100, offRoute = s.Steps * 9 / 10;
  TTrum* player = nullptr;
  for (int32_t step = 0; step < s.Steps; ++step) {
    if (step == topView) {
      ViewingTrums = true;
      for (int32_t k = 0; k < TrumCount; ++k) TrumList[k]->Visible = 1;
    }
    if (step > topView && step < game && step % 64 == 0) RefreshFleetGeometry();
    if (step == game) {
      GameRunning = true;
      for (int32_t k = 0; k < TrumCount; ++k) TrumList[k]->Visible = k < 30;
      for (int32_t k = 0; k < TrumCount && !player; ++k)
        if (TrumList[k]->Active) player = TrumList[k];
      PlayerTram = player;
    }
    if (player && step == bell) {  // the user takes over, brakes and rings
      player->OnAutopilot = false;
      player->ControllerCommand = -1;
      player->CmdBell = 1;
    }
    if (player && step == bellEnd) {
      player->CmdBell = 0;
      player->OnAutopilot = true;
    }
    if (step == offRoute)
      for (int32_t k = TrumCount - 1; k >= 0; --k)
        if (TrumList[k]->Active && TrumList[k] != player) {
          TrumList[k]->SetState(4);
          break;
        }
    WorldStep();
    // Frames a game's step left for later are made as a view makes them before it reads them: they
    // must come out as placing them in the step would have made them.
    for (int32_t k = 0; k < TrumCount; ++k)
      if (TrumList[k]->FramesDeferred) TrumList[k]->UpdateGeometry();
    chain.Add(WorldHash((step + 1) % 100 == 0 ? &rails : nullptr));
    if ((step + 1) % 100 == 0) out << "S " << step + 1 << ' ' << std::hex << chain.Value() << std::dec << '\n';
    for (int32_t c : s.Checkpoints)
      if (step + 1 == c)
        for (int32_t k = 0; k < TrumCount; ++k)
          out << "T " << c << ' ' << k << ' ' << std::hex << TramHash(*TrumList[k]) << std::dec << '\n';
  }
  out << "out " << TrumsOut << " of " << TrumCount << '\n';
  PlayerTram = nullptr;
  GameRunning = ViewingTrums = false;
  return out.str();
}

std::string FixturePath(const TScenario& s) { return std::string(KANDOR_TRACE_FIXTURES) + "/" + s.Name + ".txt"; }

// The first line where the two traces part, or "" when they agree.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) return "";
    if (!ga || !gb || la != lb) return "line " + std::to_string(line) + ": expected \"" + la + "\", got \"" + lb + "\"";
  }
}

void CheckTrace(const TScenario& s) {
  const std::string actual = Trace(s);
  if (std::getenv("KANDOR_TRACE_RECORD")) {
    std::ofstream(FixturePath(s), std::ios::binary) << actual;
    GTEST_SKIP() << "recorded " << FixturePath(s);
  }
  std::ifstream in(FixturePath(s), std::ios::binary);
  ASSERT_TRUE(in) << FixturePath(s);
  std::stringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(FirstDifference(expected.str(), actual), "");
}

}  // namespace

TEST(WorldTrace, AHundredTramsFor20000StepsMatchTheRecordedTrace) {
  CheckTrace({"world_trace_100", 100, 20000, {5000, 10000, 15000, 20000}});
}

TEST(WorldTrace, AFullFleetMatchesTheRecordedTrace) {
  CheckTrace({"world_trace_1024", 1024, 3000, {1500, 3000}});
}
