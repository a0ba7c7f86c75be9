/*
 * Turns the control's text into UTF-16 lines and edits them through an undo ring, and models the
 * caret, the selection, the scroll bars and mouse hits on that text. Every change goes through
 * RecordEditStep: it stores a TCorrection at Current and at once redoes it, so ApplyEditStep is
 * the one place that changes Lines. ApplyEditStep calls OnChange first, then moves the caret,
 * keeps the horizontal extent and the vertical bar in step, and scrolls the caret into view. The
 * scroll state is HBar, VBar and HorzExtent: GetEditScrollInfo derives Max from the line count or
 * the extent, and SetEditScrollInfo stores a bar with its position clamped.
 */
#include "editor/edit_text.h"

#include <algorithm>
#include <cstring>

#include "platform/text1251.h"

namespace editor {

namespace {

int LineCount(const TEditInfo& e) { return static_cast<int>(e.Lines.size()); }
int LineLength(const TEditInfo& e, int line) { return static_cast<int>(e.Lines[line].size()); }
bool LineInside(const TEditInfo& e, int line) { return line >= 0 && line < LineCount(e); }

// Needs at least one line, which ClampPositions adds first. Example: (5, 9) on a 3-line text whose
// last line has 4 characters becomes (2, 4).
TextPos ClampPos(const TEditInfo& e, TextPos p) {
  p.Line = std::clamp(p.Line, 0, LineCount(e) - 1);
  p.Column = std::clamp(p.Column, 0, LineLength(e, p.Line));
  return p;
}

// The two selection ends in text order, inside the text.
void OrderedSelection(const TEditInfo& e, TextPos& start, TextPos& end) {
  // Both ends are clamped before they are compared, so a stale end past the text still orders
  // correctly.
  start = ClampPos(e, e.Anchor);
  end = ClampPos(e, e.ActiveEnd);
  if (PosLess(end, start)) std::swap(start, end);
}

// Walks the text between two positions, CR and LF between lines, stopping after limit characters
// (limit <= 0: no limit). Out receives each UTF-16 character.
template <class Out>
void WalkText(const TEditInfo& e, TextPos from, TextPos to, int64_t limit, Out out) {
  // The limit counts the CR and the LF too. Example: "ab" then "c" with limit 3 gives "ab\r" and
  // stops before the LF.
  int64_t count = 0;
  auto full = [&] { return limit > 0 && count >= limit; };
  for (int line = from.Line; line <= to.Line; ++line) {
    const std::u16string& s = e.Lines[line];
    // from and to must be ordered and inside the text; callers pass TextEnd or OrderedSelection.
    int a = line == from.Line ? from.Column : 0;
    int b = line == to.Line ? to.Column : static_cast<int>(s.size());
    for (int i = a; i < b; ++i) {
      if (full()) return;
      out(s[i]);
      ++count;
    }
    if (line == to.Line) break;
    if (full()) return;
    out(u'\r');
    ++count;
    if (full()) return;
    out(u'\n');
    ++count;
  }
}

TScrollBar& StoredBar(TEditInfo& e, TBar bar) { return bar == TBar::Horizontal ? e.HBar : e.VBar; }

// max is Min + columns - 1, so Max - Min + 1, the extent SetEditScrollInfo stores, equals the
// width in columns. Example: Min 1, a line ending at 800 pixels, "8" 8 wide: Max 100, extent 100.
// growOnly keeps a larger Max, and a negative width leaves Max alone.
void GrowHorizontalExtent(TEditInfo& e, TScrollBar info, bool growOnly, TPixel pixelWidth) {
  if (pixelWidth >= 0) {
    int max = info.Min + PixelsToColumns(e, pixelWidth) - 1;
    if (!growOnly || max > info.Max) info.Max = max;
  }
  info.Page = VisibleColumns(e);
  SetEditScrollInfo(e, TBar::Horizontal, info);
}

void Notify(TEditInfo& e) {
  if (e.OnChange) e.OnChange();
}

// A TAB over a selection: without shift each selected line gets a space at column 0; with shift
// each line loses its first character if that is a space, TAB or control character. Each line is a
// separate step, and the caret returns to where it was.
void BlockIndent(TEditInfo& e) {
  TextPos start, end;
  OrderedSelection(e, start, end);
  const TextPos saved = e.Caret;
  // Every line is a step of its own; the extent is recalculated once for the block. Once a step has
  // recalculated it, the extent is the widest line and each later step keeps it so, so one
  // recalculation at the end gives what a recalculation at each such step would.
  struct TDeferExtent {
    TEditInfo& E;
    // The comma sets both flags; ExtentStale starts false so only this block's removals count.
    explicit TDeferExtent(TEditInfo& e) : E(e) { E.DeferExtent = true, E.ExtentStale = false; }
    ~TDeferExtent() {
      E.DeferExtent = false;
      // Runs when BlockIndent returns, after the caret is restored.
      if (E.ExtentStale) RecalcHorizontalExtent(E);
      E.ExtentStale = false;
    }
  } defer(e);
  for (int line = start.Line; line <= end.Line; ++line) {
    e.Caret = {line, 0};
    if (!e.ShiftHeld) {
      RecordEditStep(e, 1, 0, {u" "}, {line, 0});
    } else if (!e.Lines[line].empty() && e.Lines[line][0] <= 32) {
      RecordEditStep(e, 0, 0, {e.Lines[line].substr(0, 1)}, {line, 0});
    }
  }
  e.Caret = saved;
  ClampPositions(e);
}

}  // namespace

// Orders by line first, then by column within the line.
bool PosLess(TextPos a, TextPos b) { return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column); }

