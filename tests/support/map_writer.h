// Writes a .tr map file in any of its forms from one description, so that test maps are small C++
// tables. Fields a form does not store are left out of it; overrides write values a well-formed
// file would never hold.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "world/map.h"

namespace testing_support {

enum class TMapForm { TR, KD0, KD1, KD2, KD3, KD4 };
int FormVersion(TMapForm form);  // -1 for TR

struct TRouteDescription {
  int Digit = 0;   // 0..8
  int Suffix = 0;  // 0..13
  std::vector<int32_t> Waypoints;
  uint8_t Reserved = 0;
  uint8_t Cars = 1;     // the whole byte in the older form, the low four bits in the newer
  uint8_t Express = 0;  // the high four bits
  uint8_t Interval = 10;
  std::vector<int32_t> Allowed;  // type indices; the bit sets hold those below 32 or 256
  std::optional<uint8_t> PointCountOverride;  // written instead of Waypoints.size()
};

struct TMapDescription {
  std::vector<TRail> Rails;
  std::vector<std::pair<int32_t, std::string>> Types;  // index, cp1251 name
  std::vector<TRouteDescription> Routes;
  int32_t HeaderValue = 0;
  std::optional<int32_t> RailCountOverride;
  std::optional<int32_t> TypeCountOverride;  // version 4
  std::optional<int32_t> VersionOverride;
  std::string Magic;  // empty: the form's own
};

// Where each section of a written file begins, for cutting files short inside one.
struct TMapSections {
  size_t Rails = 0, Types = 0, Routes = 0, End = 0;
};

std::string WriteMap(const TMapDescription& map, TMapForm form, TMapSections* sections = nullptr);
// Writes the file and returns its path in the core's backslash form.
std::string WriteMapFile(const std::string& linuxPath, const TMapDescription& map, TMapForm form);

// Writes the description in the newest form to a temporary file and loads it into the map, as the
// program loads a map (bad rails dropped, marks cleared). False when the load fails.
bool LoadMapDescription(TMap& map, const TMapDescription& description);

// A rail of the given kind from (x1, y1) to (x2, y2).
TRail MakeRail(uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t param = 0,
               uint8_t flags = 0, int32_t objectModel = 0);

// A fresh empty folder under the system's temporary folder, removed with the object.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  const std::string& Path() const { return Folder; }  // Linux path, UTF-8
 private:
  std::string Folder;
};

}  // namespace testing_support
