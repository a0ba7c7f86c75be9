// The text control's text model headless: text in and out, offsets, every editing operation with its
// undo, the undo ring at its edges, measuring and scrolling.
#include <gtest/gtest.h>

#include <functional>

#include "editor/edit_keys.h"
#include "editor/edit_text.h"
#include "tests/editor/edit_fixture.h"

namespace editor {
namespace {

using test::Lines;
using test::MakeEdit;
using Strings = std::vector<std::string>;


// Each case goes through EditSetText, then checks the line split, EditTextLength and GetTextAnsi.
// A line break counts two characters, so "a\rb" gives the lines "a" and "b", length 1 + 2 + 1 = 4,
// and comes back as "a\r\nb".
TEST(EditText, TextInAndOut) {
  struct Case {
    std::string in;
    Strings lines;
    int64_t length;
    std::string out;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b", ""}, 6, "a\r\nb\r\n"},
      {"a\rb", {"a", "b"}, 4, "a\r\nb"},                // a lone CR breaks the line
      {"a\nb", {"a\nb"}, 3, "a\nb"},                    // a lone LF stays a character
      {"a\r\r\nb", {"a", "", "b"}, 6, "a\r\n\r\nb"},
      {"", {""}, 0, ""},                                // always one line, even for no text
      {"\r\n", {"", ""}, 2, "\r\n"},
      {std::string("ab\0cd", 5), {"ab"}, 2, "ab"},      // a message's text ends at its NUL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    TEditInfo e = MakeEdit({});
    EditSetText(e, c.in);
    EXPECT_EQ(Lines(e), c.lines);
    EXPECT_EQ(EditTextLength(e), c.length);
    EXPECT_EQ(GetTextAnsi(e, false, 0), c.out);
  }
}

// Bytes 1 to 255 go in and must come out unchanged. NUL is left out because the text ends there,
// and CR is left out because a lone CR comes back as CR LF, as the cases above show.
TEST(EditText, Cp1251BytesSurviveBothWays) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != '\r') all += static_cast<char>(b);
  TEditInfo e = MakeEdit({});
  EditSetText(e, all);
  EXPECT_EQ(GetTextAnsi(e, false, 0), all);
  EditSetText(e, "\xC6\xF9\xB9");  // Жщ№
  // The lines hold UTF-16 code units, so each byte is stored as its Unicode character and not as
  // the byte itself.
  EXPECT_EQ(e.Lines[0], (std::u16string{0x0416, 0x0449, 0x2116}));
}

// The text is "ab" CR LF "c". EditGetText copies at most the limit's count of characters, returns
// that count and writes a NUL after them.
TEST(EditText, GetTextStopsAtItsLimit) {
  TEditInfo e = MakeEdit({"ab", "c"});
  // The buffer starts filled with 'x', so the checks can see that the NUL is really written.
  char buffer[16] = "xxxxxxxxxxxxxxx";
  // A limit of 3 cuts inside the line break: "ab" and the CR, then the NUL at index 3, which the
  // four-byte compare below covers.
  EXPECT_EQ(EditGetText(e, 3, buffer), 3);
  EXPECT_EQ(std::string(buffer, 4), std::string("ab\r\0", 4));
  EXPECT_EQ(EditGetText(e, 4, buffer), 4);
  EXPECT_EQ(std::string(buffer), "ab\r\n");
  EXPECT_EQ(EditGetText(e, 0, buffer), 0);  // no room but for the NUL
  EXPECT_EQ(buffer[0], '\0');
  // The selection runs from (0,1) to (1,1): "b", CR LF and "c", which is 1 + 2 + 1 = 4 characters.
  e.Anchor = {0, 1};
  e.ActiveEnd = {1, 1};
  EXPECT_EQ(SelectionLength(e), 4);
  EXPECT_EQ(CopySelectionTo(e, 100, buffer), 4);
  EXPECT_EQ(std::string(buffer), "b\r\nc");
}

