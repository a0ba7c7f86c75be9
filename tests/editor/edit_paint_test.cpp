// Painting through a recording canvas: selection, caret, colours and styles from a colourizer, and
// nothing drawn outside the client area whatever the line's length.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/edit_paint.h"
#include "editor/edit_text.h"
#include "tests/editor/edit_fixture.h"

namespace editor {
namespace {

using test::MakeEdit;

struct TFill {
  int x, y, w, h;
  uint32_t colour;
};
struct TText {
  int x, y;
  std::u16string run;
  uint32_t colour;
  TFontStyle style;
};

class TRecordingCanvas : public TEditCanvas {
 public:
  std::vector<TFill> Fills;
  std::vector<TText> Texts;
  std::vector<std::pair<bool, size_t>> Order;  // (is text, index) in drawing order
  void FillRect(int x, int y, int w, int h, uint32_t colour) override {
    Order.push_back({false, Fills.size()});
    Fills.push_back({x, y, w, h, colour});
  }
  void DrawText(int x, int y, std::u16string_view run, uint32_t colour, TFontStyle style) override {
    Order.push_back({true, Texts.size()});
    Texts.push_back({x, y, std::u16string(run), colour, style});
  }
  // No selection fill covers text drawn before it.
  bool TextOverSelection() const {
    for (size_t i = 0; i < Order.size(); ++i) {
      if (Order[i].first || Fills[Order[i].second].colour != kSelectionColour) continue;
      const TFill& f = Fills[Order[i].second];
      for (size_t j = 0; j < i; ++j) {
        if (!Order[j].first) continue;
        const TText& t = Texts[Order[j].second];
        if (t.y == f.y && t.x < f.x + f.w && f.x < t.x + 8 * static_cast<int>(t.run.size())) return false;
      }
    }
    return true;
  }
  // The character drawn at cell x of row y (8-pixel cells), or 0.
  TText CharAt(int x, int y) const {
    for (const TText& t : Texts)
      if (t.y == y && x >= t.x && x < t.x + 8 * static_cast<int>(t.run.size()))
        return {x, y, std::u16string(1, t.run[(x - t.x) / 8]), t.colour, t.style};
    return {x, y, u"", 0, TFontStyle::Normal};
  }
  bool Selected(int x, int y) const {
    return std::any_of(Fills.begin(), Fills.end(), [&](const TFill& f) {
      return f.colour == kSelectionColour && x >= f.x && x < f.x + f.w && y >= f.y && y < f.y + f.h;
    });
  }
};

TEST(EditPaint, TextAndSelectionCells) {
  TEditInfo e = MakeEdit({"  ab cd", "ef"}, 200, 3 * 17);
  e.Anchor = {0, 3};
  e.ActiveEnd = {1, 1};
  TRecordingCanvas canvas;
  PaintEdit(e, canvas);
  ASSERT_FALSE(canvas.Fills.empty());
  EXPECT_EQ(canvas.Fills[0].colour, kBackgroundColour);
  // Two leading spaces take four cells: 'a' at margin + 32, 'b' at + 40.
  EXPECT_EQ(canvas.CharAt(16 + 32, 0).run, u"a");
  EXPECT_EQ(canvas.CharAt(16 + 40, 0).run, u"b");
  EXPECT_FALSE(canvas.Selected(16 + 33, 5));  // 'a' (column 3 ends before it) is not selected
  EXPECT_TRUE(canvas.Selected(16 + 41, 5));   // 'b' is
  EXPECT_TRUE(canvas.Selected(199, 5));       // the break: to the right edge
  EXPECT_TRUE(canvas.Selected(3, 17 + 5));    // and the next line's margin
  EXPECT_TRUE(canvas.Selected(16 + 1, 17 + 5));
  EXPECT_FALSE(canvas.Selected(16 + 9, 17 + 5));  // 'f' is past the selection
}

void Colourize(const std::u16string& line, int index, uint32_t& colour, bool& bold, bool& italic) {
  const char16_t c = line[index - 1];
  if (c == u'1') colour = 0x00FF0000;  // blue, kept by the following characters
  if (c == u'b') bold = italic = true;
  if (c == u'i') {
    bold = false;
    italic = true;
  }
  if (c == u' ') colour = 0, bold = italic = false;
}

TEST(EditPaint, ColourizerColoursAndStyles) {
  TEditInfo e = MakeEdit({"x12 b i", "y"}, 200, 3 * 17);
  e.Colorizer = Colourize;
  TRecordingCanvas canvas;
  PaintEdit(e, canvas);
  EXPECT_EQ(canvas.CharAt(16, 0).colour, 0u);
  EXPECT_EQ(canvas.CharAt(16 + 8, 0).colour, 0x00FF0000u);
  EXPECT_EQ(canvas.CharAt(16 + 16, 0).colour, 0x00FF0000u);  // what the previous call left
  EXPECT_EQ(canvas.CharAt(16 + 32, 0).style, TFontStyle::Bold);  // bold wins over italic
  EXPECT_EQ(canvas.CharAt(16 + 48, 0).style, TFontStyle::Italic);
  EXPECT_EQ(canvas.CharAt(16, 17).colour, 0u);  // every line starts black
  EXPECT_EQ(canvas.CharAt(16, 17).style, TFontStyle::Normal);

  // A selection across a change of style keeps its text visible on top.
  e.Anchor = {0, 1};
  e.ActiveEnd = {1, 1};
  TRecordingCanvas selected;
  PaintEdit(e, selected);
  EXPECT_TRUE(selected.Selected(16 + 33, 5));
  EXPECT_TRUE(selected.TextOverSelection());
}

int g_calls = 0;
void Count(const std::u16string&, int, uint32_t&, bool&, bool&) { ++g_calls; }

TEST(EditPaint, LongLineDrawsOnlyInsideTheClientArea) {
  TEditInfo e = MakeEdit({std::string(20000, 'w'), "z"}, 300, 2 * 17);
  UpdateScrollBars(e);
  e.Colorizer = Count;
  g_calls = 0;
  e.Caret = {0, 15000};
  EnsureCaretVisible(e);
  ASSERT_GT(GetScrollOrigin(e).Column, 14000);
  TRecordingCanvas canvas;
  PaintEdit(e, canvas);
  EXPECT_EQ(g_calls, 20000 + 1);  // the colourizer still sees every character, in order
  ASSERT_FALSE(canvas.Texts.empty());
  for (const TText& t : canvas.Texts) {
    EXPECT_GE(t.x, -8);
    EXPECT_LE(t.x + 8 * static_cast<int>(t.run.size()), 300 + 8);
  }
  for (const TFill& f : canvas.Fills) {
    EXPECT_GE(f.x, 0);
    EXPECT_LE(f.x + f.w, 300);
  }
  const TCaretLine caret = CaretLine(e);
  EXPECT_GE(caret.X, 0);
  EXPECT_LT(caret.X, 300);
}

TEST(EditPaint, CaretStandsBeforeItsColumn) {
  TEditInfo e = MakeEdit({"abc", "\tx"}, 200, 3 * 17);
  e.Caret = {0, 2};
  EXPECT_EQ(CaretLine(e).X, 16 + 16 - 1);
  EXPECT_EQ(CaretLine(e).Top, 0);
  EXPECT_EQ(CaretLine(e).Bottom, 17);
  e.Caret = {1, 1};
  EXPECT_EQ(CaretLine(e).X, 16 + 64 - 1);
  EXPECT_EQ(CaretLine(e).Top, 17);
}

TEST(EditPaint, StopsBelowTheClientArea) {
  TEditInfo e = MakeEdit(std::vector<std::string>(100, "q"), 100, 3 * 17 + 5);
  TRecordingCanvas canvas;
  PaintEdit(e, canvas);
  int lowest = 0;
  for (const TText& t : canvas.Texts) lowest = std::max(lowest, t.y);
  EXPECT_EQ(lowest, 3 * 17);  // the partly visible fourth line, no further
}

// A line wider than 2^31 pixels, as an open accepts it (34,000,000 TABs and an x, 64 pixels a TAB):
// the extent reaches its end, the view scrolls there, the caret and the x are drawn in the client
// area, a click there hits the line's end, and typing there grows the extent.
TEST(EditPaint, LineWiderThanTwoToThe31Pixels) {
  constexpr int kTabs = 34000000;
  std::string text(kTabs, '\t');
  text += 'x';
  TEditInfo e;
  e.ClientWidth = 400;
  e.ClientHeight = 3 * 17;
  EditSetText(e, text);
  text.clear();
  text.shrink_to_fit();
  UpdateScrollBars(e);
  const int64_t width = 16 + int64_t{kTabs} * 64 + 8;
  ASSERT_GT(width, int64_t{INT32_MAX});
  EXPECT_EQ(e.HorzExtent, width / 8);
  EXPECT_TRUE(e.HBar.Enabled);

  e.Caret = e.Anchor = e.ActiveEnd = {0, kTabs + 1};
  EnsureCaretVisible(e);
  const TCaretLine caret = CaretLine(e);
  EXPECT_GT(caret.X, 0);
  EXPECT_LT(caret.X, e.ClientWidth);
  EXPECT_EQ(HitTest(e, caret.X + 4, 5), (TextPos{0, kTabs + 1}));
  TRecordingCanvas canvas;
  PaintEdit(e, canvas);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_EQ(canvas.Texts[0].run, u"x");
  EXPECT_EQ(canvas.Texts[0].x, caret.X + 1 - 8);

  TypeChar(e, 'y');
  EXPECT_EQ(e.HorzExtent, width / 8 + 1);
  EXPECT_EQ(e.Caret, (TextPos{0, kTabs + 2}));
  EXPECT_LT(CaretLine(e).X, e.ClientWidth);
  // The far end of the scroll bar shows the line's end.
  SetScrollPos(e, TBar::Horizontal, e.HBar.Max);
  TRecordingCanvas end;
  PaintEdit(e, end);
  ASSERT_FALSE(end.Texts.empty());
  EXPECT_EQ(end.Texts.back().run, u"xy");
}

}  // namespace
}  // namespace editor
