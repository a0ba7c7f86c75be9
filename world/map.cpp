/*
 * Holds the global map and the route name tables, tests rails for removal, and runs the map
 * object's life. Construction loads a named file or falls back to an empty map, and ClearContents
 * and New reset every table. TruncateRails and RemoveRails shrink the rail table while keeping
 * each route's waypoints on surviving rails, and they clear Connected so the connection records
 * must be built again. TrumsStartUp must run before Map is used; TrumsShutDown deletes it.
 */
#include "world/map.h"

#include <clocale>
#include <vector>

#include "models/library.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/text1251.h"

TMap* Map = nullptr;
bool WideScreen = false;
const std::string RouteDigits = "123456789";
const std::string RouteSuffixes = platform::FromUtf8(" 0123456789АБГ");

namespace {
const std::string kNewMapName = platform::FromUtf8("Новая");
}

// ---------------------------------------------------------------- rails and routes

bool IsNetworkKind(uint8_t kind) {
  return kind == kindTrack || kind == kindRaisedTrack || kind == kindRaisedSection ||
         kind == kindTrafficLight || kind == kindLinkedRail;
}

void RouteSetModels(TRoute& route, int32_t lo, int32_t hi) {
  route.AllowedCount = 0;
  for (int32_t t = 0; t < MaxTypes; ++t) {
    route.Allowed[t] = lo <= t && t <= hi;
    route.AllowedCount += route.Allowed[t];
  }
}

void RouteDisallowModel(TRoute& route, int32_t type) {
  if (type < 0 || type >= MaxTypes || !route.Allowed[type]) return;
  route.Allowed[type] = false;
  --route.AllowedCount;
}

bool RailOutOfBounds(const TRail& r) {
  const int kind = r.Kind();
  auto outside = [&r](int32_t lo, int32_t hi) {
    return r.X1 < lo || r.Y1 < lo || r.X2 < lo || r.Y2 < lo || r.X1 > hi || r.Y1 > hi || r.X2 > hi ||
           r.Y2 > hi;
  };
  // Kinds 6 and above must stay 10 m inside the world on every side; every kind must lie within
  // 0..WorldSize-1.
  if (kind >= 6 && outside(10, 29989)) return true;
  if (outside(0, WorldSize - 1)) return true;
  // Only now is the squared length sure to fit: both ends lie inside the world.
  const int64_t dx = int64_t{r.X2} - r.X1, dy = int64_t{r.Y2} - r.Y1;
  const int64_t length2 = dx * dx + dy * dy;
  // A track shorter than 2 m (squared length below 4) is dropped; the kinds below need at least 4
  // m.
  if (kind == kindTrack && length2 < 4) return true;
  if (((kind >= 5 && kind <= 9) || kind == kindRaisedTrack || kind == kindRaisedSection) && length2 < 16)
    return true;
  // A light needs at least 10 s of red (Param), at least 10 s of green (Flags) and some length.
  if (kind == kindTrafficLight && (r.Param < 10 || r.Flags < 10 || length2 < 1)) return true;
  if (kind == kindObject && r.ObjectModel < 0) return true;
  return false;
}

// For "a\\b\\c.tr" this gives "a\\b" with folderOnly true and "b" with it false; a path with one
// backslash, like "b\\c.tr", gives "b" either way.
std::string SplitPath(std::string_view path, bool folderOnly) {
  const size_t last = path.rfind('\\');
  if (last == std::string_view::npos) return {};
  const std::string_view folder = path.substr(0, last);
  if (folderOnly) return std::string(folder);
  const size_t previous = folder.rfind('\\');
  return std::string(previous == std::string_view::npos ? folder : folder.substr(previous + 1));
}

// ---------------------------------------------------------------- the map object