TEST(EditText, OffsetsToPositions) {
  TEditInfo e = MakeEdit({"ab", "", "cde"});
  struct Case {
    int64_t offset;
    TextPos pos;
  } cases[] = {
      {-1, {0, 0}}, {0, {0, 0}}, {2, {0, 2}}, {3, {1, 0}}, {4, {1, 0}},
      {5, {2, 0}},  {6, {2, 0}}, {9, {2, 3}}, {10, {2, 3}}, {1000000, {2, 3}},
  };
  // An offset between a CR and its LF (3 or 5) maps to the start of the next line. Offsets below 0
  // clamp to the start and those past 9 clamp to the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(OffsetToPos(e, c.offset), c.pos);
  }
  EditSetSel(e, -1, -1);  // what a clean check hands over: the start, never column -1
  EXPECT_EQ(e.Caret, (TextPos{0, 0}));
  EditSetSel(e, 1, 7);
  EXPECT_EQ(e.Anchor, (TextPos{0, 1}));
  EXPECT_EQ(e.ActiveEnd, (TextPos{2, 1}));
  EXPECT_EQ(e.Caret, (TextPos{2, 1}));
}

// Selecting all on a text of one empty line spans nothing and selects an empty string.
TEST(EditText, SelectAllOnAnEmptyControl) {
  TEditInfo e;
  EditSetText(e, "");
  SelectAll(e);
  EXPECT_EQ(e.ActiveEnd, (TextPos{0, 0}));
  EXPECT_EQ(GetTextAnsi(e, true, 0), "");
  TEditInfo fresh;  // straight from creation
  SelectAll(fresh);
  // Even with no text ever set, the extent after recalculation is 2, which matches the 16-pixel
  // margin at 8 pixels a column.
  RecalcHorizontalExtent(fresh);
  EXPECT_EQ(fresh.HorzExtent, 2);
}

// One editing operation: the text and selection before, what is done, the text and caret after and
// how many undo steps it recorded. Every case also undoes all its steps back to the start.
struct EditCase {
  const char* name;
  Strings before;
  // Equal anchor and active end (both default here) mean no selection; the caret is set on its
  // own.
  TextPos caret, anchor, active;
  // Copied into ShiftHeld. With a block selected, Tab then unindents instead of indenting.
  bool shift;
  std::function<void(TEditInfo&, test::TStringClipboard&)> op;
  Strings after;
  TextPos caretAfter;
  // The expected count of OnChange notifications and of undo steps. Replacing a selection counts
  // two: one for the removal and one for the insertion.
  int steps;
};

