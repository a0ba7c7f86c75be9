/*
 * Draws on a Cairo RGB24 image surface in two ways: fills, one-pixel lines and single pixels are
 * written straight into the surface's words, while wider slanting or patterned lines, ellipses and
 * text go through Cairo. The two pending flags keep the two ways in step. Each direct touch first
 * flushes what Cairo drew, and each Cairo drawing first marks directly written pixels dirty, so
 * neither works on stale pixels. Every drawing clips itself to the bitmap.
 */
#include "platform/bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/text1251.h"

namespace platform {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";  // has Cyrillic
constexpr double kFontSize = 11.0;                   // pixels to the em: labels stand 10 px apart
constexpr int32_t kDotOn = 3, kDotPeriod = 6;
constexpr int32_t kDashOn = 18, kDashPeriod = 24;

// Window-system colour 0x00BBGGRR -> the surface's word 0x00RRGGBB, and back.
inline uint32_t ToSurface(uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// The same byte swap as ToSurface, which undoes itself: red 0x000000FF becomes 0x00FF0000 and
// back.
inline uint32_t FromSurface(uint32_t w) { return ((w & 0xFF) << 16) | (w & 0xFF00) | ((w >> 16) & 0xFF); }

}  // namespace

TBitmap::TBitmap() { Create(1, 1); }
TBitmap::TBitmap(int32_t width, int32_t height) { Create(width, height); }
TBitmap::~TBitmap() { Destroy(); }

void TBitmap::Create(int32_t width, int32_t height) {
  width_ = std::clamp<int32_t>(width, 1, kMaxSide);
  height_ = std::clamp<int32_t>(height, 1, kMaxSide);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  // Cairo returns an error surface rather than null when it fails, hence the status check; if even
  // a 1 x 1 surface fails there is nothing to draw on, so the program stops.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    // No memory for that size: a bitmap of one pixel, which every drawing clips to.
    cairo_surface_destroy(surface_);
    width_ = height_ = 1;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) std::abort();
  }
  cr_ = cairo_create(surface_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, kFontSize);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  data_ = cairo_image_surface_get_data(surface_);
  stride_ = cairo_image_surface_get_stride(surface_);
  // Fill(0) blackens the new surface and sets directPending_, so the first Cairo drawing marks the
  // pixels dirty.
  cairoPending_ = directPending_ = false;
  Fill(0);
}

void TBitmap::Destroy() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  data_ = nullptr;
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  width = std::clamp<int32_t>(width, 1, kMaxSide);
  height = std::clamp<int32_t>(height, 1, kMaxSide);
  // At the same size the surface is kept and only cleared to black, as a rebuilt one would be.
  if (width == width_ && height == height_) {
    Fill(0);
    return;
  }
  Destroy();
  Create(width, height);
}

void TBitmap::SetPen(uint32_t colour, int32_t width, TPenStyle style) {
  penColour_ = colour;
  SetPenWidth(width);
  penStyle_ = style;
}

void TBitmap::SetPenWidth(int32_t width) { penWidth_ = std::clamp<int32_t>(width, 1, 8); }

void TBitmap::BeginDirect() const {
  // Cairo may hold drawing not yet in the pixels, so any direct read or write flushes first; the
  // mutable flag lets const readers such as Pixel and Data do this.
  if (cairoPending_) {
    cairo_surface_flush(surface_);
    cairoPending_ = false;
  }
}

void TBitmap::BeginCairo() {
  if (directPending_) {
    // Cairo must be told of pixels changed behind its back before it draws again.
    cairo_surface_mark_dirty(surface_);
    directPending_ = false;
  }
  cairoPending_ = true;
}

void TBitmap::SetSource(uint32_t colour) {
  cairo_set_source_rgb(cr_, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

const unsigned char* TBitmap::Data() const {
  BeginDirect();
  return data_;
}

void TBitmap::Fill(uint32_t colour) { FillRect(0, 0, width_, height_, colour); }

void TBitmap::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_);
  y2 = std::min(y2, height_);
  // Corners are ordered and clipped first, so an empty or wholly outside box returns before
  // touching the surface.
  if (x1 >= x2 || y1 >= y2) return;
  BeginDirect();
  const uint32_t word = ToSurface(colour);
  for (int32_t y = y1; y < y2; ++y) std::fill(Row(y) + x1, Row(y) + x2, word);
  directPending_ = true;
}