TMap::TMap(std::string_view commandLineMap)
    : Routes(RouteDigitCount), TypeNames(MaxTypes), TypeFolders(MaxTypes), TypeModels(MaxTypes),
      RailInfo(MaxRails), Rails(MaxRails) {
  if (!commandLineMap.empty()) {
    FileName = commandLineMap;
    // The extension is looked for in the file name only, so "..\maps\city" still becomes city.tr.
    const size_t slash = FileName.rfind('\\');
    // Only a dot after the last backslash counts, so a dot in a folder name does not stop ".tr"
    // being added.
    if (FileName.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
      FileName += ".tr";
    MapFolder = SplitPath(FileName, false);
    if (PreloadModels) LoadAllModels();
    // Any failed load ends in New, so FileName becomes the new-map name and IsNew reports that no
    // map loaded.
    if (!LoadFromFile()) New();
  } else {
    New();
  }
}

TMap::~TMap() {
  FreeConnections();
  TruncateRails(0);
}

void TMap::ClearContents() {
  FreeConnections();
  RailCount = 0;
  LightSecond = 0;
  HeaderValue = 0;
  Version = 0;
  Modified = false;
  for (auto& digit : Routes)
    for (auto& route : digit) route = TRoute{};
  TypeCount = 0;
  for (auto& name : TypeNames) name.clear();
  for (auto& folder : TypeFolders) folder.clear();
  std::fill(TypeModels.begin(), TypeModels.end(), nullptr);
  ViewX = ViewY = 14800;
  MarkMode = 0;
  Zoom = 0;
  LightPhase.clear();
  LightsAndStopsListed = false;
}

void TMap::New() {
  ClearContents();
  FileName = kNewMapName;
  MapFolder.clear();
}

bool TMap::IsNew() const { return FileName == kNewMapName; }

// Waypoints at or past n are dropped and the rest keep their order: {3, 9, 5} cut to 6 rails
// becomes {3, 5}. Connected is cleared only when a cut rail belongs to the network.
void TMap::TruncateRails(int32_t n) {
  n = std::clamp(n, 0, MaxRails);
  LightsAndStopsListed = false;
  if (n < RailCount) {
    for (auto& digit : Routes)
      for (auto& route : digit) {
        int32_t kept = 0;
        for (int32_t i = 0; i < route.PointCount; ++i)
          if (route.Waypoints[i] < n) route.Waypoints[kept++] = route.Waypoints[i];
        route.PointCount = kept;
      }
    for (int32_t i = n; i < RailCount; ++i)
      if (IsNetworkKind(Rails[i].Kind())) Connected = false;
  } else {
    // Rails that come into use start empty rather than with whatever an earlier map left there.
    std::fill(Rails.begin() + RailCount, Rails.begin() + n, TRail{});
  }
  RailCount = n;
}

void TMap::RemoveRails() {
  LightsAndStopsListed = false;
  // Old index to new index, -1 for a removed rail; removing rail 1 of four moves rails 2 and 3 to
  // 1 and 2.
  std::vector<int32_t> newIndex(RailCount);
  int32_t kept = 0;
  for (int32_t i = 0; i < RailCount; ++i) {
    // With no RemoveTest set, every rail is kept.
    if (RemoveTest && RemoveTest(Rails[i])) {
      newIndex[i] = -1;
    } else {
      newIndex[i] = kept;
      Rails[kept++] = Rails[i];
    }
  }
  if (kept < RailCount) Modified = true;
  for (auto& digit : Routes)
    for (auto& route : digit) {
      int32_t points = 0;
      for (int32_t i = 0; i < route.PointCount; ++i) {
        const int32_t w = route.Waypoints[i];
        // Waypoints outside the old table or on removed rails are dropped, the rest renumbered.
        if (w >= 0 && w < RailCount && newIndex[w] >= 0) route.Waypoints[points++] = newIndex[w];
      }
      route.PointCount = points;
    }
  RailCount = kept;
  Connected = false;
}

void TMap::RemoveBadRails() {
  RemoveTest = RailOutOfBounds;
  RemoveRails();
}

void TMap::FreeConnections() {
  // The pointers go first because every record they point to lives in RailInfoPool; swapping with
  // an empty vector gives up the pool's memory as well.
  std::fill(RailInfo.begin(), RailInfo.end(), nullptr);
  std::vector<TRailInfo>().swap(RailInfoPool);
  Connected = false;
}

void TMap::ClearMarks() {
  for (int32_t i = 0; i < RailCount; ++i) Rails[i].KindFlags &= ~railMark;
}

int32_t TMap::TypeEnd() const {
  for (int32_t t = MaxTypes; t > 0; --t)
    if (!TypeNames[t - 1].empty()) return t;
  return 0;
}

// ---------------------------------------------------------------- start-up and shut-down

void TrumsStartUp(std::string_view commandLineMap) {
  platform::Randomize();
  PreloadModels = true;
  std::setlocale(LC_NUMERIC, "C");  // every number is read and printed with a '.'
  WideScreen = platform::ScreenPhysicalAspect() > 1.4545454545454545;
  ProgramFolder = SplitPath(platform::ProgramFilePath(), true);
  Map = new TMap(commandLineMap);
}

void TrumsShutDown() {
  // The destructor frees the connections and truncates the rails to none, which also empties every
  // route's waypoints.
  delete Map;
  Map = nullptr;
  ProgramFolder.clear();
  MapFolder.clear();
}
