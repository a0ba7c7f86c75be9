// The map drawn in 2-D into its view bitmap: the top view (one pixel a metre around the scroll
// position, every rail by its kind) and the whole-map drawing of the minimaps, and the picking of a
// rail under a view pixel.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/numeric.h"
#include "platform/text1251.h"
#include "world/dists.h"
#include "world/map.h"
#include "world/tram_views.h"

using platform::RoundToInt;
using platform::TPenStyle;

namespace {

constexpr uint32_t kGround = 0x001A33;  // dark brown
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;
constexpr uint32_t kRedColour = 0x0000FF, kGreenColour = 0x00FF00;

// A number with a fixed count of decimals and a '.' separator, whatever the locale.
std::string Fixed(double v, int decimals) {
  // Converts with std::to_chars, which never consults the locale; a value whose fixed form does
  // not fit the 64-byte buffer (1e80 with 2 decimals needs 84 characters) gives
  // errc::value_too_large and is shown as "-".
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("-");
}

// which must be 0..3; the four labels are converted once, on the first call, and every later call
// returns a reference to the same stored string.
const std::string& Label(int which) {
  static const std::string labels[4] = {platform::FromUtf8("Лин: "), platform::FromUtf8("Выд: "),
                                        platform::FromUtf8("Длн: "), platform::FromUtf8("Рад: ")};
  return labels[which];
}

uint32_t Colour(int32_t r, int32_t g, int32_t b) { return static_cast<uint32_t>(PackRGB(r, g, b)); }

// The colour of a scenery line of kind 5 by its sub-type; sub-types the table does not know take its
// first colour.
uint32_t SceneryColour(uint8_t param) {
  switch (param) {
    case 1: return 0x00FF00;
    case 2: return 0x007700;
    default: return 0x00FF77;
  }
}

// The unit direction of a segment in pixels, (0, 0) for a segment of no length.
void UnitDirection(int64_t x1, int64_t y1, int64_t x2, int64_t y2, double& ux, double& uy) {
  // Example: from (0, 0) to (30, 40) the length is 50, so ux = 0.6 and uy = 0.8.
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  const double len = std::sqrt(dx * dx + dy * dy);
  ux = len > 0 ? dx / len : 0;
  uy = len > 0 ? dy / len : 0;
}

// The view's shift, held where every shift below is defined (nothing in the program sets one but 0).
int ZoomBits(uint8_t zoom) { return std::min<int>(zoom, 16); }

// Pixel coordinates far outside the view (the far end of a long rail) held where the pens take them.
int32_t Clip32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

}  // namespace

void TMap::SetViewSize(int32_t width, int32_t height) {
  // Both sizes are at least 1, so the bitmap is never empty and Scale stays above zero.
  ViewWidth = std::max<int32_t>(1, width);
  ViewHeight = std::max<int32_t>(1, height);
  ViewBitmap.SetSize(ViewWidth, ViewHeight);
  // Scale fits 30000 map units into the shorter side: a 600 x 450 view gives 0.015, so coordinate
  // 30000 lands on pixel 450.
  Scale = std::min(ViewWidth, ViewHeight) / 30000.0;
}