void TBitmap::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  BeginDirect();
  Row(y)[x] = ToSurface(colour);
  directPending_ = true;
}

uint32_t TBitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  BeginDirect();
  return FromSurface(Row(y)[x] & 0xFFFFFF);
}

void TBitmap::LineTo(int32_t x, int32_t y) {
  const int32_t x1 = curX_, y1 = curY_;
  curX_ = x;
  curY_ = y;
  // One-pixel pens of every style go to ThinLine, which clips and patterns them itself.
  if (penWidth_ == 1) {
    ThinLine(x1, y1, x, y);
    return;
  }
  // Wholly outside, pen and all: nothing to stroke.
  if (std::max(x1, x) + penWidth_ < 0 || std::max(y1, y) + penWidth_ < 0 || std::min(x1, x) - penWidth_ > width_ ||
      std::min(y1, y) - penWidth_ > height_)
    return;
  if (x1 == x && y1 == y) {
    // A square with before pixels left of and above the point: width 4 at x = 10 fills 9..12,
    // width 3 fills 9..11.
    const int32_t before = (penWidth_ - 1) / 2;
    FillRect(x - before, y - before, x - before + penWidth_, y - before + penWidth_, penColour_);
    return;
  }
  if (penStyle_ == TPenStyle::Solid && (x1 == x || y1 == y)) {
    // Across or down the bitmap: the stroke is a rectangle, filled directly. It covers what the
    // stroke below covers: the rows (or columns) from the line's own minus half the width, as many
    // as the width, and along the line every pixel from the lower end up to the higher one.
    const int32_t top = (x1 == x ? x : y) - penWidth_ / 2;
    // Width 3 on row 10 fills rows 9..11, as a Cairo stroke at 10.5 would; width 4 fills rows
    // 8..11, as a stroke at 10.0 would.
    if (y1 == y) FillRect(std::min(x1, x), top, std::max(x1, x), top + penWidth_, penColour_);
    else FillRect(top, std::min(y1, y), top + penWidth_, std::max(y1, y), penColour_);
    return;
  }
  BeginCairo();
  const double o = (penWidth_ & 1) ? 0.5 : 0.0;  // odd widths centre on the pixel row
  SetSource(penColour_);
  cairo_set_line_width(cr_, penWidth_);
  if (penStyle_ == TPenStyle::Solid) {
    cairo_set_dash(cr_, nullptr, 0, 0);
  } else {
    // Lengths are in pixels, and offset 0 starts the pattern at the line's first point.
    const double dot[2] = {kDotOn, kDotPeriod - kDotOn};
    const double dash[2] = {kDashOn, kDashPeriod - kDashOn};
    cairo_set_dash(cr_, penStyle_ == TPenStyle::Dot ? dot : dash, 2, 0);
  }
  cairo_move_to(cr_, x1 + o, y1 + o);
  cairo_line_to(cr_, x + o, y + o);
  cairo_stroke(cr_);
}

