// The text of the "ColorEdit" control: its lines, selection, caret, undo ring, measuring and scroll
// model. Plain data and procedures: no toolkit, no display. The widget (editor/color_edit.h) owns one
// TEditInfo and turns its events into the procedures below; tests call them directly.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// One UTF-16 string a line, without line-break characters.
using TStrArr = std::vector<std::u16string>;

// A position between characters: 0-based line, and the number of characters of the line before it.
struct TextPos {
  int32_t Line = 0;
  int32_t Column = 0;
  friend bool operator==(const TextPos&, const TextPos&) = default;
};
bool PosLess(TextPos a, TextPos b);

// One undo step: the text inserted (Kind 1) or deleted (Kind 0) at (Line, Column), split at its
// line breaks (n entries span n - 1 breaks; one break alone is two empty entries).
struct TCorrection {
  uint8_t Kind = 0;
  uint8_t Grouped = 0;  // the deletion a replacement makes before its insertion
  int32_t Line = 0;
  int32_t Column = 0;
  TStrArr Text;
};

constexpr int kUndoRing = 1024;

// Pixel widths of every UTF-16 character in the control's bold font, and the line height. The
// widget fills them from its font; tests use a plain fixed-width set.
struct TEditMetrics {
  std::array<int16_t, 0x10000> Width{};
  int Height = 17;
  TEditMetrics() { Width.fill(8); }
  int CharWidth(char16_t c) const { return Width[c]; }
};
const TEditMetrics& FixedMetrics();  // every character 8 pixels wide, lines 17 high

// A window-system scroll bar as the control keeps it: units are lines (vertical) and widths of "8"
// (horizontal). Enabled is false when everything fits (both arrows disabled).
struct TScrollBar {
  int Min = 1, Max = 0, Page = 1, Pos = 0;
  bool Enabled = false;
};
enum class TBar { Horizontal, Vertical };

// Colouring procedure: the whole line, the 1-based index of the character drawn, and the colour
// (0x00BBGGRR), bold and italic that the previous character of the line left.
using ColorizeCallback = void (*)(const std::u16string& line, int index, uint32_t& colour, bool& bold,
                                  bool& italic);

// The control's instance record.
struct TEditInfo {
  int32_t BlinkPhase = 0;
  bool Dragging = false;
  bool ShiftHeld = false;
  int32_t HorzExtent = 0;  // horizontal scroll range in widths of "8"
  ColorizeCallback Colorizer = nullptr;
  TStrArr Lines{std::u16string()};  // never empty: a control always holds at least one line
  TextPos Anchor, ActiveEnd, Caret;
  int32_t Oldest = 0, Newest = 0, Current = 0;
  std::vector<TCorrection> Steps = std::vector<TCorrection>(kUndoRing);

  // What the window system gives the control.
  const TEditMetrics* Metrics = &FixedMetrics();
  int ClientWidth = 0, ClientHeight = 0;
  TScrollBar HBar, VBar;
  std::function<void()> OnChange;  // the parent's EN_CHANGE, sent before every step changes the text
  // While a block of steps runs (the lines of a block indent), a removal from a line as wide as the
  // extent marks the extent for one recalculation at the end of the block instead of measuring
  // every line at each step.
  bool DeferExtent = false;
  bool ExtentStale = false;
};

// ---- Text in and out ----------------------------------------------------------------------------
// A CR ends a line and takes an LF right after it along; a lone LF stays in its line.
TStrArr SplitLines(std::u16string_view text);
// A paste from another program: CR LF, CR and LF each end a line.
TStrArr SplitPastedLines(std::u16string_view text);
std::u16string AnsiToWide(std::string_view cp1251);
// Characters that cp1251 cannot hold become what the code page makes of them ('?').
std::u16string ToCodePage(std::u16string_view text);
TStrArr AnsiTextToLines(std::string_view cp1251);  // empty array for an empty text

