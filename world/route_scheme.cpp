/*
 * Draws the route scheme of a connected map into a 600 x 600 picture and saves it next to the map
 * file as a .bmp. TMap::DrawRouteMap frames the passenger routes, paints the ground, big stops and
 * other rails, then the network coloured by the chosen overlay, then the labels. Labels sit on
 * raised track rails and big stops: CollectRouteLabels fills their text or values route by route,
 * the Format functions turn values into text, and PlaceLabels hides any label that would overlap
 * an earlier one. The railMark bit of the rails is shared state, both the set of rails to draw and
 * the visited set of a route walk, so the drawing clears and re-marks it between steps and clears
 * it once more before the labels.
 */
#include "world/route_scheme.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "models/folders.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/numeric.h"
#include "platform/replace_file.h"
#include "platform/report.h"
#include "platform/text1251.h"
#include "world/tram_views.h"

namespace route_scheme {

namespace {

constexpr uint32_t kBlack = 0, kWhite = 0xFFFFFF;
constexpr uint32_t kOtherRails = 0xAAAAAA;
constexpr uint32_t kChosenRoute = 0x000088;  // dark red
// MarkPassengerRoutes marks suffixes 0 to 12 of every digit; those marked rails set the picture's
// frame.
constexpr int32_t kCargoSuffix = 13;

// The glyphs: " 0123456789АБГ,'" (cp1251), a width and a mask of seven segments and a comma tail.
struct TGlyph {
  unsigned char Ch;
  int32_t Width;
  uint8_t Mask;
};
// FindGlyph searches this table linearly. Bit j of Mask draws segment kSegments[j], and Width
// counts columns without the one-column gap that TextWidthUnits and DrawRouteDigit add.
constexpr TGlyph kGlyphs[16] = {
    {' ', 1, 0x00},  {'0', 3, 0x77},  {'1', 1, 0x12},  {'2', 3, 0x5D}, {'3', 3, 0x6D}, {'4', 3, 0x2E},
    {'5', 3, 0x6B},  {'6', 3, 0x7A},  {'7', 3, 0x25},  {'8', 3, 0x7F}, {'9', 3, 0x6F}, {0xC0, 3, 0x3F},
    {0xC1, 3, 0x79}, {0xC3, 3, 0x32}, {',', 1, 0x80},  {'\'', 1, 0x02},
};
// Segment j runs in a 3 x 6 cell from (x1, y1) to (x2, y2).
constexpr int32_t kSegments[8][4] = {{0, 0, 2, 0}, {0, 0, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},
                                     {0, 2, 0, 4}, {2, 2, 2, 4}, {0, 4, 2, 4}, {0, 4, 0, 5}};

const TGlyph* FindGlyph(unsigned char ch) {
  for (const TGlyph& g : kGlyphs)
    if (g.Ch == ch) return &g;
  return nullptr;
}

bool IsTrack(const TRail& r) { return r.Kind() == kindTrack || r.Kind() == kindRaisedTrack; }
bool IsMarkedTrack(const TRail& r) { return IsTrack(r) && (r.KindFlags & railMark); }

// The rails one route runs over, each once.
std::vector<int32_t> RouteRails(TMap& map, int32_t digit, int32_t suffix) {
  std::vector<int32_t> rails;
  map.WalkRoute(digit, suffix, [&](int32_t rail) {
    if (rail < 0 || rail >= map.RailCount || (map.Rails[rail].KindFlags & railMark)) return;
    map.Rails[rail].KindFlags |= railMark;
    rails.push_back(rail);
  });
  for (int32_t rail : rails) map.Rails[rail].KindFlags &= ~railMark;
  return rails;
}

// Clearing first leaves only passenger routes marked.
void MarkPassengerRoutes(TMap& map) {
  map.ClearMarks();
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < kCargoSuffix; ++s) map.MarkRoute(d, s);
}

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// For example, "12" takes (1 + 1) + (3 + 1) = 6 units.
int32_t TextWidthUnits(std::string_view text) {
  int32_t units = 0;
  for (unsigned char ch : text) {
    const TGlyph* g = FindGlyph(ch);
    if (g) units += g->Width + 1;  // characters without a glyph take no room
  }
  return units;
}

// Paints a white box behind the glyph, then its segments, and advances x (or y when vertical) by
// Width + 1. A character without a glyph draws nothing and leaves x and y unchanged.
void DrawRouteDigit(platform::TBitmap& b, int32_t& x, int32_t& y, unsigned char ch, bool vertical) {
  const TGlyph* g = FindGlyph(ch);
  if (!g) return;
  b.SetPen(kBlack, 1);
  if (!vertical) {
    b.FillRect(x - 1, y - 1, x + g->Width + 1, y + 6, kWhite);
    for (int j = 0; j < 8; ++j) {
      if (!(g->Mask & (1 << j))) continue;
      const int32_t* s = kSegments[j];
      b.Line(x + s[0], y + s[1], x + s[2], y + s[3]);
      // Sets the end pixel so that each segment's end point is drawn as well.
      b.SetPixel(x + s[2], y + s[3], kBlack);
    }
    x += g->Width + 1;
  } else {
    b.FillRect(x - 1, y - 1, x + 6, y + g->Width + 1, kWhite);
    for (int j = 0; j < 8; ++j) {
      if (!(g->Mask & (1 << j))) continue;
      const int32_t* s = kSegments[j];
      // A glyph point (sx, sy) lands at (x + 4 - sy, y + sx): the glyph is turned a quarter turn
      // and the text runs downward.
      b.Line(x - s[1] + 4, y + s[0], x - s[3] + 4, y + s[2]);
      b.SetPixel(x - s[3] + 4, y + s[2], kBlack);
    }
    y += g->Width + 1;
  }
}

void DrawRouteLabel(platform::TBitmap& b, int32_t x, int32_t y, std::string_view text, bool vertical) {
  for (unsigned char ch : text) DrawRouteDigit(b, x, y, ch, vertical);
}

// For route names, each rail of the route that carries a label gets the route's name appended.
// Otherwise every rail of the route and its label gain amount: trams per minute for headways, Cars
// * 6000 / interval for capacity, and 0 for other overlays.
void CollectRouteLabels(TMap& map, TScheme& scheme, int32_t d, int32_t s) {
  if (d < 0 || d >= RouteDigitCount || s < 0 || s >= RouteSuffixCount) return;
  const TRoute& route = map.Routes[d][s];
  // A headway of 0 minutes would divide by zero: a route runs at most one tram a minute.
  const double interval = std::max<int32_t>(1, route.Interval);
  double amount = 0;
  if (scheme.Overlay == overlayHeadways) amount = 1 / interval;
  else if (scheme.Overlay == overlayCapacity) amount = route.Cars * 100.0 * 60.0 / interval;
  const char c = RouteDigits[d];
  const std::string x = s == 0 ? std::string() : std::string(1, RouteSuffixes[s]);
  for (int32_t rail : RouteRails(map, d, s)) {
    const int32_t label = rail < static_cast<int32_t>(scheme.RailLabel.size()) ? scheme.RailLabel[rail] : -1;
    if (scheme.Overlay == overlayRouteNames) {
      if (label < 0) continue;
      std::string& text = scheme.Labels[label].Text;
      const std::string whole(1, c);
      // Trace: text "3" and route 3 with a suffix letter q gives "3'q". A further suffix letter r
      // then matches the "3'" three characters from the end and gives "3'q'r". Route 4 afterwards
      // matches neither case and gives "3'q'r,4".
      if (text == whole || EndsWith(text, "," + whole) ||
          (text.size() >= 3 && text[text.size() - 3] == c && text[text.size() - 2] == '\'')) {
        text += "'" + x;
      } else {
        if (!text.empty()) text += ",";
        text += c;
        text += x;
      }
      continue;
    }
    if (rail < static_cast<int32_t>(scheme.RailValue.size())) scheme.RailValue[rail] += amount;
    if (label >= 0) scheme.Labels[label].Value += amount;
  }
}

// Two routes every 4 and 6 minutes give Value 0.25 + 0.1667 = 0.4167 and h = 2.4, shown as "2,24"
// (minutes, seconds). A label with no value keeps its text.
void FormatIntervalLabels(TScheme& scheme) {
  for (TLabel& l : scheme.Labels) {
    if (!(l.Value > 0)) continue;
    const double h = 1 / l.Value;  // the combined headway in minutes
    const double whole = std::trunc(h);
    const int32_t seconds = platform::TruncToInt((h - whole) * 60);
    l.Text = std::to_string(platform::TruncToInt(whole)) + "," + (seconds < 10 ? "0" : "") +
             std::to_string(seconds);
  }
}

void FormatCapacityLabels(TScheme& scheme) {
  for (TLabel& l : scheme.Labels)
    if (l.Value > 0) l.Text = std::to_string(platform::TruncToInt(l.Value));
}

// Labels are placed greedily in table order. A label that overlaps any earlier one, hidden or not,
// gets W = 0, and DrawRouteMap skips such labels.
void PlaceLabels(TScheme& scheme) {
  auto& labels = scheme.Labels;
  for (size_t i = 0; i < labels.size(); ++i) {
    TLabel& l = labels[i];
    const int32_t units = TextWidthUnits(l.Text);
    l.W = l.Vertical ? 6 : units;
    l.H = l.Vertical ? units : 6;
    const int32_t v = l.Vertical ? 1 : 0;
    for (size_t k = 0; k < i; ++k) {
      const TLabel& e = labels[k];
      // The centre distances are compared with half the summed sizes plus a margin. The margin is
      // 6 across and 10 along for horizontal labels; vertical labels swap it to 10 and 6.
      if (std::abs(l.X - e.X) * 2 < e.W + l.W + 4 * v + 6 && std::abs(l.Y - e.Y) * 2 < e.H + l.H - 4 * v + 10) {
        l.W = 0;
        break;
      }
    }
  }
}

namespace {

// A relative program path is taken from the program folder.
std::string FromProgramFolder(std::string path, std::string_view programFolder) {
  // A path counts as absolute when it starts with a slash or has a drive colon as its second
  // character.
  const bool absolute = path[0] == '\\' || path[0] == '/' || (path.size() > 1 && path[1] == ':');
  return absolute ? path : std::string(programFolder) + "\\" + path;
}

}  // namespace

// The extension runs from the first dot of the file name: "maps\city.v2.map" becomes
// "maps\city.bmp", and a name without a dot gets ".bmp" appended.
std::string PicturePath(std::string_view mapFileName, std::string_view programFolder) {
  if (mapFileName.empty()) return {};
  const size_t slash = mapFileName.find_last_of("\\/");
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string path(mapFileName);
  const size_t dot = path.find('.', nameStart);
  if (dot == std::string::npos) path += ".bmp";
  else path = path.substr(0, dot + 1) + "bmp";
  return FromProgramFolder(std::move(path), programFolder);
}

bool SavePicture(const platform::TBitmap& bitmap, std::string_view mapFileName, std::string_view programFolder) {
  const std::string path = PicturePath(mapFileName, programFolder);
  if (path.empty()) return false;
  // A map whose own name ends in ".bmp" (or names the picture's file in another case, which the
  // path lookup finds as Windows would) would be replaced by its picture.
  const std::string picture = platform::LinuxPath(path);
  const std::string map = platform::LinuxPath(FromProgramFolder(std::string(mapFileName), programFolder));
  std::error_code error;
  // If equivalent fails, for instance because the picture does not exist yet, it yields false and
  // the save goes ahead.
  const bool overMap = picture == map || std::filesystem::equivalent(picture, map, error);
  // Through a temporary file: a write that fails half-way keeps the picture saved before.
  if (!overMap && platform::ReplaceFile(path, platform::EncodeBmp(bitmap))) return true;
  platform::PostReport(platform::TReportKind::Error, platform::FromUtf8("Трамвай"),
                       platform::FromUtf8("Не удалось записать схему линий в файл " + picture));
  return false;
}

}  // namespace route_scheme