TEST(EditText, EditingOperations) {
  // type and paste build an operation from a character or a UTF-16 string, so each case row stays
  // one call.
  auto type = [](char c) { return [c](TEditInfo& e, test::TStringClipboard&) { TypeChar(e, c); }; };
  auto paste = [](std::u16string t) { return [t](TEditInfo& e, test::TStringClipboard&) { PasteWide(e, t); }; };
  const EditCase cases[] = {
      {"type", {"ab"}, {0, 1}, {}, {}, false, type('x'), {"axb"}, {0, 2}, 1},
      {"type over a selection", {"abc"}, {0, 2}, {0, 0}, {0, 2}, false, type('x'), {"xc"}, {0, 1}, 2},
      {"type Cyrillic", {""}, {0, 0}, {}, {}, false, type('\xC6'), {"#"}, {0, 1}, 1},
      {"tab without selection", {"a"}, {0, 0}, {}, {}, false, type('\t'), {"\ta"}, {0, 1}, 1},
      {"enter copies the indentation", {"  x"}, {0, 3}, {}, {}, false,
       [](TEditInfo& e, auto&) { InsertNewLine(e); }, {"  x", "  "}, {1, 2}, 1},
      {"enter in the middle", {" \tab"}, {0, 3}, {}, {}, false, [](TEditInfo& e, auto&) { InsertNewLine(e); },
       {" \ta", " \tb"}, {1, 2}, 1},
      {"backspace joins lines", {"ab", "cd"}, {1, 0}, {}, {}, false,
       [](TEditInfo& e, auto&) { DeleteChar(e, true); }, {"abcd"}, {0, 2}, 1},
      {"backspace at the start", {"ab"}, {0, 0}, {}, {}, false, [](TEditInfo& e, auto&) { DeleteChar(e, true); },
       {"ab"}, {0, 0}, 0},
      {"backspace a character", {"ab"}, {0, 2}, {}, {}, false, [](TEditInfo& e, auto&) { DeleteChar(e, true); },
       {"a"}, {0, 1}, 1},
      {"delete joins lines", {"ab", "cd"}, {0, 2}, {}, {}, false,
       [](TEditInfo& e, auto&) { DeleteChar(e, false); }, {"abcd"}, {0, 2}, 1},
      {"delete at the end of the text", {"ab"}, {0, 2}, {}, {}, false,
       [](TEditInfo& e, auto&) { DeleteChar(e, false); }, {"ab"}, {0, 2}, 0},
      {"delete a selection over lines", {"abc", "def", "ghi"}, {2, 1}, {0, 1}, {2, 1}, false,
       [](TEditInfo& e, auto&) { DeleteChar(e, false); }, {"ahi"}, {0, 1}, 1},
      {"block indent", {"a", "b", "c", "d"}, {1, 0}, {1, 0}, {2, 1}, false, type('\t'), {"a", " b", " c", "d"},
       {1, 0}, 2},
      {"block unindent", {" a", "\tb", "c", ""}, {0, 0}, {0, 0}, {3, 0}, true, type('\t'), {"a", "b", "c", ""},
       {0, 0}, 2},
      {"paste breaks at CR LF, CR and LF", {"ab"}, {0, 1}, {}, {}, false, paste(u"x\ny\r\nz\rw"),
       {"ax", "y", "z", "wb"}, {3, 1}, 1},
      {"paste over a selection", {"abc"}, {0, 0}, {0, 1}, {0, 3}, false, paste(u"X\r\n"), {"aX", ""}, {1, 0}, 2},
      {"paste maps what cp1251 lacks", {""}, {0, 0}, {}, {}, false, paste(std::u16string{0x4E2D, 'a'}), {"?a"},
       {0, 2}, 1},
      {"replace with nothing", {"ab"}, {0, 1}, {}, {}, false,
       [](TEditInfo& e, auto&) { ReplaceSelection(e, ""); }, {"ab"}, {0, 1}, 1},
      {"replace a selection", {"abc"}, {0, 0}, {0, 2}, {0, 1}, false,
       [](TEditInfo& e, auto&) { ReplaceSelection(e, "X\rY"); }, {"aX", "Yc"}, {1, 1}, 2},
      {"cut with nothing selected stays at the caret", {"ab", "cd"}, {1, 1}, {}, {}, false,
       [](TEditInfo& e, test::TStringClipboard& cb) { EditCut(e, cb); }, {"ab", "cd"}, {1, 1}, 1},
      {"clear with nothing selected", {"ab", "cd"}, {1, 2}, {}, {}, false,
       [](TEditInfo& e, auto&) { EditClear(e); }, {"ab", "cd"}, {1, 2}, 1},
      {"cut a selection", {"abc"}, {0, 3}, {0, 1}, {0, 3}, false,
       [](TEditInfo& e, test::TStringClipboard& cb) { EditCut(e, cb); }, {"a"}, {0, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEditInfo e = MakeEdit(c.before);
    e.Caret = c.caret;
    e.Anchor = c.anchor;
    e.ActiveEnd = c.active;
    e.ShiftHeld = c.shift;
    test::TStringClipboard clipboard;
    int notified = 0;
    // One notification per recorded step is expected, so this counter must equal steps.
    e.OnChange = [&notified] { ++notified; };
    c.op(e, clipboard);
    EXPECT_EQ(Lines(e), c.after);
    EXPECT_EQ(e.Caret, c.caretAfter);
    EXPECT_EQ(notified, c.steps);
    // The ring distance from Oldest to Current must also equal steps. It is taken modulo kUndoRing
    // so that a wrapped Current still counts right.
    EXPECT_EQ((e.Current - e.Oldest + kUndoRing) % kUndoRing, c.steps);
    // Undoing exactly the expected steps must give the start text with nothing left to undo, so no
    // step went uncounted.
    for (int i = 0; i < c.steps; ++i) EditUndo(e);
    EXPECT_EQ(Lines(e), c.before);
    EXPECT_FALSE(CanUndo(e));
  }
}

// Each selection end sits at column 3, the end of a three-character line. Unindent removes the
// leading space, so the ends must be pulled back to column 2.
TEST(EditText, UnindentLeavesNoSelectionEndPastItsLine) {
  TEditInfo e = MakeEdit({" ab", " cd"});
  e.ShiftHeld = true;
  e.Anchor = {0, 3};
  e.ActiveEnd = e.Caret = {1, 3};
  TypeChar(e, '\t');
  EXPECT_EQ(Lines(e), (Strings{"ab", "cd"}));
  EXPECT_EQ(e.Caret, (TextPos{1, 2}));
  EXPECT_EQ(e.Anchor, (TextPos{0, 2}));
  EXPECT_EQ(e.ActiveEnd, (TextPos{1, 2}));
  DeleteChar(e, true);  // removes what is selected inside the text, nothing past it
  // From (0,2) to (1,2), the break and "cd" go, leaving just "ab".
  EXPECT_EQ(Lines(e), (Strings{"ab"}));
}

// Shift+Tab over a block is one step a line; its extent is what recalculating at each step as wide
// as the extent would give, though the block measures all lines only once.
TEST(EditText, BlockUnindentKeepsItsStepsAndTheExtent) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Text;
    int FirstLine, LastLine;
    int WidenFirst;  // type into line 0's leading spaces first: the extent then stands above the widest line
  } cases[] = {
      {"every line as wide as the extent", {"  abc", "  abc", "  abc", "  abc"}, 0, 3, 0},
      {"widest line outside the block", {" a", " b", "  wwwwwwwwwww", " c"}, 0, 1, 0},
      {"a TAB removed widens the line", {"\t          x", " a", "\t          y"}, 0, 2, 0},
      {"extent above every line", {"    x", " a", " b"}, 1, 2, 1},
      {"lines without indentation", {"a", " bb", "c"}, 0, 2, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditInfo block = MakeEdit(c.Text);
    if (c.WidenFirst) {
      block.Caret = {0, 1};
      TypeChar(block, 'a');
    }
    // stepwise copies the text as it was before the block unindent. It replays the unindent one
    // line at a time with RecordEditStep, so the two results can be compared.
    TEditInfo stepwise = block;
    block.ShiftHeld = true;
    block.Anchor = {c.FirstLine, 0};
    // The anchor at column 0 of FirstLine starts the block there, and the active end at column 1
    // of LastLine puts that line in the block.
    block.ActiveEnd = block.Caret = {c.LastLine, 1};
    const int32_t before = block.Current;
    TypeChar(block, '\t');
    for (int line = c.FirstLine; line <= c.LastLine; ++line) {
      // Only a line whose first character is at or below 32 (a space, tab or other control) loses
      // it. Empty lines and others are skipped, as the block is expected to do.
      if (stepwise.Lines[line].empty() || stepwise.Lines[line][0] > 32) continue;
      stepwise.Caret = {line, 0};
      RecordEditStep(stepwise, 0, 0, {stepwise.Lines[line].substr(0, 1)}, {line, 0});
    }
    EXPECT_EQ(Lines(block), Lines(stepwise));
    EXPECT_EQ(block.HorzExtent, stepwise.HorzExtent);
    EXPECT_GE(block.HorzExtent, WidestLineColumns(block));
    // Both must record the same number of steps: one for each line that lost a character.
    EXPECT_EQ(block.Current - before, stepwise.Current - before);
    // The block leaves no extent deferred once it has measured its lines.
    EXPECT_FALSE(block.DeferExtent);
    // Each line comes back with an undo of its own.
    const int32_t steps = block.Current - before;
    for (int32_t i = 0; i < steps; ++i) EditUndo(block);
    TEditInfo start = MakeEdit(c.Text);
    if (c.WidenFirst) {
      start.Caret = {0, 1};
      TypeChar(start, 'a');
    }
    EXPECT_EQ(Lines(block), Lines(start));
  }
}

TEST(EditText, UndoLeavesPositionsInsideTheText) {
  TEditInfo e = MakeEdit({"abc"});
  e.Caret = {0, 3};
  InsertNewLine(e);
  TypeChar(e, 'x');
  TypeChar(e, 'y');
  e.Anchor = {1, 0};
  e.ActiveEnd = {1, 2};
  EditUndo(e);
  EditUndo(e);
  EditUndo(e);
  EXPECT_EQ(Lines(e), (Strings{"abc"}));
  EXPECT_EQ(e.Anchor.Line, 0);
  EXPECT_EQ(e.ActiveEnd.Line, 0);
  EXPECT_LE(e.ActiveEnd.Column, 3);
  test::TStringClipboard clipboard;
  // Copying must succeed for whatever selection the undos left; only an empty selection may make
  // it return false.
  EXPECT_TRUE(CopyToClipboard(e, clipboard) || !HasSelection(e));
}

TEST(EditUndo, ThreeCharactersUndoneAndRedone) {
  TEditInfo e = MakeEdit({""});
  for (char c : std::string("abc")) TypeChar(e, c);
  for (int i = 0; i < 3; ++i) EditUndo(e);
  EXPECT_EQ(Lines(e), (Strings{""}));
  for (int i = 0; i < 3; ++i) EditRedo(e);
  EXPECT_EQ(Lines(e), (Strings{"abc"}));
  int notified = 0;
  e.OnChange = [&notified] { ++notified; };
  EditRedo(e);  // nothing left to redo: no change, no notification
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(Lines(e), (Strings{"abc"}));
}

// 1100 characters are typed as 1100 steps, but only the latest 1023 can be undone. That leaves
// 1100 − 1023 = 77 characters, and redo then brings all 1100 back.
TEST(EditUndo, RingKeeps1023Steps) {
  TEditInfo e = MakeEdit({""});
  for (int i = 0; i < 1100; ++i) TypeChar(e, 'a' + i % 26);
  int undone = 0;
  while (CanUndo(e)) {
    EditUndo(e);
    ++undone;
  }
  EXPECT_EQ(undone, 1023);
  EXPECT_EQ(e.Lines[0].size(), 1100u - 1023u);
  while (CanRedo(e)) EditRedo(e);
  EXPECT_EQ(e.Lines[0].size(), 1100u);
}

// After "abc" and two undos, the text is "a". Typing 'z' records a new step that drops the two
// redoable ones, so the redo below does nothing and the text stays "az".
TEST(EditUndo, NewStepDropsTheRedoableOnes) {
  TEditInfo e = MakeEdit({""});
  for (char c : std::string("abc")) TypeChar(e, c);
  EditUndo(e);
  EditUndo(e);
  TypeChar(e, 'z');
  EXPECT_FALSE(CanRedo(e));
  EditRedo(e);
  EXPECT_EQ(Lines(e), (Strings{"az"}));
}

TEST(EditUndo, LineJoinUndoneSplitsAgain) {
  TEditInfo e = MakeEdit({"ab", "cd"});
  e.Caret = {1, 0};
  DeleteChar(e, true);
  EditUndo(e);
  EXPECT_EQ(Lines(e), (Strings{"ab", "cd"}));
  EXPECT_EQ(e.Caret, (TextPos{1, 0}));
}

// OnChange runs before each change lands, so it records the text as it was: "ab" before typing
// 'c', "abc" before the undo, and "ab" before the redo.
TEST(EditUndo, NotificationComesBeforeTheChange) {
  TEditInfo e = MakeEdit({"ab"});
  std::vector<std::string> seen;
  e.OnChange = [&] { seen.push_back(Lines(e)[0]); };
  e.Caret = {0, 2};
  TypeChar(e, 'c');
  EditUndo(e);
  EditRedo(e);
  EXPECT_EQ(seen, (Strings{"ab", "abc", "ab"}));
}

// The window is 34 pixels high, two lines of 17, so 30 new lines and 40 characters scroll it down
// and right first.
TEST(EditUndo, NewTextStartsANewHistory) {
  TEditInfo e = MakeEdit({"old"}, 80, 34);
  e.Caret = {0, 3};
  for (int i = 0; i < 30; ++i) InsertNewLine(e);
  for (int i = 0; i < 40; ++i) TypeChar(e, 'x');
  ASSERT_GT(GetScrollOrigin(e).Line, 0);
  ASSERT_GT(GetScrollOrigin(e).Column, 0);
  // EditSetText drops both undo and redo history and scrolls back to the top left.
  EditSetText(e, "new");
  EXPECT_FALSE(CanUndo(e));
  EXPECT_FALSE(CanRedo(e));
  // With no history, undo leaves the new text as it is.
  EditUndo(e);
  EXPECT_EQ(Lines(e), (Strings{"new"}));
  EXPECT_EQ(GetScrollOrigin(e), (TextPos{0, 0}));
}

// Removing from (0,1) to the end of the 24-character last line leaves only "a". The extent must
// shrink to the widest remaining line and grow back on undo.
TEST(EditExtent, FollowsTheWidestLineThroughRemovalsNearTheEnd) {
  TEditInfo e = MakeEdit({"a", "b", "cccccccccccccccccccccccc"});
  EXPECT_EQ(e.HorzExtent, WidestLineColumns(e));
  e.Anchor = {0, 1};
  e.ActiveEnd = e.Caret = {2, 24};
  DeleteChar(e, true);
  EXPECT_EQ(Lines(e), (Strings{"a"}));
  EXPECT_EQ(e.HorzExtent, WidestLineColumns(e));
  EditUndo(e);
  EXPECT_EQ(e.HorzExtent, WidestLineColumns(e));
}

// ColumnToX gives the pixel at the left of a column: the margin plus the widths of the characters
// before it.
TEST(EditMeasure, AdvanceTable) {
  TEditInfo e;  // w = 8, margin 16
  struct Case {
    std::u16string line;
    int column;
    int x;
  } cases[] = {
      {u"  x", 2, 16 + 4 * 8},    // leading spaces are two widths each
      {u"  x", 3, 16 + 5 * 8},
      {u"x  y", 3, 16 + 3 * 8},   // inner spaces are one
      {u"\t", 1, 16 + 8 * 8},     // a tab at the margin goes to the first stop
      {u"abcdefg\t", 8, 16 + 8 * 8},
      {u"abcdefgh\t", 9, 16 + 16 * 8},
      {u"", 5, 16},
  };
  // A column past the line's end, as in the empty-line case, measures as the line's end.
  for (const auto& c : cases) EXPECT_EQ(ColumnToX(e, c.line, c.column), c.x);
  // x lies one pixel short of the tab stop at 16 + 8 * 8. The tab does not stop there but goes on
  // to the next stop, 16 + 16 * 8.
  TPixel x = 16 + 8 * 8 - 1;
  bool leading = false;
  AdvanceX(e, x, leading, u'\t');
  EXPECT_EQ(x, 16 + 16 * 8);
}

// At x 20, half way across 'a', the column is still 0, and x 21 gives 1. An x left of the margin
// gives 0, and one far to the right gives 3, the line's end.
TEST(EditMeasure, XToColumnTable) {
  TEditInfo e;  // characters of "abc" start at 16, 24, 32 and end at 40
  struct Case {
    int x, column;
  } cases[] = {{-5, 0}, {16, 0}, {19, 0}, {20, 0}, {21, 1}, {24, 1}, {28, 1}, {29, 2}, {33, 3}, {39, 3}, {500, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(XToColumn(e, u"abc", c.x), c.column);
  }
}

// Lines are 17 pixels high, so 20 * 17 shows 20 lines and 10 * 17 shows 10.
TEST(EditScroll, BarsAndVisibility) {
  TEditInfo e = MakeEdit(Strings(10, "x"), 400, 20 * 17);
  UpdateScrollBars(e);
  EXPECT_FALSE(e.VBar.Enabled);  // 10 lines in a window showing 20
  EXPECT_EQ(GetScrollOrigin(e).Line, 0);
  ScrollBy(e, TBar::Vertical, 5);
  EXPECT_EQ(GetScrollOrigin(e).Line, 0);

  e = MakeEdit(Strings(100, "x"), 80, 10 * 17);  // 10 lines, 8 columns visible
  UpdateScrollBars(e);
  EXPECT_TRUE(e.VBar.Enabled);
  EnsureVisible(e, {50, 0});
  EXPECT_EQ(GetScrollOrigin(e).Line, 41);
  // A line above the origin becomes the top line.
  EnsureVisible(e, {3, 0});
  EXPECT_EQ(GetScrollOrigin(e).Line, 3);
  ScrollBy(e, TBar::Vertical, 1000);
  // Scrolling clamps at the last page, 100 − 10 = 90, and at 0 in the other direction.
  EXPECT_EQ(GetScrollOrigin(e).Line, 90);
  ScrollBy(e, TBar::Vertical, -1000);
  EXPECT_EQ(GetScrollOrigin(e).Line, 0);

  e = MakeEdit({std::string(100, 'y')}, 80, 170);
  UpdateScrollBars(e);
  // The extent in columns is the 100 characters plus the 2 columns the margin takes.
  EXPECT_EQ(e.HorzExtent, 102);
  EnsureVisible(e, {0, 40});  // k = 42 columns from the left edge
  // Column 40 becomes the last of the 8 visible columns, at origin 42 − 7 = 35.
  EXPECT_EQ(GetScrollOrigin(e).Column, 42 - 7);
  EnsureVisible(e, {0, 0});
  EXPECT_EQ(GetScrollOrigin(e).Column, 1);
  // EnsureVisible of column 0 stopped at origin 1; one more step left reaches 0.
  ScrollBy(e, TBar::Horizontal, -1);
  EXPECT_EQ(GetScrollOrigin(e).Column, 0);
}

TEST(EditCaret, ShiftAndArrowsSelect) {
  TEditInfo e = MakeEdit({"abcdefg", "xy"});
  test::TStringClipboard clipboard;
  e.Caret = {0, 2};
  // Shift down fixes the anchor at the caret, (0,2). Each Shift+Right then moves the active end,
  // which reaches column 5 after three presses.
  EditKeyDown(e, VK_SHIFT, false, true, clipboard);
  for (int i = 0; i < 3; ++i) EditKeyDown(e, VK_RIGHT, false, true, clipboard);
  EXPECT_EQ(e.Anchor, (TextPos{0, 2}));
  EXPECT_EQ(e.ActiveEnd, (TextPos{0, 5}));
  EditKeyUp(e, VK_SHIFT);
  // Right without Shift ends the selection and moves one past the old active end, from 5 to 6.
  EditKeyDown(e, VK_RIGHT, false, false, clipboard);
  EXPECT_FALSE(HasSelection(e));
  EXPECT_EQ(e.Caret, (TextPos{0, 6}));
  EditKeyDown(e, VK_DOWN, false, false, clipboard);  // the nearest column on a shorter line
  EXPECT_EQ(e.Caret, (TextPos{1, 2}));
  // Ctrl+PgUp goes to the first line and Ctrl+PgDn to the last.
  EditKeyDown(e, VK_PRIOR, true, false, clipboard);
  EXPECT_EQ(e.Caret.Line, 0);
  EditKeyDown(e, VK_NEXT, true, false, clipboard);
  EXPECT_EQ(e.Caret.Line, 1);
}

// A word here runs between spaces and takes in the brackets and the digit, so a click inside "abc"
// selects "abc(1)".
TEST(EditCaret, DoubleClickSelectsAWord) {
  TEditInfo e = MakeEdit({"x abc(1) y"});
  // "abc(1)" takes columns 2..8; a click at column 4 in pixels
  MouseDoubleClick(e, 16 + 4 * 8 + 2, 5);
  EXPECT_EQ(e.Anchor, (TextPos{0, 2}));
  EXPECT_EQ(e.ActiveEnd, (TextPos{0, 8}));
  EXPECT_EQ(GetTextAnsi(e, true, 0), "abc(1)");
}

TEST(EditCaret, ShiftClickExtendsFromTheFirstClick) {
  TEditInfo e = MakeEdit({"abcdef", "ghijkl"});
  MouseDown(e, 16 + 1 * 8, 2);
  MouseUp(e);
  e.ShiftHeld = true;
  MouseDown(e, 16 + 3 * 8, 17 + 2);
  MouseUp(e);
  EXPECT_EQ(e.Anchor, (TextPos{0, 1}));
  EXPECT_EQ(e.ActiveEnd, (TextPos{1, 3}));
}

// While the clipboard refuses, Ctrl+X must neither remove the selection nor record a step. Once
// the clipboard accepts, Ctrl+X removes "ab" and the clipboard holds it.
TEST(EditClipboard, CutKeepsTheTextWhenTheCopyFails) {
  TEditInfo e = MakeEdit({"abc"});
  e.Anchor = {0, 0};
  e.ActiveEnd = {0, 2};
  test::TStringClipboard clipboard;
  clipboard.Refuse = true;
  EditKeyDown(e, 'X', true, false, clipboard);
  EXPECT_EQ(Lines(e), (Strings{"abc"}));
  EXPECT_FALSE(CanUndo(e));
  clipboard.Refuse = false;
  EditKeyDown(e, 'X', true, false, clipboard);
  EXPECT_EQ(Lines(e), (Strings{"c"}));
  EXPECT_EQ(clipboard.Text, u"ab");
  // Two pastes at column 0 give "ababc"; Ctrl+Z undoes one paste and Ctrl+Y redoes it.
  EditKeyDown(e, 'V', true, false, clipboard);
  EditKeyDown(e, 'V', true, false, clipboard);
  EXPECT_EQ(Lines(e), (Strings{"ababc"}));
  EditKeyDown(e, 'Z', true, false, clipboard);
  EXPECT_EQ(Lines(e), (Strings{"abc"}));
  EditKeyDown(e, 'Y', true, false, clipboard);
  EXPECT_EQ(Lines(e), (Strings{"ababc"}));
}

// Each digit is one menu item by id, from 1 to kEditMenuItems, and is '1' when enabled. On "ab"
// with nothing selected, only item 9 is enabled.
TEST(EditMenu, ItemsFollowTheState) {
  TEditInfo e = MakeEdit({"ab"});
  test::TStringClipboard clipboard;
  auto enabled = [&] {
    std::string s;
    for (int id = 1; id <= kEditMenuItems; ++id) s += EditMenuEnabled(e, id, clipboard) ? '1' : '0';
    return s;
  };
  EXPECT_EQ(enabled(), "000000001");
  // Command 9 leaves items 4, 5, 7 and 9 enabled. Command 4 then removes the whole text and
  // enables items 1 and 6.
  EditMenuCommand(e, 9, clipboard);
  EXPECT_EQ(enabled(), "000110101");
  EditMenuCommand(e, 4, clipboard);
  EXPECT_EQ(Lines(e), (Strings{""}));
  EXPECT_EQ(enabled(), "100001000");
  // Command 1 turns item 2 on and item 1 off, and item 9 returns with the text. Commands 2 and 6
  // then bring back "ab".
  EditMenuCommand(e, 1, clipboard);
  EXPECT_EQ(enabled(), "010001001");
  EditMenuCommand(e, 2, clipboard);
  EditMenuCommand(e, 6, clipboard);
  EXPECT_EQ(Lines(e), (Strings{"ab"}));
  EXPECT_EQ(std::string(EditMenuCaption(3)), "-");
}

// EditChar returns whether it handled a code: 0x1A and 0x1B pass on, while 9, 13 and 8 are
// handled.
TEST(EditChar, CodesBelowSpacePassOnExceptTheThree) {
  TEditInfo e = MakeEdit({"ab"});
  e.Caret = {0, 2};
  EXPECT_FALSE(EditChar(e, 0x1A));
  EXPECT_FALSE(EditChar(e, 0x1B));
  // Tab adds a tab after "ab". Enter then opens an empty line, since the line starts with 'a' and
  // has no indentation to copy. The two backspaces join the lines and remove the tab.
  EXPECT_TRUE(EditChar(e, 9));
  EXPECT_TRUE(EditChar(e, 13));
  EXPECT_TRUE(EditChar(e, 8));
  EXPECT_TRUE(EditChar(e, 8));
  EXPECT_EQ(Lines(e), (Strings{"ab"}));
}

}  // namespace
}  // namespace editor
