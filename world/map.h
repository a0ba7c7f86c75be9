// The city map: a flat table of rails (every track, scenery line, building edge, traffic light and
// placed object is a rail: a segment with a kind), the 9 x 14 routes, the names of the tram types and
// object models with their loaded models, and the connection records of the track rails. Nothing in
// a map grows: every table has a fixed capacity.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "models/folders.h"
#include "platform/bitmap.h"
#include "world/rail_info.h"

struct TModel;     // a compiled model, owned by the model library

constexpr int32_t MaxRails = 262144;
constexpr int32_t MaxWaypoints = 32;
constexpr int32_t MaxTypes = 2048;      // tram type and object model names, and allowed types
constexpr int32_t RouteDigitCount = 9;  // "123456789"
constexpr int32_t RouteSuffixCount = 14;
constexpr int32_t MaxChoices = 1024;
constexpr int32_t MaxStops = 1024;
constexpr int32_t MaxCars = 14;  // a tram is at most 14 cars
constexpr int32_t WorldSize = 30000;

// Rail kinds (bits 0-3 of TRail::KindFlags).
constexpr uint8_t kindArea1 = 1, kindArea2 = 2;  // edges of buildings
constexpr uint8_t kindCappedLine = 3;
constexpr uint8_t kindTrack = 4;
constexpr uint8_t kindSceneryLine = 5;  // sub-type in Param
constexpr uint8_t kindRaisedTrack = 11;
constexpr uint8_t kindRaisedSection = 12;
constexpr uint8_t kindTrafficLight = 13;
constexpr uint8_t kindLinkedRail = 14;  // gets successors among the track rails, is never linked to
constexpr uint8_t kindObject = 15;      // placed object, model named by ObjectModel

// KindFlags bits above the kind.
constexpr uint8_t railMark = 0x10;     // marked in a view or by route marking
constexpr uint8_t railAdvance = 0x20;  // advance bit of the tram step
constexpr uint8_t railCapStart = 0x40;
constexpr uint8_t railCapEnd = 0x80;

// One rail: 24 bytes, byte for byte the rail record of the newest map file version.
struct TRail {
  int32_t X1, Y1, X2, Y2;  // end points in metres on the 30,000 m square
  uint8_t Param;           // track: speed and quality class; light: red seconds; kind 5: sub-type
  uint8_t Flags;           // track: stop class (bits 6-7) and intensity (0-5); ramps; light: green seconds
  uint8_t Load;            // stop: waiting passengers; light: phase counter
  uint8_t KindFlags;       // kind in bits 0-3, then railMark, railAdvance, the end caps
  int32_t ObjectModel;     // kind 15: index into TMap::TypeNames

  uint8_t Kind() const { return KindFlags & 0x0F; }
};
static_assert(sizeof(TRail) == 24);

// Kinds 4, 11, 12, 13 and 14 make up the network: changing them invalidates the connection table.
bool IsNetworkKind(uint8_t kind);

struct TRoute {
  int32_t PointCount = 0;  // waypoints in use, 0..32; the route runs when it has 2 or more
  uint8_t Reserved = 0;    // read from the file beside PointCount and kept
  std::array<int32_t, MaxWaypoints> Waypoints{};  // rail indices, in order, cyclic
  uint8_t Cars = 1;        // cars per train, 1..14
  uint8_t Express = 0;     // 0 = not an express route
  int32_t Interval = 10;   // headway in minutes, at least 1
  int32_t StartOffset = 0;
  int32_t ChoiceCount = 0;  // switch choices; -(k+1) when waypoint k cannot reach the next
  std::array<uint8_t, MaxChoices> Choices{};
  int32_t TrumsCreated = 0;
  int32_t TrumsPlanned = 0;
  int32_t TrumsOut = 0;
  std::array<int32_t, MaxStops> StopTimes{};  // cumulative scheduled ticks at each stop
  std::array<int32_t, MaxStops> StopRails{};
  int32_t StopCount = 0;
  int32_t RoundTrip = 0;  // ticks
  uint8_t ThirdWayUsed = 0;
  int32_t AllowedCount = 0;
  std::array<bool, MaxTypes> Allowed{};
};

// Allowed[t] := lo <= t <= hi for every type t; AllowedCount follows.
void RouteSetModels(TRoute& route, int32_t lo, int32_t hi);
void RouteDisallowModel(TRoute& route, int32_t type);

bool RailOutOfBounds(const TRail& rail);

// The path up to its last backslash (empty without one); with folderOnly false, only the last
// component of that folder.
std::string SplitPath(std::string_view path, bool folderOnly);

class TMap {
 public:
  // A new map, or the map named on the command line (".tr" is added to a name without an
  // extension); a map that does not load leaves a new map.
  explicit TMap(std::string_view commandLineMap = {});
  ~TMap();
  TMap(const TMap&) = delete;
  TMap& operator=(const TMap&) = delete;

  void New();
  // The map New made ("Новая"): no map was loaded.
  bool IsNew() const;
  // Reads the file named by FileName. On a failed read (truncated, unknown form, counts beyond the
  // tables) the map is left new; a file that cannot be opened changes nothing.
  bool LoadFromFile();
  void TruncateRails(int32_t n);
  void RemoveRails();
  void RemoveBadRails();
  void FreeConnections();
  void ClearMarks();