bool TMap::DrawRouteMap(platform::TBitmap& b, int32_t overlay, int32_t routeDigit, int32_t routeSuffix) {
  using namespace route_scheme;
  // Returns without saving, so no picture file is written.
  if (IsNew() || !Connected) {
    // Nothing to draw: the picture must not keep the previous map's scheme.
    b.Fill(GroundColour);
    return false;
  }
  // 1-2. The frame of all passenger routes.
  MarkPassengerRoutes(*this);
  // The start values are crossed by any marked rail, so the frame covers every rail of a passenger
  // route.
  int32_t minX = 29999, maxX = 0, minY = 29999, maxY = 0;
  for (int32_t i = 0; i < RailCount; ++i) {
    const TRail& r = Rails[i];
    if (!(r.KindFlags & railMark)) continue;
    minX = std::min({minX, r.X1, r.X2});
    maxX = std::max({maxX, r.X1, r.X2});
    minY = std::min({minY, r.Y1, r.Y2});
    maxY = std::max({maxY, r.Y1, r.Y2});
  }
  double scale = 0.02, offsetX = 0, offsetY = 0;
  // With x from 1000 to 7000 and y from 2000 to 5000, scale = min(0.1, 0.2) = 0.1, offsetX = 1000
  // and offsetY = 500: x maps to 0..600 and y to 150..450. Without marked rails, or when they lie
  // on one line, scale 0.02 and zero offsets remain.
  if (minX < maxX && minY < maxY) {
    scale = std::min(600.0 / (static_cast<double>(maxX) - minX), 600.0 / (static_cast<double>(maxY) - minY));
    offsetX = platform::RoundToInt((static_cast<double>(minX) + maxX) / 2 - 300 / scale);
    offsetY = platform::RoundToInt((static_cast<double>(minY) + maxY) / 2 - 300 / scale);
  }
  auto px = [&](double x) { return platform::RoundToInt((x - offsetX) * scale); };
  auto py = [&](double y) { return platform::RoundToInt((y - offsetY) * scale); };
  auto drawRail = [&](const TRail& r) { b.Line(px(r.X1), py(r.Y1), px(r.X2), py(r.Y2)); };

  // 3-5. Ground, big stops, the other rails.
  b.FillRect(0, 0, 601, 601, GroundColour);
  b.SetPen(kWhite, 1);
  b.SetBrush(kWhite);
  const int32_t stopRadius = platform::RoundToInt(400 * scale);
  for (int32_t i = 0; i < RailCount; ++i) {
    const TRail& r = Rails[i];
    const int32_t stopClass = r.Flags >> 6;
    // Only stop classes 2 and 3 on marked track get a white circle with a scaled radius of 400
    // units.
    if (r.Kind() != kindTrack || !(r.KindFlags & railMark) || (stopClass != 2 && stopClass != 3)) continue;
    const int32_t cx = px((static_cast<double>(r.X1) + r.X2) / 2), cy = py((static_cast<double>(r.Y1) + r.Y2) / 2);
    b.Ellipse(cx - stopRadius, cy - stopRadius, cx + stopRadius, cy + stopRadius);
  }
  b.SetPen(kOtherRails, 1);
  for (int32_t i = 0; i < RailCount; ++i)
    if (!IsMarkedTrack(Rails[i])) drawRail(Rails[i]);

  // 6-7. The labels' places.
  const int32_t width = (overlay == overlayHeadways || overlay == overlayCapacity || overlay == overlayQuality) ? 5 : 1;
  TScheme scheme;
  scheme.Overlay = overlay;
  scheme.RailValue.assign(RailCount, 0.0);
  scheme.RailLabel.assign(RailCount, -1);
  for (int32_t i = 0; i < RailCount; ++i) {
    const TRail& r = Rails[i];
    if (!IsMarkedTrack(r)) continue;
    const int32_t stopClass = r.Flags >> 6;
    // Labels go on raised track rails and on track rails with stop class 2 or 3 that have neither
    // KindFlags bit 0x20 nor 0x40.
    const bool bigStop = r.Kind() == kindTrack && (stopClass == 2 || stopClass == 3) && !(r.KindFlags & (0x20 | 0x40));
    if (r.Kind() != kindRaisedTrack && !bigStop) continue;
    TLabel label;
    label.X = px((static_cast<double>(r.X1) + r.X2) / 2);
    label.Y = py((static_cast<double>(r.Y1) + r.Y2) / 2);
    // A rail running more across than up gets its label turned vertical.
    label.Vertical = std::abs(r.Y1 - r.Y2) < std::abs(r.X1 - r.X2);
    scheme.RailLabel[i] = static_cast<int32_t>(scheme.Labels.size());
    scheme.Labels.push_back(label);
  }

  // 8. The routes' shares, in the route table's order.
  if (overlay >= overlayRouteNames && overlay <= overlayQuality) {
    // RouteRails needs cleared marks to act as a visited set. MarkPassengerRoutes afterwards
    // restores the set of rails that step 9 draws.
    ClearMarks();
    for (int32_t d = 0; d < RouteDigitCount; ++d)
      for (int32_t s : {0, 11, 12}) CollectRouteLabels(*this, scheme, d, s);
    for (int32_t d = 0; d < RouteDigitCount; ++d)
      for (int32_t s = 1; s <= 10; ++s) CollectRouteLabels(*this, scheme, d, s);
    MarkPassengerRoutes(*this);
  } else if (overlay == overlayOneRoute) {
    // Every track rail is marked, so step 9 draws the whole network in black beneath the chosen
    // route.
    for (int32_t i = 0; i < RailCount; ++i)
      if (IsTrack(Rails[i])) Rails[i].KindFlags |= railMark;
  }

  // 9. The network.
  b.SetPen(kBlack, width);
  for (int32_t i = 0; i < RailCount; ++i) {
    const TRail& r = Rails[i];
    if (!IsMarkedTrack(r)) continue;
    uint32_t colour = kBlack;
    if (overlay == overlayQuality) {
      colour = static_cast<uint32_t>(PackRGB(255 - r.Param, r.Param, 0));
    } else if (overlay == overlayHeadways || overlay == overlayCapacity) {
      // Headways saturate at 255/512 trams per minute. One route every 4 minutes gives v = 128 and
      // colour 0x00FF00 - 32640 = 0x007F80. For capacity, saturation is at a value of 6375.
      const double v = std::min(255.0, scheme.RailValue[i] * (overlay == overlayHeadways ? 512 : 0.04));
      colour = static_cast<uint32_t>(0x00FF00 - platform::RoundToInt(v) * 255);
    }
    b.SetPenColour(colour);
    drawRail(r);
  }

  // 10. The chosen route on top.
  if (overlay == overlayOneRoute) {
    ClearMarks();
    // An out-of-range route marks nothing, so no route is drawn on top.
    if (routeDigit >= 0 && routeDigit < RouteDigitCount && routeSuffix >= 0 && routeSuffix < RouteSuffixCount)
      MarkRoute(routeDigit, routeSuffix);
    b.SetPen(kChosenRoute, 5);
    for (int32_t i = 0; i < RailCount; ++i)
      if (Rails[i].KindFlags & railMark) drawRail(Rails[i]);
  }

  // 11-12. The labels.
  ClearMarks();
  if (overlay == overlayHeadways) FormatIntervalLabels(scheme);
  if (overlay == overlayCapacity) FormatCapacityLabels(scheme);
  if (overlay >= overlayRouteNames && overlay <= overlayCapacity) {
    PlaceLabels(scheme);
    for (const TLabel& l : scheme.Labels)
      if (l.W > 0) DrawRouteLabel(b, l.X - l.W / 2, l.Y - l.H / 2, l.Text, l.Vertical);
  }

  // 13. The picture beside the map file.
  return SavePicture(b, FileName, ProgramFolder);
}