void EditSetText(TEditInfo& e, std::string_view cp1251);  // a new text: history cleared, view at origin
int64_t EditTextLength(const TEditInfo& e);
std::string GetTextAnsi(const TEditInfo& e, bool selectionOnly, int64_t limit);
std::u16string GetTextWide(const TEditInfo& e, bool selectionOnly, int64_t limit);
// WM_GETTEXT and WM_USER+2: at most limit characters and a NUL into buffer; returns the count copied.
int64_t EditGetText(const TEditInfo& e, int64_t limit, char* buffer);
int64_t CopySelectionTo(const TEditInfo& e, int64_t limit, char* buffer);
int64_t SelectionLength(const TEditInfo& e);
TextPos OffsetToPos(const TEditInfo& e, int64_t offset);
void EditSetSel(TEditInfo& e, int64_t start, int64_t end);
void SelectAll(TEditInfo& e);
bool HasSelection(const TEditInfo& e);
void ClearSelection(TEditInfo& e);
TextPos LineEnd(const TEditInfo& e, int32_t line);
TextPos TextEnd(const TEditInfo& e);

// ---- Editing --------------------------------------------------------------------------------------
void DeleteSelection(TEditInfo& e, uint8_t grouped);
void PasteWide(TEditInfo& e, std::u16string_view text);    // clipboard text: any line breaks
void ReplaceSelection(TEditInfo& e, std::string_view cp1251);  // EM_REPLACESEL
void InsertNewLine(TEditInfo& e);
void DeleteChar(TEditInfo& e, bool backward);
void TypeChar(TEditInfo& e, unsigned char ansi);
void MoveCaretColumn(TEditInfo& e, int n);
void MoveCaretLine(TEditInfo& e, int n);
void ShiftDown(TEditInfo& e);
// Puts the caret and both selection ends inside the text.
void ClampPositions(TEditInfo& e);

// ---- Undo ------------------------------------------------------------------------------------------
void RecordEditStep(TEditInfo& e, uint8_t kind, uint8_t grouped, TStrArr text, TextPos at);
void EditUndo(TEditInfo& e);
void EditRedo(TEditInfo& e);
bool CanUndo(const TEditInfo& e);
bool CanRedo(const TEditInfo& e);
void ApplyEditStep(TEditInfo& e, const TCorrection& step, bool backward);

// ---- Measuring and scrolling --------------------------------------------------------------------
// Pixel positions along a line are 64-bit: a line that an open accepts (tens of millions of TABs)
// is wider than 2^31 pixels. Its width in widths of "8" still fits 32 bits.
using TPixel = int64_t;
int EightWidth(const TEditInfo& e);
int LineHeight(const TEditInfo& e);
int LeftMargin(const TEditInfo& e);
void AdvanceX(const TEditInfo& e, TPixel& x, bool& leading, char16_t c);
TPixel ColumnToX(const TEditInfo& e, std::u16string_view line, int column);
int XToColumn(const TEditInfo& e, std::u16string_view line, TPixel x);
// Pixels to widths of "8", kept inside the range a scroll bar can hold.
int PixelsToColumns(const TEditInfo& e, TPixel pixels);
int VisibleLines(const TEditInfo& e);
int VisibleColumns(const TEditInfo& e);
TextPos GetScrollOrigin(const TEditInfo& e);  // (first visible line, first visible column)
TScrollBar GetEditScrollInfo(const TEditInfo& e, TBar bar);
void SetEditScrollInfo(TEditInfo& e, TBar bar, TScrollBar info);
void RecalcHorizontalExtent(TEditInfo& e);
void ExtendForLine(TEditInfo& e, std::u16string_view line);
bool LineReachesExtent(const TEditInfo& e, std::u16string_view line);
void UpdateVerticalBar(TEditInfo& e);
void UpdateScrollBars(TEditInfo& e);
void ScrollBy(TEditInfo& e, TBar bar, int n);
void SetScrollPos(TEditInfo& e, TBar bar, int pos);
void EnsureVisible(TEditInfo& e, TextPos p);
void EnsureCaretVisible(TEditInfo& e);
int WidestLineColumns(const TEditInfo& e);  // the widest line in widths of "8", as the extent holds it

// ---- Mouse -----------------------------------------------------------------------------------------
TextPos HitTest(const TEditInfo& e, int x, int y);
void MouseDown(TEditInfo& e, int x, int y);  // the widget focuses and captures
void MouseMove(TEditInfo& e, int x, int y);
void MouseUp(TEditInfo& e);
void MouseDoubleClick(TEditInfo& e, int x, int y);

}  // namespace editor
