// A small world for the tram tests: a map written from a C++ description into a temporary program
// folder together with its tram types as model files, loaded the way the start window loads a map
// (connections, speed limits, routes, models), with a fixed clock and a seeded generator.
#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/report.h"
#include "platform/text1251.h"
#include "tests/network_fixtures.h"
#include "tests/support/map_writer.h"
#include "tests/support/synthetic_city.h"
#include "world/map_models.h"
#include "world/network.h"
#include "world/trums.h"

namespace trum_tests {

using network_fixtures::AddPath;
using network_fixtures::ChamferedSquare;
using network_fixtures::MakeMiniCity;
using network_fixtures::TMiniCity;
using testing_support::MakeRail;
using testing_support::TMapDescription;
using testing_support::TRouteDescription;

// A tram type: the header lines of its model; the cab and the further cars are written beside it.
inline const char* kPlainType =
    "Width 2.5\nArrangement W\nFLen 7\nBLen 7\nCapacity 100\nDoorWidth 4\nMaxSpeed 60\nPower 180\n"
    "CPositions 3 5\nColor 200 40 30\n";

class TTrumWorld {
 public:
  TTrumWorld() : Clock(0.5, 0, 7) {
    platform::SetClock(&Clock);
    platform::RandSeed = 12345;
    SavedMap = Map;
    FreeAllModels();
    ModelErrors.clear();
    ProgramFolder = platform::BackslashPath(Folder.Path());
    MapFolder = "city";
    std::filesystem::create_directories(Folder.Path() + "/city");
    (void)platform::TakeReports();
  }
  ~TTrumWorld() {
    FreeAllTrams();
    PlayerTram = nullptr;
    GameRunning = ViewingTrums = false;
    Map = SavedMap;
    FreeAllModels();
    platform::SetClock(nullptr);
  }

  // Writes name.md (header + empty body), its cab and one "=" model per further car.
  void WriteType(const std::string& name, const std::string& header, bool cab = true, int extraCars = -1,
                 const std::string& folder = "") {
    const std::string dir = Folder.Path() + "/city/" + (folder.empty() ? name : folder);
    std::filesystem::create_directories(dir);
    Write(dir + "/" + name + ".md", header + "end\nend\n");
    if (cab) Write(dir + "/-" + name + ".md", "Part\nend\nend\n");
    if (extraCars < 0) {
      const size_t at = header.rfind("Arrangement ");
      extraCars = 0;
      if (at != std::string::npos) {
        const size_t end = header.find('\n', at);
        extraCars = static_cast<int>(header.substr(at + 12, end - at - 12).size()) - 1;
      }
    }
    std::string extra = name;
    for (int k = 0; k < extraCars; ++k) {
      extra = "=" + extra;
      Write(dir + "/" + extra + ".md", "end\nend\n");
    }
  }

  // The six scenery models of the 3-D scene, so that the map's model errors are only its own.
  void WriteEnvironment() {
    const std::string dir = Folder.Path() + "/city/Environment";
    std::filesystem::create_directories(dir);
    for (const char* name : {"vest", "crow", "lira", "stbe", "staf", "spdt"}) Write(dir + "/" + name + ".md", "Part\nend\nend\n");
  }

  // Loads the map and its models, lays the routes and settles each route's trams as the start
  // window does (trams planned default to one, stops counted).
  bool Load(const TMapDescription& d, int32_t trumsPerRoute = 1) {
    MapObject = std::make_unique<TMap>();
    Map = MapObject.get();
    MapObject->FileName = testing_support::WriteMapFile(Folder.Path() + "/city/map.tr", d, testing_support::TMapForm::KD4);
    if (!MapObject->LoadFromFile()) return false;
    MapFolder = "city";
    MapObject->LoadModels();
    MapObject->RemoveMissingObjects();
    if (MapObject->BuildConnections() != -1) return false;
    MapObject->CalcSpeedLimits();
    for (const auto& r : d.Routes) {
      if (MapObject->Routes[r.Digit][r.Suffix].PointCount < 2) continue;  // switched off for want of a type
      MapObject->FindRoutePath(r.Digit, r.Suffix);
      if (MapObject->Routes[r.Digit][r.Suffix].ChoiceCount < 0) return false;
    }
    for (const auto& r : d.Routes) {
      TRoute& route = MapObject->Routes[r.Digit][r.Suffix];
      route.StopCount = MapObject->CountRouteStops(r.Digit, r.Suffix);
      route.TrumsPlanned = route.PointCount >= 2 ? trumsPerRoute : 0;
    }
    return true;
  }

  TMap& M() { return *MapObject; }

  // The synthetic city with its tram type T3, each route planned for a full round trip of trams at
  // its headway (the whole fleet at most MaxTrums).
  bool LoadCity(const testing_support::TCityOptions& options, int32_t maxTrums = MaxTrums) {
    return LoadPlannedCity(testing_support::MakeSyntheticCity(options).Map, maxTrums);
  }

  // The city of lines, planned in the same way.
  bool LoadLineCity(int32_t districts, int32_t maxTrums = MaxTrums) {
    return LoadPlannedCity(testing_support::MakeLineCity(districts).Map, maxTrums);
  }