void TMap::DrawRail(int32_t index) {
  const TRail& r = Rails[index];
  // The multiplier is 1 << shift, up to 65536; working in int64 keeps a map difference times that
  // multiplier from overflowing.
  const int64_t zoom = int64_t{1} << ZoomBits(Zoom);
  const int64_t x1 = (int64_t{r.X1} - ViewX) * zoom, y1 = (int64_t{r.Y1} - ViewY) * zoom;
  const int64_t x2 = (int64_t{r.X2} - ViewX) * zoom, y2 = (int64_t{r.Y2} - ViewY) * zoom;
  // A rail is skipped only when both ends lie beyond the same edge; one that crosses the view with
  // its ends past different edges is still drawn.
  if ((x1 < 0 && x2 < 0) || (x1 > ViewWidth && x2 > ViewWidth) || (y1 < 0 && y2 < 0) ||
      (y1 > ViewHeight && y2 > ViewHeight))
    return;
  platform::TBitmap& b = ViewBitmap;
  const uint8_t kind = r.Kind();
  const bool marked = (r.KindFlags & railMark) != 0;
  const bool flagged = (r.KindFlags & railAdvance) != 0;
  const bool zeroLength = x1 == x2 && y1 == y2;
  auto line = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    b.Line(Clip32(ax), Clip32(ay), Clip32(bx), Clip32(by));
  };
  double ux, uy;
  UnitDirection(x1, y1, x2, y2, ux, uy);
  const int64_t mx = (x1 + x2) / 2, my = (y1 + y2) / 2;  // truncated toward zero

  auto chevron = [&] {
    if (zeroLength) return;
    // An arrowhead at the midpoint that points from end 1 to end 2, with arms 6 pixels back and 3
    // to each side; for ux = 1, uy = 0 it runs (mx-6, my+3), (mx, my), (mx-6, my-3).
    b.MoveTo(Clip32(mx + RoundToInt(-6 * ux - 3 * uy)), Clip32(my + RoundToInt(-6 * uy + 3 * ux)));
    b.LineTo(Clip32(mx), Clip32(my));
    b.LineTo(Clip32(mx + RoundToInt(-6 * ux + 3 * uy)), Clip32(my + RoundToInt(-6 * uy - 3 * ux)));
  };
  auto sideLines = [&](uint32_t colour) {
    if (zeroLength) return;  // no direction to stand beside
    b.SetPenColour(colour);
    int64_t ox, oy;
    // The offset is 2*zoom on the minor axis, and the major-axis part is chosen so that (ox, oy)
    // is perpendicular to the rail. The divisor is nonzero, because a zero-length rail has already
    // returned. For a horizontal rail at zoom 1, ox = 0 and oy = 2, so the lines run 2 pixels
    // above and below it.
    if (std::llabs(y2 - y1) < std::llabs(x2 - x1)) {
      oy = 2 * zoom;
      ox = ((y2 - y1) * 2 * zoom) / (x1 - x2);
    } else {
      ox = 2 * zoom;
      oy = ((x2 - x1) * 2 * zoom) / (y1 - y2);
    }
    line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
    line(x1 - ox, y1 - oy, x2 - ox, y2 - oy);
  };
  auto trackLine = [&] {
    // The red component shows the advance flag, and green and blue both come from Param; a marked
    // track is drawn 4 pixels wide.
    const int32_t red = flagged ? 0xFF : 0x55;
    b.SetPen(Colour(red, r.Param, r.Param), marked ? 4 : 1);
    line(x1, y1, x2, y2);
    chevron();
  };
  auto smallCircle = [&](int64_t cx, int64_t cy) {
    b.SetBrushClear();
    // The pen width is saved and restored, so the 1-pixel ring leaves the caller's width
    // unchanged.
    const int32_t w = b.PenWidth();
    b.SetPenWidth(1);
    b.Ellipse(Clip32(cx - 2), Clip32(cy - 2), Clip32(cx + 3), Clip32(cy + 3));
    b.SetPenWidth(w);
  };
  // Kinds 5..10 and 12..15: a marked rail first gets a wide solid line in its colour (and a light
  // its phase bars), then the patterned line in black (kind 9 keeps its colour).
  auto patterned = [&](uint32_t colour, TPenStyle style, bool keepColour = false) {
    if (marked) {
      b.SetPen(colour, 3);
      line(x1, y1, x2, y2);
      if (kind == kindTrafficLight) {
        // When LightPhase has no entry for this rail, its stored Load is used as the phase.
        const int32_t phase = index < static_cast<int32_t>(LightPhase.size()) ? LightPhase[index] : r.Load;
        b.SetPenColour(kRedColour);
        // The red bar extends Param pixels left of x1 and the green bar Flags pixels right of it.
        // The tick sits at x1 + phase - Param, so Param 30 with phase 40 puts it 10 pixels into
        // the green part.
        line(x1 - r.Param, y1 + 5, x1, y1 + 5);
        b.SetPenColour(kGreenColour);
        line(x1, y1 + 5, x1 + r.Flags, y1 + 5);
        b.SetPenColour(0xFFDDDD);
        const int64_t tx = x1 + phase - r.Param;
        line(tx, y1 + 6, tx, y1 + 10);
      }
    }
    b.SetPen(keepColour || !marked ? colour : kBlack, 1, style);
    line(x1, y1, x2, y2);
    // Restores the solid style so that the next rail does not inherit the dashes.
    b.SetPenStyle(TPenStyle::Solid);
  };

  switch (kind) {
    case 0: case 1: case 2: case 3: {
      // The widths are: kind 0 is 1, kind 1 is 2, kind 2 with the advance flag is 4, and any other
      // kind 2 or kind 3 is 3. Marking adds 4, so a marked kind 1 is 6 wide.
      int32_t width = kind == 0 ? 1 : kind == 1 ? 2 : (kind == 2 && flagged) ? 4 : 3;
      if (marked) width += 4;
      b.SetPen(Colour(r.Param, r.Flags, r.Load), width);
      line(x1, y1, x2, y2);
      if (kind == kindCappedLine) {
        // A capped line gets a thin black line along its centre.
        b.SetPen(kBlack, marked ? 2 : 1);
        line(x1, y1, x2, y2);
      }
      break;
    }
    case kindTrack: {
      trackLine();
      // The category is the top two bits of Flags. Only categories 2 and 3 get a marker, centred
      // 10 pixels back from end 2.
      const int32_t category = r.Flags >> 6;
      if (zeroLength || (category != 2 && category != 3)) break;
      b.SetPenColour(0x008888);
      b.SetBrush(kBlack);
      const int64_t cx = x2 - RoundToInt(10 * ux), cy = y2 - RoundToInt(10 * uy);
      auto circle = [&](int32_t radius) {
        b.Ellipse(Clip32(cx - radius), Clip32(cy - radius), Clip32(cx + radius), Clip32(cy + radius));
      };
      if (category == 2) {
        circle(5);
      } else {
        // Category 3 draws the small circle after the large one, so both rings show.
        circle(9);
        circle(3);
      }
      break;
    }
    case kindSceneryLine: patterned(SceneryColour(r.Param), TPenStyle::Dot); break;
    case 6: patterned(0x888888, TPenStyle::Dash); break;
    case 7: patterned(kWhite, TPenStyle::Dash); break;
    case 8: patterned(0x008800, TPenStyle::Dash); break;
    case 9:
      b.SetBrush(0x00FF00);
      // With keepColour set, the dashes keep their colour even on a marked rail.
      patterned(0x008800, TPenStyle::Dash, true);
      break;
    case 10: patterned(0x00FFFF, TPenStyle::Dash); break;
    case kindRaisedTrack:
      // The width is set before sideLines, which changes only the pen colour. The side lines are
      // drawn first so that the track lies on top of them.
      b.SetPenWidth(marked ? 4 : 1);
      sideLines(0x404040);
      trackLine();
      break;
    case kindRaisedSection:
      if (zeroLength) break;
      b.SetPenWidth(marked ? 4 : 1);
      sideLines(0x333333);
      break;
    case kindTrafficLight:
    case kindLinkedRail: {
      const uint32_t colour = kind == kindTrafficLight ? 0x0000FF : 0x0088FF;
      b.SetPen(colour, 1);
      smallCircle(x1, y1);
      patterned(colour, TPenStyle::Dash);
      break;
    }
    case kindObject: {
      b.SetPen(0xFF8888, 1);
      // The ring sits 5 pixels to one side of the rail's midpoint, perpendicular to the rail.
      smallCircle(mx - RoundToInt(5 * uy), my + RoundToInt(5 * ux));
      patterned(0xFF8888, TPenStyle::Dash);
      // An object whose model was dropped (ObjectModel -1) gets no label. A number beyond the name
      // table shows without a name.
      if (marked && r.ObjectModel >= 0) {
        std::string text = std::to_string(r.ObjectModel) + " ";
        if (r.ObjectModel < static_cast<int32_t>(TypeNames.size())) text += TypeNames[r.ObjectModel];
        b.SetFontColour(kWhite);
        b.TextOut(Clip32(mx), Clip32(my), text);
      }
      break;
    }
    default: break;
  }
}

