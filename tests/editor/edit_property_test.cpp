// Random edits, seeded: after every operation the caret and both selection ends lie inside the text
// and the horizontal extent reaches the widest line (no line end is out of reach); a typed character
// only grows the extent, to its line's new width when that is wider; undoing everything gives the
// start text back and redoing everything gives the end text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "editor/edit_keys.h"
#include "editor/edit_text.h"
#include "tests/editor/edit_fixture.h"

namespace editor {
namespace {

bool Inside(const TEditInfo& e, TextPos p) {
  return p.Line >= 0 && p.Line < static_cast<int>(e.Lines.size()) && p.Column >= 0 &&
         p.Column <= static_cast<int>(e.Lines[p.Line].size());
}

std::u16string RandomPiece(std::mt19937& rng) {
  static const char16_t alphabet[] = u"ab  \t\r\n\r\n\x0416\x0449xyz(1);";
  std::u16string s;
  const int n = std::uniform_int_distribution<int>(0, 12)(rng);
  const int size = static_cast<int>(std::size(alphabet)) - 1;  // without the NUL
  for (int i = 0; i < n; ++i) s += alphabet[std::uniform_int_distribution<int>(0, size - 1)(rng)];
  return s;
}

TEST(EditProperty, RandomEditsKeepTheTextConsistentAndUndoable) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    TEditInfo e = test::MakeEdit({"first line", "  second\tline", "", "\xC6\xF9 third"}, 160, 5 * 17);
    UpdateScrollBars(e);
    const std::string start = GetTextAnsi(e, false, 0);
    test::TStringClipboard clipboard;
    for (int op = 0; op < 400; ++op) {
      if ((e.Current - e.Oldest + kUndoRing) % kUndoRing > 900) break;  // keep the whole run undoable
      const int length = static_cast<int>(EditTextLength(e));
      const int kind = pick(20);
      switch (kind) {
        case 0: case 1: case 2: {
          // One character typed without a selection is one insertion: the extent only grows.
          const bool plain = !HasSelection(e);
          const int before = e.HorzExtent;
          TypeChar(e, "ab \t\xC6z("[pick(7)]);
          if (plain) {
            const std::u16string& line = e.Lines[e.Caret.Line];
            const int width = ColumnToX(e, line, static_cast<int>(line.size())) / EightWidth(e);
            ASSERT_EQ(e.HorzExtent, std::max(before, width)) << "op " << op;
          }
          break;
        }
        case 3: EditChar(e, 13); break;
        case 4: EditChar(e, 8); break;
        case 5: EditKeyDown(e, VK_DELETE, false, false, clipboard); break;
        case 6: e.ShiftHeld = pick(2) == 1; TypeChar(e, 9); e.ShiftHeld = false; break;
        case 7: PasteWide(e, RandomPiece(rng)); break;
        case 8: EditKeyDown(e, 'X', true, false, clipboard); break;
        case 9: EditKeyDown(e, 'C', true, false, clipboard); clipboard.Holds = true; break;
        case 10: EditSetSel(e, pick(length + 20) - 10, pick(length + 20) - 10); break;
        case 11:  // ends set past the text, as a stale selection would leave them; the next step copes
          e.Anchor = {pick(40) - 5, pick(40) - 5};
          e.ActiveEnd = e.Caret = {pick(40) - 5, pick(40) - 5};
          EditKeyDown(e, std::array{VK_LEFT, VK_DELETE, VK_DOWN}[pick(3)], false, false, clipboard);
          break;
        case 12: {
          const bool shift = pick(2) == 1;
          if (shift) EditKeyDown(e, VK_SHIFT, false, true, clipboard);
          EditKeyDown(e, std::array{VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}[pick(4)], false, shift, clipboard);
          if (shift && pick(2)) EditKeyUp(e, VK_SHIFT);
          break;
        }
        case 13: EditKeyDown(e, pick(2) ? VK_PRIOR : VK_NEXT, pick(2) == 1, false, clipboard); break;
        case 14: EditUndo(e); break;
        case 15: EditRedo(e); break;
        case 16: EditKeyDown(e, 'V', true, false, clipboard); break;
        case 17: MouseDown(e, pick(200) - 20, pick(120) - 10); MouseMove(e, pick(200), pick(120)); MouseUp(e); break;
        case 18: EditKeyDown(e, VK_DELETE, true, false, clipboard); break;
        default: ReplaceSelection(e, "q\rr"); break;
      }
      if (kind == 11) continue;
      ASSERT_FALSE(e.Lines.empty());
      ASSERT_TRUE(Inside(e, e.Caret)) << "op " << op << " kind " << kind;
      ASSERT_TRUE(Inside(e, e.Anchor)) << "op " << op << " kind " << kind;
      ASSERT_TRUE(Inside(e, e.ActiveEnd)) << "op " << op << " kind " << kind;
      ASSERT_GE(e.HorzExtent, WidestLineColumns(e)) << "op " << op << " kind " << kind;
    }
    const std::string end = GetTextAnsi(e, false, 0);
    int undone = 0;
    while (CanUndo(e)) {
      EditUndo(e);
      ++undone;
      ASSERT_GE(e.HorzExtent, WidestLineColumns(e));
    }
    EXPECT_EQ(GetTextAnsi(e, false, 0), start);
    for (int i = 0; i < undone; ++i) EditRedo(e);
    EXPECT_EQ(GetTextAnsi(e, false, 0), end);
    ASSERT_GE(e.HorzExtent, WidestLineColumns(e));
  }
}

// Typing into a line's leading spaces makes the line narrower (the spaces after the character are no
// longer leading), but an insertion never shrinks the extent: it stays at the old width.
TEST(EditProperty, InsertionIntoLeadingSpacesKeepsTheExtent) {
  TEditInfo e = test::MakeEdit({"    x", "abc"});
  ASSERT_EQ(e.HorzExtent, 11);
  e.Caret = {0, 1};
  TypeChar(e, 'a');
  EXPECT_EQ(WidestLineColumns(e), 9);
  EXPECT_EQ(e.HorzExtent, 11);
}

}  // namespace
}  // namespace editor