  bool LoadPlannedCity(const TMapDescription& city, int32_t maxTrums) {
    WriteType("T3", kPlainType);
    if (!Load(city)) return false;
    int32_t total = 0;
    for (const auto& r : city.Routes) {
      TRoute& route = MapObject->Routes[r.Digit][r.Suffix];
      MapObject->CalcRouteTimes(r.Digit, r.Suffix);
      const int32_t wanted = route.PointCount >= 2 ? std::max(1, route.RoundTrip / (std::max(route.Interval, 1) * 1500)) : 0;
      route.TrumsPlanned = std::min(wanted, maxTrums - total);
      total += route.TrumsPlanned;
    }
    TrumTotal = total;
    return true;
  }

  // Runs world steps; with checkEach, false at the first step after which the occupancy invariant
  // fails.
  bool Run(int32_t steps, bool checkEach = false) {
    for (int32_t i = 0; i < steps; ++i) {
      WorldStep();
      if (checkEach && !OccupancyAgrees()) return false;
    }
    return true;
  }

  // Plans n trams in all, shared among the routes by their round trips so that every route gets
  // about the same headway.
  void PlanTrums(int32_t n) {
    std::vector<TRoute*> routes;
    double trips = 0;
    for (auto& digit : MapObject->Routes)
      for (auto& route : digit) {
        route.TrumsPlanned = 0;
        if (route.PointCount >= 2 && route.AllowedCount > 0 && route.RoundTrip > 0) {
          routes.push_back(&route);
          trips += route.RoundTrip;
        }
      }
    int32_t given = 0;
    for (TRoute* r : routes) {
      r->TrumsPlanned = static_cast<int32_t>(n * (r->RoundTrip / trips));
      given += r->TrumsPlanned;
    }
    for (size_t i = 0; given < n && !routes.empty(); ++i, ++given) ++routes[i % routes.size()]->TrumsPlanned;
    TrumTotal = n;
  }

  // Occupancy equals the sum of every tram's marks plus 256 on every red light.
  static bool OccupancyAgrees(std::string* detail = nullptr) {
    std::vector<int32_t> counts(Occupancy.size(), 0);
    for (int32_t i = 0; i < TrumCount; ++i) AddTrumMarks(*TrumList[i], counts);
    for (int32_t r = 0; r < Map->RailCount && r < static_cast<int32_t>(counts.size()); ++r)
      if (Map->Rails[r].Kind() == kindTrafficLight) counts[r] += Occupancy[r] == 256 ? 256 : 0;
    for (size_t r = 0; r < counts.size(); ++r)
      if (counts[r] != Occupancy[r]) {
        if (detail) *detail = "rail " + std::to_string(r) + ": " + std::to_string(Occupancy[r]) + " vs " + std::to_string(counts[r]);
        return false;
      }
    return true;
  }

  // Releasing every tram leaves only the red lights.
  static bool ReleaseLeavesOnlyLights() {
    for (int32_t i = 0; i < TrumCount; ++i) {
      TTrum& t = *TrumList[i];
      if (!t.Active || t.Retired) continue;
      if (t.State < 4) t.ReleaseRails(true);
      t.ReleaseRails(false);
    }
    for (int32_t r = 0; r < Map->RailCount; ++r) {
      const int32_t expected = Map->Rails[r].Kind() == kindTrafficLight ? Occupancy[r] : 0;
      if (Occupancy[r] != expected || (expected != 0 && expected != 256)) return false;
    }
    return true;
  }

  platform::TFixedClock Clock;
  testing_support::TTempFolder Folder;
  std::unique_ptr<TMap> MapObject;

 private:
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
  }
  TMap* SavedMap = nullptr;
};

// A route over the given waypoints that allows type 0, every 5 minutes unless told otherwise.
inline TRouteDescription Route(std::vector<int32_t> waypoints, int digit = 0, int suffix = 0, uint8_t cars = 1,
                               uint8_t interval = 5) {
  TRouteDescription r;
  r.Digit = digit;
  r.Suffix = suffix;
  r.Waypoints = std::move(waypoints);
  r.Allowed = {0};
  r.Cars = cars;
  r.Interval = interval;
  return r;
}

// The chamfered 400 m loop at (1000, 1000) with a stop on rail 2, run by route "1" of type "T".
inline TMapDescription Loop(uint8_t cars = 1, int32_t stopFlags = 0x40 | 63) {
  TMapDescription d;
  network_fixtures::AddPath(d.Rails, network_fixtures::ChamferedSquare(1000, 1000, 400), true, kindTrack, 200);
  d.Rails[2].Flags = static_cast<uint8_t>(stopFlags);
  d.Types = {{0, "T"}};
  d.Routes = {Route({0, 4}, 0, 0, cars)};
  return d;
}

// The loop with its tram of the plain type "T" created (not yet out).
inline bool LoadPlainLoop(TTrumWorld& w) {
  w.WriteType("T", kPlainType);
  if (!w.Load(Loop())) return false;
  CreateAllTrams();
  return true;
}

// The network's mini-city with one route of type "T" over the given waypoints.
inline TMapDescription MiniCity(const network_fixtures::TMiniCity& c, std::vector<int32_t> waypoints) {
  TMapDescription d;
  d.Rails = c.Rails;
  d.Types = {{0, "T"}};
  d.Routes = {Route(std::move(waypoints))};
  return d;
}

// Steps the world until pred holds (true) or the steps run out (false).
template <typename Pred>
bool RunUntil(int32_t steps, Pred pred) {
  for (int32_t i = 0; i < steps; ++i) {
    WorldStep();
    if (pred()) return true;
  }
  return false;
}

}  // namespace trum_tests