void TMap::DrawAll() {
  platform::TBitmap& b = ViewBitmap;
  // The fill goes one pixel past the view size on each axis.
  b.FillRect(0, 0, ViewWidth + 1, ViewHeight + 1, kGround);
  b.SetPen(kBlack, 1, TPenStyle::Solid);
  // Kinds 0..2 and tracks are drawn first, and kind 3 and kinds from 5 up are drawn in a second
  // pass over them.
  for (int32_t i = 0; i < RailCount; ++i) {
    const uint8_t kind = Rails[i].Kind();
    if (kind <= 2 || kind == kindTrack) DrawRail(i);
  }
  for (int32_t i = 0; i < RailCount; ++i) {
    const uint8_t kind = Rails[i].Kind();
    if (kind == 3 || kind >= 5) DrawRail(i);
  }

  b.SetPen(kWhite, 1, TPenStyle::Solid);
  b.SetFontColour(kWhite);
  b.SetBrushClear();
  b.TextOut(5, 5, Label(0) + std::to_string(RailCount));

  int32_t marked = 0;
  double length = 0;
  std::string radius;
  bool lastHadSuccessor = false;
  for (int32_t i = 0; i < RailCount; ++i) {
    const TRail& r = Rails[i];
    if (r.KindFlags & railMark) {
      ++marked;
      // The length is in map units, taken from the endpoint coordinates in double.
      const double dx = static_cast<double>(r.X2) - r.X1, dy = static_cast<double>(r.Y2) - r.Y1;
      length += std::sqrt(dx * dx + dy * dy);
    }
    // The curve radii of the rails that end at the view's corner, read from their connection
    // records as the network build left them.
    if (r.X2 != ViewX || r.Y2 != ViewY) continue;
    const TRailInfo* info = RailInfo[i];
    if (!info) continue;
    // Each rail that ends at the corner overwrites this flag. The radius line is therefore shown
    // only when the last such rail in index order has a successor, even if earlier rails added
    // text.
    lastHadSuccessor = info->Next0 >= 0;
    if (!lastHadSuccessor) continue;
    // The radius is Fillet divided by the curve value: Fillet 10 and curve 0.5 give "20.0". A zero
    // curve shows "-".
    auto piece = [&](double curve) { return curve == 0 ? std::string("-") : Fixed(info->Fillet / curve, 1); };
    radius += piece(info->Curve0);
    // A second radius is added only when the two successors differ.
    if (info->Next1 != info->Next0) radius += " - " + piece(info->Curve1);
    radius += "; ";
  }
  if (marked > 0) {
    b.TextOut(5, 15, Label(1) + std::to_string(marked));
    b.TextOut(5, 25, Label(2) + Fixed(length, 2));
  }
  if (lastHadSuccessor) b.TextOut(5, 35, Label(3) + radius);
}