const TEditMetrics& FixedMetrics() {
  // Built once, on the first call, and shared by every TEditInfo that has not been given the
  // widget's metrics.
  static const TEditMetrics metrics;
  return metrics;
}

// ---- Text in and out ----------------------------------------------------------------------------

TStrArr SplitLines(std::u16string_view text) {
  // Always returns at least one entry. Example: "a\r\nb\nc\r" gives "a", "b\nc" and a final empty
  // line.
  TStrArr lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

// Example: "a\n\rb" gives "a", "" and "b": LF followed by CR is two breaks, only CR followed by LF
// is one.
TStrArr SplitPastedLines(std::u16string_view text) {
  TStrArr lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

std::u16string AnsiToWide(std::string_view cp1251) {
  // One UTF-16 unit per byte, so the result has the input's length.
  std::u16string out(cp1251.size(), u'\0');
  for (size_t i = 0; i < cp1251.size(); ++i) out[i] = platform::Utf16Of1251(static_cast<unsigned char>(cp1251[i]));
  return out;
}

std::u16string ToCodePage(std::u16string_view text) {
  std::u16string out(text);
  // Each character goes to its byte and back, so characters outside cp1251 come back as whatever
  // that byte maps to.
  for (char16_t& c : out) c = platform::Utf16Of1251(platform::ByteOf1251(c));
  return out;
}

TStrArr AnsiTextToLines(std::string_view cp1251) {
  // The text ends at its first NUL, as a window message's text does.
  cp1251 = cp1251.substr(0, cp1251.find('\0'));
  // The empty array is not a valid Lines; EditSetText adds one empty line.
  if (cp1251.empty()) return {};
  return SplitLines(AnsiToWide(cp1251));
}

void EditSetText(TEditInfo& e, std::string_view cp1251) {
  e.Lines = AnsiTextToLines(cp1251);
  if (e.Lines.empty()) e.Lines.emplace_back();
  e.Caret = e.Anchor = e.ActiveEnd = {};
  // A new text starts a new history: steps of the old text would edit the new one.
  e.Oldest = e.Newest = e.Current = 0;
  // Resetting each step also frees the text it held.
  for (TCorrection& step : e.Steps) step = TCorrection();
  e.HBar.Pos = e.HBar.Min;
  e.VBar.Pos = e.VBar.Min;
  // The extent is measured from the new lines before the vertical bar is sized from their count.
  RecalcHorizontalExtent(e);
  UpdateVerticalBar(e);
}

int64_t EditTextLength(const TEditInfo& e) {
  if (e.Lines.empty()) return 0;
  // Each break counts two, as the CR LF that WalkText writes. Example: "ab", "" and "c" give 2 * 2
  // + 3 = 7.
  int64_t n = 2 * (static_cast<int64_t>(e.Lines.size()) - 1);
  for (const auto& line : e.Lines) n += static_cast<int64_t>(line.size());
  return n;
}

std::u16string GetTextWide(const TEditInfo& e, bool selectionOnly, int64_t limit) {
  std::u16string out;
  if (e.Lines.empty()) return out;
  TextPos from{}, to = TextEnd(e);
  if (selectionOnly) OrderedSelection(e, from, to);
  // Only the whole unlimited text has a length known in advance.
  if (limit <= 0 && !selectionOnly) out.reserve(static_cast<size_t>(EditTextLength(e)));
  WalkText(e, from, to, limit, [&out](char16_t c) { out += c; });
  return out;
}

std::string GetTextAnsi(const TEditInfo& e, bool selectionOnly, int64_t limit) {
  std::string out;
  if (e.Lines.empty()) return out;
  TextPos from{}, to = TextEnd(e);
  if (selectionOnly) OrderedSelection(e, from, to);
  if (limit <= 0 && !selectionOnly) out.reserve(static_cast<size_t>(EditTextLength(e)));
  WalkText(e, from, to, limit, [&out](char16_t c) { out += static_cast<char>(platform::ByteOf1251(c)); });
  return out;
}

namespace {
// A negative limit writes nothing and returns 0. Otherwise the buffer must take the text and a
// NUL; since GetTextAnsi stops after limit characters, limit + 1 bytes.
int64_t CopyOut(const std::string& text, int64_t limit, char* buffer) {
  if (buffer == nullptr || limit < 0) return 0;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<int64_t>(text.size());
}
}  // namespace

// A limit of 0 copies nothing (only the NUL): the buffer has room for no more.
int64_t EditGetText(const TEditInfo& e, int64_t limit, char* buffer) {
  return CopyOut(limit > 0 ? GetTextAnsi(e, false, limit) : std::string(), limit, buffer);
}

int64_t CopySelectionTo(const TEditInfo& e, int64_t limit, char* buffer) {
  return CopyOut(limit > 0 ? GetTextAnsi(e, true, limit) : std::string(), limit, buffer);
}

int64_t SelectionLength(const TEditInfo& e) {
  TextPos start, end;
  OrderedSelection(e, start, end);
  if (start == end) return 0;
  int64_t n = 0;
  for (int line = start.Line; line <= end.Line; ++line) {
    int a = line == start.Line ? start.Column : 0;
    int b = line == end.Line ? end.Column : LineLength(e, line);
    n += b - a;
    if (line != end.Line) n += 2;
  }
  return n;
}

// Example with "ab" and "cd": offset 2 is (0, 2), before the CR; offset 3, between CR and LF, is
// (1, 0); offset 4 is (1, 0) too; offset 7 and beyond give TextEnd (1, 2).
TextPos OffsetToPos(const TEditInfo& e, int64_t offset) {
  offset = std::max<int64_t>(offset, 0);  // a negative offset means the start, never column -1
  int64_t start = 0;
  for (int j = 0; j < LineCount(e); ++j) {
    int64_t len = LineLength(e, j);
    if (offset <= start + len) return {j, static_cast<int32_t>(offset - start)};
    start += len;
    if (offset < start + 2 && j + 1 < LineCount(e)) return {j + 1, 0};
    start += 2;
  }
  return TextEnd(e);
}

// start may exceed end: the anchor then follows the caret in the text and the selection is
// reversed.
void EditSetSel(TEditInfo& e, int64_t start, int64_t end) {
  e.Anchor = OffsetToPos(e, start);
  e.ActiveEnd = e.Caret = OffsetToPos(e, end);
}

// The caret is not moved.
void SelectAll(TEditInfo& e) {
  e.Anchor = {};
  e.ActiveEnd = TextEnd(e);
}

bool HasSelection(const TEditInfo& e) { return !(e.Anchor == e.ActiveEnd); }
// Both ends collapse to (0, 0), not to the caret; ShiftDown re-anchors at the caret when it next
// starts a selection.
void ClearSelection(TEditInfo& e) { e.Anchor = e.ActiveEnd = {}; }

TextPos LineEnd(const TEditInfo& e, int32_t line) { return {line, LineLength(e, line)}; }
TextPos TextEnd(const TEditInfo& e) { return LineEnd(e, LineCount(e) - 1); }

void ClampPositions(TEditInfo& e) {
  if (e.Lines.empty()) e.Lines.emplace_back();
  e.Caret = ClampPos(e, e.Caret);
  e.Anchor = ClampPos(e, e.Anchor);
  e.ActiveEnd = ClampPos(e, e.ActiveEnd);
}

// ---- Editing --------------------------------------------------------------------------------------

void DeleteSelection(TEditInfo& e, uint8_t grouped) {
  // Lines may have changed since the ends were set, so all positions are brought inside first.
  ClampPositions(e);
  if (!HasSelection(e)) {
    // Nothing selected: the (empty) step is taken where the caret is, which stays.
    RecordEditStep(e, 0, grouped, {}, e.Caret);
    e.Anchor = e.ActiveEnd = e.Caret;
    return;
  }
  TextPos start, end;
  OrderedSelection(e, start, end);
  TStrArr text;
  if (start.Line == end.Line) {
    // A one-line selection is one entry; otherwise end - start + 1 entries: the tail of the start
    // line, whole middle lines, the head of the end line.
    text.push_back(e.Lines[start.Line].substr(start.Column, end.Column - start.Column));
  } else {
    text.reserve(end.Line - start.Line + 1);
    text.push_back(e.Lines[start.Line].substr(start.Column));
    for (int line = start.Line + 1; line < end.Line; ++line) text.push_back(e.Lines[line]);
    text.push_back(e.Lines[end.Line].substr(0, end.Column));
  }
  RecordEditStep(e, 0, grouped, std::move(text), start);
  // The removal already put the caret at start, so caret and both ends meet there.
  e.Anchor = e.ActiveEnd = start;
}

namespace {
void InsertLines(TEditInfo& e, TStrArr lines) {
  ClampPositions(e);
  TextPos at = e.Caret;
  if (HasSelection(e)) {
    // DeleteSelection leaves Anchor at the selection start, where the insertion then goes; grouped
    // 1 marks this deletion as part of a replacement.
    DeleteSelection(e, 1);
    at = e.Anchor;
  }
  RecordEditStep(e, 1, 0, std::move(lines), at);
}
}  // namespace

void PasteWide(TEditInfo& e, std::u16string_view text) {
  // The clipboard text ends at its first NUL, and characters cp1251 cannot hold are replaced
  // before the lines are split.
  text = text.substr(0, text.find(u'\0'));
  InsertLines(e, SplitPastedLines(ToCodePage(text)));
}

void ReplaceSelection(TEditInfo& e, std::string_view cp1251) { InsertLines(e, AnsiTextToLines(cp1251)); }

void InsertNewLine(TEditInfo& e) {
  ClampPositions(e);
  const std::u16string& line = e.Lines[e.Caret.Line];
  size_t indent = 0;
  while (indent < line.size() && line[indent] <= 32) ++indent;
  // line is read while the arguments are built, before the step changes Lines; two entries make
  // the break, the second carries the indent.
  RecordEditStep(e, 1, 0, {std::u16string(), line.substr(0, indent)}, e.Caret);
}

void DeleteChar(TEditInfo& e, bool backward) {
  ClampPositions(e);
  if (HasSelection(e)) {
    DeleteSelection(e, 0);
    return;
  }
  TextPos& c = e.Caret;
  const int len = LineLength(e, c.Line);
  if (backward) {
    if (c.Column > 0) {
      // The caret moves first so the step is recorded at the deleted character's position.
      --c.Column;
      RecordEditStep(e, 0, 0, {e.Lines[c.Line].substr(c.Column, 1)}, c);
    } else if (c.Line > 0) {
      // At column 0 Backspace joins with the previous line: the caret goes to its end and the
      // break is removed. At (0, 0) nothing happens.
      c = LineEnd(e, c.Line - 1);
      RecordEditStep(e, 0, 0, {std::u16string(), std::u16string()}, c);
    }
  } else {
    // At the end of the last line Delete does nothing.
    if (c.Column < len)
      RecordEditStep(e, 0, 0, {e.Lines[c.Line].substr(c.Column, 1)}, c);
    else if (c.Line + 1 < LineCount(e))
      RecordEditStep(e, 0, 0, {std::u16string(), std::u16string()}, c);
  }
}

void TypeChar(TEditInfo& e, unsigned char ansi) {
  ClampPositions(e);
  if (HasSelection(e)) {
    if (ansi == 9) {
      BlockIndent(e);
      return;
    }
    // The removal leaves the caret at the selection start, so the character replaces the selection
    // there.
    DeleteSelection(e, 1);
  }
  RecordEditStep(e, 1, 0, {std::u16string(1, platform::Utf16Of1251(ansi))}, e.Caret);
}

void MoveCaretColumn(TEditInfo& e, int n) {
  ClampPositions(e);
  const int len = LineLength(e, e.Caret.Line);
  // The sum is taken in 64 bits so an n near INT_MAX cannot overflow; the caret stays within its
  // line.
  int64_t column = std::clamp(e.Caret.Column, 0, len);
  e.Caret.Column = static_cast<int32_t>(std::clamp<int64_t>(column + n, 0, len));
  // With shift the move extends the selection from the anchor; without it the selection is
  // dropped.
  if (e.ShiftHeld)
    e.ActiveEnd = e.Caret;
  else
    ClearSelection(e);
  ClampPositions(e);
  EnsureCaretVisible(e);
}

void MoveCaretLine(TEditInfo& e, int n) {
  ClampPositions(e);
  // The caret keeps its pixel x, not its column, so it lands on the nearest boundary of the new
  // line even where TABs or leading spaces differ.
  const TPixel x = ColumnToX(e, e.Lines[e.Caret.Line], e.Caret.Column);
  e.Caret.Line = static_cast<int32_t>(std::clamp<int64_t>(int64_t{e.Caret.Line} + n, 0, LineCount(e) - 1));
  e.Caret.Column = XToColumn(e, e.Lines[e.Caret.Line], x);
  if (e.ShiftHeld)
    e.ActiveEnd = e.Caret;
  else
    ClearSelection(e);
  ClampPositions(e);
  EnsureCaretVisible(e);
}

void ShiftDown(TEditInfo& e) {
  // Auto-repeat of the shift key does not re-anchor an existing selection.
  if (e.ShiftHeld) return;
  e.ShiftHeld = true;
  // Anchoring at the caret makes the next move extend from where the caret stands.
  if (!HasSelection(e)) e.Anchor = e.ActiveEnd = e.Caret;
}

// ---- Undo ------------------------------------------------------------------------------------------

bool CanUndo(const TEditInfo& e) { return e.Current != e.Oldest; }
bool CanRedo(const TEditInfo& e) { return e.Current != e.Newest; }

void RecordEditStep(TEditInfo& e, uint8_t kind, uint8_t grouped, TStrArr text, TextPos at) {
  // A new step overwrites the slot at Current and drops every step that could have been redone.
  TCorrection& step = e.Steps[e.Current];
  step.Kind = kind;
  step.Grouped = grouped;
  step.Line = at.Line;
  step.Column = at.Column;
  step.Text = std::move(text);
  e.Newest = (e.Current + 1) % kUndoRing;
  // A full ring gives up its oldest step, so at most kUndoRing - 1 steps can be undone.
  if (e.Newest == e.Oldest) e.Oldest = (e.Oldest + 1) % kUndoRing;
  // Applies the step just stored and advances Current past it.
  EditRedo(e);
}

void EditUndo(TEditInfo& e) {
  if (!CanUndo(e)) return;
  // Current backs up onto the last applied step, which is applied in reverse.
  e.Current = (e.Current + kUndoRing - 1) % kUndoRing;
  ApplyEditStep(e, e.Steps[e.Current], true);
}

void EditRedo(TEditInfo& e) {
  if (!CanRedo(e)) return;
  ApplyEditStep(e, e.Steps[e.Current], false);
  e.Current = (e.Current + 1) % kUndoRing;
}

void ApplyEditStep(TEditInfo& e, const TCorrection& step, bool backward) {
  Notify(e);
  if (e.Lines.empty()) e.Lines.emplace_back();
  // An insertion undone or a deletion redone removes text; the other two cases insert it.
  const bool removing = (step.Kind == 1) == backward;
  const TStrArr& text = step.Text;
  const int n = static_cast<int>(text.size());
  if (n == 0) {
    // An empty step changes nothing; going forward it still scrolls the caret into view.
    if (!removing) EnsureCaretVisible(e);
    ClampPositions(e);
    return;
  }
  const int H = n - 1;
  // A step always fits the text it was recorded on; one that does not is not applied outside it.
  const int L = std::clamp(step.Line, 0, LineCount(e) - 1);
  const int C = std::clamp(step.Column, 0, LineLength(e, L));
  if (removing) {
    // A step that needs more lines than there are is dropped.
    if (L + H >= LineCount(e)) return;
    // If the shrinking line is as wide as the extent, the extent may have to shrink, and only a
    // full recalculation finds the new widest line; otherwise the extent can only grow.
    bool wide = LineReachesExtent(e, e.Lines[L]);
    if (n == 1) {
      e.Lines[L].erase(C, text[0].size());
    } else {
      for (int i = L + 1; i <= L + H; ++i) wide = wide || LineReachesExtent(e, e.Lines[i]);
      const std::u16string& last = e.Lines[L + H];
      // Example: "abX" and "Ycd" with the step {"X", "Y"} at (0, 2): "ab" plus what follows the
      // first 1 character of the last line gives "abcd".
      std::u16string joined = e.Lines[L].substr(0, C);
      joined.append(last, std::min(text[H].size(), last.size()));
      e.Lines[L] = std::move(joined);
      e.Lines.erase(e.Lines.begin() + L + 1, e.Lines.begin() + L + H + 1);
      UpdateVerticalBar(e);
    }
    if (wide && e.DeferExtent)
      e.ExtentStale = true;
    else if (wide)
      RecalcHorizontalExtent(e);
    else
      ExtendForLine(e, e.Lines[L]);
    e.Caret = {L, C};
  } else {
    if (n == 1) {
      e.Lines[L].insert(C, text[0]);
      ExtendForLine(e, e.Lines[L]);
      e.Caret = {L, C + static_cast<int>(text[0].size())};
    } else {
      // The line is cut at C below, so it may shrink and the same extent rule applies.
      const bool wide = LineReachesExtent(e, e.Lines[L]);
      // Example: inserting {"X", "Y"} at (0, 2) of "abcd" gives "abX" and "Ycd", with the caret at
      // (1, 1).
      std::u16string tail = e.Lines[L].substr(C);
      e.Lines[L].resize(C);
      e.Lines[L] += text[0];
      e.Lines.insert(e.Lines.begin() + L + 1, text.begin() + 1, text.end());
      e.Lines[L + H] += tail;
      if (wide && e.DeferExtent) {
        e.ExtentStale = true;
      } else if (wide) {
        RecalcHorizontalExtent(e);
      } else {
        for (int i = L; i <= L + H; ++i) ExtendForLine(e, e.Lines[i]);
      }
      e.Caret = {L + H, static_cast<int>(text[H].size())};
      UpdateVerticalBar(e);
    }
    EnsureCaretVisible(e);
  }
  ClampPositions(e);
}

// ---- Measuring and scrolling --------------------------------------------------------------------

int EightWidth(const TEditInfo& e) { return std::max(1, static_cast<int>(e.Metrics->CharWidth(u'8'))); }
// At least 1, so VisibleLines and HitTest never divide by zero.
int LineHeight(const TEditInfo& e) { return std::max(1, e.Metrics->Height); }
int LeftMargin(const TEditInfo& e) { return 2 * EightWidth(e); }

// Leading spaces are two "8" widths each; any other character, TAB included, ends the leading run.
// A TAB goes to the next stop, stops being 8 widths apart from the margin. Example with "8" 8 wide
// (margin 16, stops 64 apart): x 16 and x 20 both go to 80; x 73 goes to 144, as a TAB starting
// within w - 1 pixels of a stop passes it.
void AdvanceX(const TEditInfo& e, TPixel& x, bool& leading, char16_t c) {
  const TPixel w = EightWidth(e);
  if (c != u' ') leading = false;
  if (c == u' ' && leading) {
    x += 2 * w;
  } else if (c == u'\t') {
    const TPixel m = LeftMargin(e), stop = 8 * w;
    const TPixel y = x + w - 1;
    TPixel r = (y - m) % stop;
    // % keeps the sign of the dividend, so a position left of the margin is brought back into
    // 0..stop - 1.
    if (r < 0) r += stop;
    x = y - r + stop;
  } else {
    x += e.Metrics->CharWidth(c);
  }
}

TPixel ColumnToX(const TEditInfo& e, std::u16string_view line, int column) {
  TPixel x = LeftMargin(e);
  bool leading = true;
  const int n = std::clamp(column, 0, static_cast<int>(line.size()));
  for (int i = 0; i < n; ++i) AdvanceX(e, x, leading, line[i]);
  return x;
}

// Returns the boundary nearest x, ties going left. Example with "abc", margin 16, width 8: x 21
// gives 1, x 19 gives 0; an x at or left of the margin gives 0 and one past the end gives the line
// length.
int XToColumn(const TEditInfo& e, std::u16string_view line, TPixel x) {
  TPixel prev = LeftMargin(e), cur = LeftMargin(e);
  bool leading = true;
  for (int i = 0; i < static_cast<int>(line.size()); ++i) {
    if (cur >= x) return std::max(0, (prev + cur) / 2 >= x ? i - 1 : i);
    prev = cur;
    AdvanceX(e, cur, leading, line[i]);
  }
  return static_cast<int>(line.size());
}

int VisibleLines(const TEditInfo& e) { return std::max(0, e.ClientHeight / LineHeight(e)); }
// Two widths are taken off for the left margin.
int VisibleColumns(const TEditInfo& e) { return std::max(0, e.ClientWidth / EightWidth(e) - 2); }

TScrollBar GetEditScrollInfo(const TEditInfo& e, TBar bar) {
  TScrollBar info = bar == TBar::Horizontal ? e.HBar : e.VBar;
  if (bar == TBar::Vertical) {
    info.Max = info.Min + LineCount(e) - 1;
    info.Page = VisibleLines(e);
  } else {
    info.Max = info.Min + e.HorzExtent - 1;
  }
  // The page is capped to the range and the position kept so the last page ends at Max. Example:
  // 10 lines, Min 1, page 4: Max 10, Pos held within 1..7.
  info.Page = std::min(info.Page, info.Max - info.Min + 1);
  info.Pos = std::max(info.Min, std::min(info.Pos, info.Max - info.Page + 1));
  return info;
}

void SetEditScrollInfo(TEditInfo& e, TBar bar, TScrollBar info) {
  if (bar == TBar::Horizontal) e.HorzExtent = info.Max - info.Min + 1;
  // A bar is disabled when the whole range fits in one page.
  info.Enabled = !(info.Max < info.Min + info.Page);
  info.Pos = std::max(info.Min, std::min(info.Pos, info.Max - std::max(info.Page, 1) + 1));
  StoredBar(e, bar) = info;
}

TextPos GetScrollOrigin(const TEditInfo& e) {
  TScrollBar h = GetEditScrollInfo(e, TBar::Horizontal), v = GetEditScrollInfo(e, TBar::Vertical);
  // Positions are made 0-based: a bar at its Min shows line or column 0.
  return {v.Pos - v.Min, h.Pos - h.Min};
}

int PixelsToColumns(const TEditInfo& e, TPixel pixels) {
  // Kept within a quarter of the int range so Min + columns - 1 and later scroll sums stay in
  // range.
  return static_cast<int>(std::clamp<TPixel>(pixels / EightWidth(e), INT32_MIN / 4, INT32_MAX / 4));
}

int WidestLineColumns(const TEditInfo& e) {
  TPixel widest = 0;
  for (const auto& line : e.Lines) widest = std::max(widest, ColumnToX(e, line, static_cast<int>(line.size())));
  return PixelsToColumns(e, widest);
}

void RecalcHorizontalExtent(TEditInfo& e) {
  TPixel widest = 0;
  // Sets the extent outright, so it can shrink; widths include the left margin.
  for (const auto& line : e.Lines) widest = std::max(widest, ColumnToX(e, line, static_cast<int>(line.size())));
  GrowHorizontalExtent(e, GetEditScrollInfo(e, TBar::Horizontal), false, widest);
}

void ExtendForLine(TEditInfo& e, std::u16string_view line) {
  // Grow-only: a line narrower than the extent leaves it unchanged.
  GrowHorizontalExtent(e, GetEditScrollInfo(e, TBar::Horizontal), true,
                       ColumnToX(e, line, static_cast<int>(line.size())));
}

bool LineReachesExtent(const TEditInfo& e, std::u16string_view line) {
  // Equal counts: such a line may be the one that sets the extent.
  return PixelsToColumns(e, ColumnToX(e, line, static_cast<int>(line.size()))) >= e.HorzExtent;
}

void UpdateVerticalBar(TEditInfo& e) {
  TScrollBar info = GetEditScrollInfo(e, TBar::Vertical);
  info.Page = VisibleLines(e);
  SetEditScrollInfo(e, TBar::Vertical, info);
}

void UpdateScrollBars(TEditInfo& e) {
  TScrollBar info = GetEditScrollInfo(e, TBar::Horizontal);
  info.Page = VisibleColumns(e);
  SetEditScrollInfo(e, TBar::Horizontal, info);
  UpdateVerticalBar(e);
}

void ScrollBy(TEditInfo& e, TBar bar, int n) {
  TScrollBar info = GetEditScrollInfo(e, bar);
  // The 64-bit sum is clamped to half the int range; SetEditScrollInfo then clamps it to the bar's
  // range.
  info.Pos = static_cast<int>(std::clamp<int64_t>(int64_t{info.Pos} + n, INT32_MIN / 2, INT32_MAX / 2));
  SetEditScrollInfo(e, bar, info);
}

void SetScrollPos(TEditInfo& e, TBar bar, int pos) {
  TScrollBar info = GetEditScrollInfo(e, bar);
  info.Pos = pos;
  SetEditScrollInfo(e, bar, info);
}

void EnsureVisible(TEditInfo& e, TextPos p) {
  TextPos origin = GetScrollOrigin(e);
  const int lines = VisibleLines(e);
  // Scrolls vertically the least that brings the line into the visible rows.
  if (p.Line < origin.Line)
    ScrollBy(e, TBar::Vertical, p.Line - origin.Line);
  else if (p.Line > origin.Line + lines - 1)
    ScrollBy(e, TBar::Vertical, p.Line - (origin.Line + lines - 1));
  // No horizontal scroll for a line outside the text.
  if (!LineInside(e, p.Line)) return;
  const int k = PixelsToColumns(e, ColumnToX(e, e.Lines[p.Line], p.Column));
  const int columns = VisibleColumns(e);
  // The column is the position's pixel x, margin included, in "8" widths. Example: 20 visible
  // columns from column 0 and a caret at 25 scroll right by 25 - 19 = 6.
  if (k < origin.Column + 1)
    ScrollBy(e, TBar::Horizontal, k - (origin.Column + 1));
  else if (k > origin.Column + columns - 1)
    ScrollBy(e, TBar::Horizontal, k - (origin.Column + columns - 1));
}

void EnsureCaretVisible(TEditInfo& e) { EnsureVisible(e, e.Caret); }

// ---- Mouse -----------------------------------------------------------------------------------------

TextPos HitTest(const TEditInfo& e, int x, int y) {
  const TextPos origin = GetScrollOrigin(e);
  TextPos p;
  // The row is clamped into the text, so a click below the last line hits the last line.
  p.Line = std::clamp(y / LineHeight(e) + origin.Line, 0, LineCount(e) - 1);
  // The scroll offset in pixels turns the client x into a line x.
  p.Column = XToColumn(e, e.Lines[p.Line], x + TPixel{EightWidth(e)} * origin.Column);
  return p;
}

void MouseDown(TEditInfo& e, int x, int y) {
  if (e.Lines.empty() || e.Dragging) return;
  e.Dragging = true;
  e.Caret = HitTest(e, x, y);
  // With shift held the old anchor stays and the click extends the selection.
  if (!e.ShiftHeld) e.Anchor = e.Caret;
  e.ActiveEnd = e.Caret;
  ClampPositions(e);
}

void MouseMove(TEditInfo& e, int x, int y) {
  if (!e.Dragging || e.Lines.empty()) return;
  // Only the active end follows the mouse; the anchor stays where the drag began.
  e.Caret = e.ActiveEnd = HitTest(e, x, y);
}

void MouseUp(TEditInfo& e) { e.Dragging = false; }

void MouseDoubleClick(TEditInfo& e, int x, int y) {
  if (e.Lines.empty() || e.Dragging) return;
  e.Caret = HitTest(e, x, y);
  const std::u16string& line = e.Lines[e.Caret.Line];
  int a = std::min<int>(e.Caret.Column, static_cast<int>(line.size())), b = a;
  while (a > 0 && line[a - 1] > 32) --a;
  while (b < static_cast<int>(line.size()) && line[b] > 32) ++b;
  e.Anchor = {e.Caret.Line, a};
  e.ActiveEnd = {e.Caret.Line, b};
}

}  // namespace editor
