#include "editor/edit_paint.h"

#include <algorithm>
#include <string>

namespace editor {

bool InSelection(const TEditInfo& e, int line, int column) {
  const TextPos p{line, column};
  return PosLess(e.Anchor, p) != PosLess(e.ActiveEnd, p);
}

namespace {

// Collects neighbouring cells into one fill and one text run each: a screen of text is a few hundred
// draws instead of thousands.
class TRunWriter {
 public:
  TRunWriter(TEditCanvas& canvas, int y, int height) : canvas_(canvas), y_(y), height_(height) {}
  ~TRunWriter() { Flush(); }

  void Fill(int x0, int x1) {
    if (fillEnd_ != x0) FlushFill();
    if (fillEnd_ == kNone) fillStart_ = x0;
    fillEnd_ = x1;
  }
  void Text(int x0, int x1, char16_t c, uint32_t colour, TFontStyle style) {
    if (textEnd_ != x0 || colour != colour_ || style != style_) FlushText();
    if (textEnd_ == kNone) {
      textStart_ = x0;
      colour_ = colour;
      style_ = style;
    }
    run_ += c;
    textEnd_ = x1;
  }
  void Flush() { FlushText(); }

 private:
  static constexpr int kNone = -1000000;
  void FlushFill() {
    if (fillEnd_ != kNone) canvas_.FillRect(fillStart_, y_, fillEnd_ - fillStart_, height_, kSelectionColour);
    fillEnd_ = kNone;
  }
  // Text goes over the selection under it, so every pending fill is drawn first.
  void FlushText() {
    FlushFill();
    if (textEnd_ != kNone) canvas_.DrawText(textStart_, y_, run_, colour_, style_);
    run_.clear();
    textEnd_ = kNone;
  }

  TEditCanvas& canvas_;
  int y_, height_;
  int fillStart_ = 0, fillEnd_ = kNone;
  int textStart_ = 0, textEnd_ = kNone;
  uint32_t colour_ = 0;
  TFontStyle style_ = TFontStyle::Normal;
  std::u16string run_;
};

}  // namespace

void PaintEdit(const TEditInfo& e, TEditCanvas& canvas) {
  const int width = e.ClientWidth, height = e.ClientHeight;
  if (width <= 0 || height <= 0) return;
  canvas.FillRect(0, 0, width, height, kBackgroundColour);
  const int h = LineHeight(e), m = LeftMargin(e);
  const TextPos origin = GetScrollOrigin(e);
  const TPixel scrollX = TPixel{EightWidth(e)} * origin.Column;
  const int count = static_cast<int>(e.Lines.size());
  for (int i = origin.Line; i < count; ++i) {
    const std::u16string& line = e.Lines[i];
    const int y = (i - origin.Line) * h;
    TPixel x = m;
    bool leading = true;
    uint32_t colour = 0;
    bool bold = false, italic = false;
    {
      TRunWriter writer(canvas, y, h);
      for (int j = 1; j <= static_cast<int>(line.size()); ++j) {
        const char16_t c = line[j - 1];
        const TPixel x0 = x;
        AdvanceX(e, x, leading, c);
        if (e.Colorizer) e.Colorizer(line, j, colour, bold, italic);
        if (x - scrollX <= 0 || x0 - scrollX >= width) continue;  // only cells inside the client width are drawn
        const int sx0 = static_cast<int>(x0 - scrollX), sx1 = static_cast<int>(x - scrollX);
        if (InSelection(e, i, j)) writer.Fill(sx0, sx1);
        // Tabs and widened leading spaces are gaps; control characters have no glyph to show.
        if (c < 32 || (c == u' ' && sx1 - sx0 != e.Metrics->CharWidth(c))) continue;
        const TFontStyle style = bold ? TFontStyle::Bold : italic ? TFontStyle::Italic : TFontStyle::Normal;
        writer.Text(sx0, sx1, c, colour, style);
      }
    }
    if (i + 1 < count && InSelection(e, i + 1, 0)) {
      const int from = static_cast<int>(std::clamp<TPixel>(x - scrollX, 0, width));
      if (from < width) canvas.FillRect(from, y, width - from, h, kSelectionColour);
      if (scrollX < m) canvas.FillRect(0, y + h, static_cast<int>(m - scrollX), h, kSelectionColour);
    }
    if ((i - origin.Line + 1) * h > height) break;
  }
}

TCaretLine CaretLine(const TEditInfo& e) {
  const TextPos origin = GetScrollOrigin(e);
  const int h = LineHeight(e);
  TPixel x = LeftMargin(e);
  if (e.Caret.Line >= 0 && e.Caret.Line < static_cast<int>(e.Lines.size()))
    x = ColumnToX(e, e.Lines[e.Caret.Line], e.Caret.Column);
  if (x > 0) --x;
  TCaretLine caret;
  // Out of view on either side is all the same: a caret far away stays just outside the client area.
  caret.X = static_cast<int>(std::clamp<TPixel>(x - TPixel{EightWidth(e)} * origin.Column, -1 - e.ClientWidth,
                                                2 * TPixel{e.ClientWidth} + 1));
  caret.Top = (e.Caret.Line - origin.Line) * h;
  caret.Bottom = caret.Top + h;
  return caret;
}

}  // namespace editor