void TMap::DrawRailSimple(int32_t index) {
  const TRail& r = Rails[index];
  uint32_t colour;
  switch (r.Kind()) {
    case 0: case 1: case 2: case 3: case 10:
      // The component values are halved for the whole-map view. Kinds not listed in this switch
      // are not drawn at all.
      colour = Colour(r.Param >> 1, r.Flags >> 1, r.Load >> 1);
      break;
    case kindTrack:
    case kindRaisedTrack:
      colour = (r.KindFlags & railMark) ? 0x0000FF : kWhite;
      break;
    case kindSceneryLine: colour = 0x00AA00; break;
    case 6: case 7: case 8: case 9: colour = 0x00FF00; break;
    case kindRaisedSection: colour = 0x888888; break;
    default: return;
  }
  ViewBitmap.SetPenColour(colour);
  ViewBitmap.Line(RoundToInt(r.X1 * Scale), RoundToInt(r.Y1 * Scale), RoundToInt(r.X2 * Scale),
                  RoundToInt(r.Y2 * Scale));
}

void TMap::DrawView() {
  platform::TBitmap& b = ViewBitmap;
  b.Fill(kBlack);
  b.SetPen(kBlack, 1, TPenStyle::Solid);
  auto isTrack = [](const TRail& r) { return r.Kind() == kindTrack || r.Kind() == kindRaisedTrack; };
  // Three passes: every rail other than a track, then unmarked tracks, then marked tracks, so
  // marked tracks end up on top.
  for (int32_t i = 0; i < RailCount; ++i)
    if (!isTrack(Rails[i])) DrawRailSimple(i);
  for (int32_t i = 0; i < RailCount; ++i)
    if (isTrack(Rails[i]) && !(Rails[i].KindFlags & railMark)) DrawRailSimple(i);
  for (int32_t i = 0; i < RailCount; ++i)
    if (isTrack(Rails[i]) && (Rails[i].KindFlags & railMark)) DrawRailSimple(i);
  b.SetBrushClear();
  b.SetPen(0x00FF00, 1);
  // Outlines the area of the top view, whose width in map units is the view width shifted right by
  // the zoom bits.
  b.Rectangle(RoundToInt(ViewX * Scale), RoundToInt(ViewY * Scale),
              RoundToInt((static_cast<double>(ViewX) + (ViewWidth >> ZoomBits(Zoom))) * Scale),
              RoundToInt((static_cast<double>(ViewY) + (ViewHeight >> ZoomBits(Zoom))) * Scale));
}

void TMap::MarkRailAt(int32_t x, int32_t y) {
  // The view pixel is turned into map coordinates at one unit per pixel from the scroll position.
  const double px = static_cast<double>(x) + ViewX, py = static_cast<double>(y) + ViewY;
  // The threshold is 25 at shift 0 and 0 from shift 5 on, where the strict comparison below can
  // pick nothing.
  const double nearEnough = 25 >> ZoomBits(Zoom);
  int32_t best = -1;
  double bestDistance = nearEnough;
  for (int32_t i = 0; i < RailCount; ++i) {
    const TRail& r = Rails[i];
    const bool isMarked = (r.KindFlags & railMark) != 0;
    // Mode 2 looks only at unmarked rails and mode 3 only at marked ones, so every pick in a run
    // can change its rail.
    if ((MarkMode == 2 && isMarked) || (MarkMode == 3 && !isMarked)) continue;
    const double d = Dist2PS(px, py, r.X1, r.Y1, r.X2, r.Y2);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  if (best < 0) return;
  // Mode 0 takes its direction from the first rail picked: a marked rail starts unmarking (3) and
  // an unmarked one starts marking (2). The mode stays set until something resets it, such as
  // LoadFromFile setting it to 0.
  if (MarkMode == 0) MarkMode = (Rails[best].KindFlags & railMark) ? 3 : 2;
  if (MarkMode == 2) Rails[best].KindFlags |= railMark;
  else if (MarkMode == 3) Rails[best].KindFlags &= ~railMark;
}
