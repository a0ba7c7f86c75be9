// The route scheme: a 600 x 600 line map of the passenger routes (TMap::DrawRouteMap), with small
// labels in the program's own seven-segment digits. The pieces below are the scheme's own; they are
// declared here so that tests can reach them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "world/map.h"

namespace route_scheme {

enum TOverlay : int32_t {
  overlayNetwork = 0,
  overlayRouteNames = 1,
  overlayHeadways = 2,
  overlayCapacity = 3,
  overlayQuality = 4,
  overlayOneRoute = 5,
};

constexpr uint32_t GroundColour = 0xDDDDDD;

struct TLabel {
  int32_t X = 0, Y = 0;  // pixel centre
  int32_t W = 0, H = 0;  // pixel size; W 0: hidden
  std::string Text;      // cp1251
  double Value = 0;
  bool Vertical = false;
};

// What one drawing gathers: a value per rail, the labels, and per rail the index of its label.
struct TScheme {
  int32_t Overlay = 0;
  std::vector<double> RailValue;
  std::vector<TLabel> Labels;
  std::vector<int32_t> RailLabel;  // -1: none
};

// The sum over the characters of (glyph width + 1).
int32_t TextWidthUnits(std::string_view text);
// One glyph with its top-left at (x, y), across (x advances) or down (y advances) the picture.
void DrawRouteDigit(platform::TBitmap& bitmap, int32_t& x, int32_t& y, unsigned char ch, bool vertical);
void DrawRouteLabel(platform::TBitmap& bitmap, int32_t x, int32_t y, std::string_view text, bool vertical);
// One route's share of the per-rail values and label values (headways, capacity) or of the label
// texts (route names). Leaves no rail marked.
void CollectRouteLabels(TMap& map, TScheme& scheme, int32_t routeDigit, int32_t routeSuffix);
void FormatIntervalLabels(TScheme& scheme);
void FormatCapacityLabels(TScheme& scheme);
// Hides (W := 0) every label that an earlier one overlaps; sets W and H of the others.
void PlaceLabels(TScheme& scheme);

// Where the picture of a map file goes: the file's name up to its first "." and "bmp", in the
// map's folder; a relative map path is taken from the program folder. Empty for an empty name.
std::string PicturePath(std::string_view mapFileName, std::string_view programFolder);
// Saves the picture there, through a temporary file so that a failed write keeps the old picture,
// and never over the map file itself. A failure is posted as a report for the window to show.
bool SavePicture(const platform::TBitmap& bitmap, std::string_view mapFileName, std::string_view programFolder);

}  // namespace route_scheme
