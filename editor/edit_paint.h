// Painting the "ColorEdit" control through a canvas: the widget's canvas draws into its off-screen
// buffer, the tests' canvas records what was drawn. Coordinates are client pixels.
#pragma once
#include <cstdint>
#include <string_view>

#include "editor/edit_text.h"

namespace editor {

enum class TFontStyle { Normal, Bold, Italic };

constexpr uint32_t kBackgroundColour = 0x00FFFFFF;  // 0x00BBGGRR, the window colour
constexpr uint32_t kSelectionColour = 0x00CCDDBB;

class TEditCanvas {
 public:
  virtual ~TEditCanvas() = default;
  virtual void FillRect(int x, int y, int width, int height, uint32_t colour) = 0;
  // A run of characters in consecutive cells from x, each as wide as the font draws it; y is the
  // top of the line.
  virtual void DrawText(int x, int y, std::u16string_view run, uint32_t colour, TFontStyle style) = 0;
};

// Is the character that ends at column (1-based) of the line selected? Column 0 of line i + 1 asks
// for the break after line i.
bool InSelection(const TEditInfo& e, int line, int column);

// The whole client area: background, selection, coloured text. Every character of every painted line
// goes through the colourizer; only cells inside the client width are drawn.
void PaintEdit(const TEditInfo& e, TEditCanvas& canvas);

// Where the caret line stands: x and the rows from top to bottom (exclusive), in client pixels.
struct TCaretLine {
  int X = 0, Top = 0, Bottom = 0;
};
TCaretLine CaretLine(const TEditInfo& e);

}  // namespace editor