// A one-pixel line: the pixels nearest to the exact line, one per step along the longer axis, from
// the first point up to the last one left out (a line of no length sets its one pixel). Only the
// steps that fall inside the bitmap are walked, so a long line far out costs nothing.
void TBitmap::ThinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The differences are taken in 64 bits because two far-apart int32 coordinates overflow 32.
  int64_t adx = std::abs(static_cast<int64_t>(x2) - x1), ady = std::abs(static_cast<int64_t>(y2) - y1);
  const int32_t sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const uint32_t word = ToSurface(penColour_);
  BeginDirect();
  directPending_ = true;
  if (adx == 0 && ady == 0) {
    if (x1 >= 0 && y1 >= 0 && x1 < width_ && y1 < height_) Row(y1)[x1] = word;
    return;
  }
  const bool xMajor = adx >= ady;
  const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const int32_t m0 = xMajor ? x1 : y1, n0 = xMajor ? y1 : x1;
  const int32_t sm = xMajor ? sx : sy, sn = xMajor ? sy : sx;
  const int32_t limM = xMajor ? width_ : height_, limN = xMajor ? height_ : width_;
  // Step k lies at major m0 + sm*k and minor n0 + sn*floor((2k*minor + major) / (2*major)).
  int64_t k0 = 0, k1 = major;
  // Steps are clipped so the major coordinate stays within 0..limM-1: going right from m0 = -10 on
  // a 100-wide bitmap, k0 becomes 10; going left from m0 = 120, k0 becomes 21.
  if (sm > 0) {
    k0 = std::max<int64_t>(k0, -static_cast<int64_t>(m0));
    k1 = std::min<int64_t>(k1, static_cast<int64_t>(limM) - m0);
  } else {
    k0 = std::max<int64_t>(k0, static_cast<int64_t>(m0) - (limM - 1));
    k1 = std::min<int64_t>(k1, static_cast<int64_t>(m0) + 1);
  }
  if (k0 >= k1) return;
  const int64_t twoMajor = 2 * major, twoMinor = 2 * minor;
  // The minor coordinate at k0 comes straight from the formula, and its remainder r is carried on
  // from there. For (0, 0) to (4, 2), r starts at 4 and n steps after k = 0 and 2, giving (0, 0),
  // (1, 1), (2, 1), (3, 2).
  const int64_t num = 2 * k0 * minor + major;
  int64_t n = n0 + sn * (num / twoMajor);
  int64_t r = num % twoMajor;
  int64_t m = m0 + static_cast<int64_t>(sm) * k0;
  const TPenStyle style = penStyle_;
  for (int64_t k = k0; k < k1; ++k) {
    bool on = true;
    // The pattern counts from step 0, not from k0, so a line clipped at its start keeps its phase.
    if (style == TPenStyle::Dot) on = k % kDotPeriod < kDotOn;
    else if (style == TPenStyle::Dash) on = k % kDashPeriod < kDashOn;
    if (on && n >= 0 && n < limN) {
      if (xMajor) Row(static_cast<int32_t>(n))[m] = word;
      else Row(static_cast<int32_t>(m))[n] = word;
    }
    m += sm;
    r += twoMinor;
    if (r >= twoMajor) {
      r -= twoMajor;
      n += sn;
    }
  }
}

void TBitmap::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!brushClear_) FillRect(x1, y1, x2, y2, brushColour_);
  // The pen is held to half of each side, rounded up: a 5 x 5 box with pen 8 gets edges 3 wide,
  // which together cover it.
  const int32_t w = std::min({penWidth_, (x2 - x1 + 1) / 2, (y2 - y1 + 1) / 2});
  if (w < 1) return;
  FillRect(x1, y1, x2, y1 + w, penColour_);
  FillRect(x1, y2 - w, x2, y2, penColour_);
  FillRect(x1, y1, x1 + w, y2, penColour_);
  FillRect(x2 - w, y1, x2, y2, penColour_);
}

void TBitmap::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 - x1 < 1 || y2 - y1 < 1 || x2 <= 0 || y2 <= 0 || x1 >= width_ || y1 >= height_) return;
  BeginCairo();
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
  // The unit circle is built under a scaling and the transform is restored before fill or stroke,
  // so it becomes the ellipse while the pen width stays in pixels. The 0.01 floor keeps the scale
  // above zero.
  auto path = [&](double inset) {
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, std::max(rx - inset, 0.01), std::max(ry - inset, 0.01));
    cairo_new_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * 3.14159265358979323846);
    cairo_close_path(cr_);
    cairo_restore(cr_);
  };
  if (!brushClear_) {
    path(0);
    SetSource(brushColour_);
    cairo_fill(cr_);
  }
  // The pen lies inside the box.
  const double w = std::min<double>(penWidth_, std::min(rx, ry));
  path(w / 2);
  SetSource(penColour_);
  cairo_set_line_width(cr_, w);
  // Outlines are always solid, and this also clears a dash left set by LineTo.
  cairo_set_dash(cr_, nullptr, 0, 0);
  cairo_stroke(cr_);
}

void TBitmap::TextOut(int32_t x, int32_t y, std::string_view cp1251) {
  if (cp1251.empty()) return;
  BeginCairo();
  cairo_font_extents_t extents;
  cairo_font_extents(cr_, &extents);
  const std::string utf8 = ToUtf8(cp1251);
  SetSource(fontColour_);
  // Cairo places text by its baseline; moving down by the ascent, rounded up, puts the text's top
  // at y.
  cairo_move_to(cr_, x, y + std::ceil(extents.ascent));
  cairo_show_text(cr_, utf8.c_str());
  // Showing text leaves a current point at its end; clearing the path keeps it out of the next
  // Cairo drawing.
  cairo_new_path(cr_);
}

}  // namespace platform
