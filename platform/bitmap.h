// An off-screen 2-D bitmap with a pen, a brush and a font, drawn without antialiasing so that every
// pixel is predictable: what the map views and the route scheme draw, and what a window copies onto
// the screen.
//
// Colours are window-system colours, 0x00BBGGRR (red in the low byte). Coordinates are whole
// pixels; a pixel (x, y) is the square from (x, y) to (x + 1, y + 1). Lines include their first
// point and leave out their last one, rectangles and ellipses leave out their right and bottom
// edges, as a window system's canvas does, so that joined segments do not draw a pixel twice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

enum class TPenStyle : uint8_t { Solid, Dot, Dash };

class TBitmap {
 public:
  TBitmap();  // 1 x 1, black
  TBitmap(int32_t width, int32_t height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Sides are held to 1..kMaxSide; a size the memory cannot hold leaves a 1 x 1 bitmap. The
  // contents become black.
  static constexpr int32_t kMaxSide = 32767;
  void SetSize(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Pen: colour, width 1..8 (others are clamped) and style. Dotted (3 on, 3 off) and dashed (18 on,
  // 6 off) patterns start afresh at each line's first pixel; a wider patterned pen dashes likewise.
  void SetPen(uint32_t colour, int32_t width = 1, TPenStyle style = TPenStyle::Solid);
  void SetPenColour(uint32_t colour) { penColour_ = colour; }
  void SetPenWidth(int32_t width);
  void SetPenStyle(TPenStyle style) { penStyle_ = style; }
  uint32_t PenColour() const { return penColour_; }
  int32_t PenWidth() const { return penWidth_; }
  TPenStyle PenStyle() const { return penStyle_; }
  // Brush: solid in a colour, or clear (shapes are outlined only).
  void SetBrush(uint32_t colour) { brushColour_ = colour, brushClear_ = false; }
  void SetBrushClear() { brushClear_ = true; }
  void SetFontColour(uint32_t colour) { fontColour_ = colour; }

  // Every pixel in one colour.
  void Fill(uint32_t colour);
  // Pixels x1..x2-1, y1..y2-1 in the colour (corners in any order; clipped to the bitmap).
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
  void MoveTo(int32_t x, int32_t y) { curX_ = x, curY_ = y; }
  // A line from the current point to (x, y) with the pen, which becomes the current point. A line of
  // no length sets one pixel, or a square as wide as a wider pen.
  void LineTo(int32_t x, int32_t y);
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { MoveTo(x1, y1), LineTo(x2, y2); }
  // The box x1..x2-1, y1..y2-1: filled with the brush, outlined with the pen inside the box.
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The ellipse inside the box x1..x2-1, y1..y2-1: filled with the brush, outlined with the pen.
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Text in cp1251 with its top-left corner at (x, y), in the font colour, on a clear background.
  void TextOut(int32_t x, int32_t y, std::string_view cp1251);
  void SetPixel(int32_t x, int32_t y, uint32_t colour);
  // The colour at (x, y); 0 outside the bitmap.
  uint32_t Pixel(int32_t x, int32_t y) const;

  // Raw rows for copying onto a screen: each row is Width() 32-bit words 0x00RRGGBB (blue in the
  // low byte: the order of an X visual and of Cairo, not the window-system colours above), rows
  // Stride() bytes apart, top row first.
  const unsigned char* Data() const;
  int32_t Stride() const { return stride_; }

 private:
  void Create(int32_t width, int32_t height);
  void Destroy();
  uint32_t* Row(int32_t y) const { return reinterpret_cast<uint32_t*>(data_ + static_cast<std::ptrdiff_t>(y) * stride_); }
  void BeginDirect() const;  // before the pixels are touched directly
  void BeginCairo();         // before Cairo draws
  void ThinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void SetSource(uint32_t colour);

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  unsigned char* data_ = nullptr;
  int32_t width_ = 0, height_ = 0, stride_ = 0;
  mutable bool cairoPending_ = false;  // Cairo drew since the pixels were last touched directly
  bool directPending_ = false;         // pixels were touched directly since Cairo last drew
  uint32_t penColour_ = 0, brushColour_ = 0xFFFFFF, fontColour_ = 0;
  int32_t penWidth_ = 1;
  TPenStyle penStyle_ = TPenStyle::Solid;
  bool brushClear_ = false;
  int32_t curX_ = 0, curY_ = 0;
};

}  // namespace platform