  // The rail network (world/network.cpp). statusText, when given, receives the progress texts.
  int32_t BuildConnections(const std::function<void(const std::string& text)>& statusText = {});
  void CalcSpeedLimits();
  void FindNeighbours(int32_t rail);

  // Routes through the network (world/routes.cpp).
  void FindRoutePath(int32_t digit, int32_t suffix);
  void WalkRoute(int32_t digit, int32_t suffix, const std::function<void(int32_t rail)>& visit);
  void MarkRoute(int32_t digit, int32_t suffix);
  double RouteSum(int32_t digit, int32_t suffix, double (*value)(const TMap& map, int32_t rail));
  void CalcRouteTimes(int32_t digit, int32_t suffix);
  // The stops a laid route passes in one cycle, at most what StopTimes and StopRails hold.
  int32_t CountRouteStops(int32_t digit, int32_t suffix);

  // Lights and stops (world/stops.cpp).
  void CalcStopIntensity();
  // One phase step of every light per world second; occupancy has RailCount counters (or is null).
  void UpdateLights(int32_t tickCount, int16_t* occupancy);
  // dayAngle: 0 at midnight, pi at noon.
  void UpdateStops(bool initial, double dayAngle);
  void ClearStops();
  // Lists the light and stop rails once, so that the world step need not scan every rail; any change
  // to the rail table drops the lists and the scans run again until the next listing.
  void ListLightsAndStops();

  // The map's models (world/map_models.cpp). statusText, when given, receives the progress texts.
  void LoadModels(const std::function<void(const std::string& text)>& statusText = {});
  void RemoveMissingObjects();
  // One past the highest type index with a name: older maps can leave holes in the type table, so
  // loops over the types go this far rather than to TypeCount.
  int32_t TypeEnd() const;

  int32_t RailCount = 0;
  bool Connected = false;
  int32_t LightSecond = 0;
  bool (*RemoveTest)(const TRail&) = nullptr;
  int32_t HeaderValue = 0;
  int32_t Version = 0;
  bool Modified = false;
  std::string FileName;  // cp1251, backslash form

  // The tables live on the heap, so a map object may stand anywhere.
  std::vector<std::array<TRoute, RouteSuffixCount>> Routes;  // [digit][suffix]
  int32_t TypeCount = 0;
  std::vector<std::string> TypeNames;
  std::vector<std::string> TypeFolders;
  std::vector<TModel*> TypeModels;

  // 2-D drawing (world/map_draw.cpp). The view's size is at least 1 x 1; the bitmap becomes black.
  void SetViewSize(int32_t width, int32_t height);
  // The top view at one pixel a metre from (ViewX, ViewY), with its labels.
  void DrawAll();
  // The whole 30 km map scaled into the view, marked track on top, and the top view's frame.
  void DrawView();
  void DrawRail(int32_t rail);
  void DrawRailSimple(int32_t rail);
  // Marks (or unmarks, by MarkMode) the nearest rail within 5 m of a view pixel.
  void MarkRailAt(int32_t x, int32_t y);

  // The route scheme (world/route_scheme.cpp): draws the passenger routes into a 600 x 600 bitmap
  // with an overlay (0 network, 1 route names, 2 headways, 3 capacity, 4 track quality, 5 the route
  // routeDigit/routeSuffix) and writes it beside the map file (RouteMapPicturePath). A new or
  // unconnected map clears the bitmap to the ground colour and writes nothing. False when the
  // picture was not written.
  bool DrawRouteMap(platform::TBitmap& bitmap, int32_t overlay, int32_t routeDigit, int32_t routeSuffix);

  // The 2-D view.
  platform::TBitmap ViewBitmap;
  platform::TBitmap PictureBitmap{600, 600};  // the route scheme's picture
  int32_t ViewX = 14800, ViewY = 14800;
  int32_t ViewWidth = 0, ViewHeight = 0;
  uint8_t MarkMode = 0;
  uint8_t Zoom = 0;
  double Scale = 0;

  // Connection record per rail, null for rails without one; every record lies in RailInfoPool.
  std::vector<TRailInfo*> RailInfo;
  std::vector<TRailInfo> RailInfoPool;
  std::vector<TRail> Rails;
  // Phase counters of the traffic lights, by rail: Load is a byte, and red + green may exceed 255 s.
  std::vector<int32_t> LightPhase;
  bool LightsAndStopsListed = false;
  std::vector<int32_t> LightRails, StopRails;

 private:
  void ClearContents();  // New without touching FileName and MapFolder
};

extern TMap* Map;
extern bool WideScreen;
extern const std::string RouteDigits;    // "123456789"
extern const std::string RouteSuffixes;  // " 0123456789АБГ" in cp1251

// The map unit's start-up: seeds the generator, measures the screen, notes the program folder and
// creates Map (loading the map named on the command line, if any). Shut-down frees it.
void TrumsStartUp(std::string_view commandLineMap);
void TrumsShutDown();
