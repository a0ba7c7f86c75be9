// The window layer and the editor control in real windows (under Xvfb): keys through the dispatch
// hook, accelerators on every layout, the mouse, the context menu, the modal stack, the exception
// boundary and the pixels of selection and caret.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <stdexcept>

#include "editor/color_edit.h"
#include "editor/win_api.h"
#include "platform/gui/message_box.h"

namespace editor {
namespace {

// Records the window layer fills in with a Handle and an Id. They are built once in main and
// shared by every test, so anything SetUp does not reset carries over from one test to the next.
WindowRecord g_main, g_second, g_edit, g_check, g_push, g_combo, g_menu, g_sub, g_new, g_throw, g_find;
// Each handler bumps its own counter; a test that reads a counter zeroes it first, since the
// records live across tests.
int g_newCount = 0, g_findCount = 0, g_checkCount = 0, g_pushCount = 0, g_comboCount = 0;
// Every message box shown, as "caption|text", gathered by the hook set in main; SetUp clears it,
// so each test sees only its own boxes.
std::vector<std::string> g_boxes;

void OnNew() { ++g_newCount; }
void OnFind() { ++g_findCount; }
void OnCheck() { ++g_checkCount; }
void OnPush() { ++g_pushCount; }
void OnCombo() { ++g_comboCount; }
// Bound to F4 by the accelerator table in main; the test expects its message in a box captioned
// ERROR and further keys still to reach the control.
void OnThrow() { throw std::runtime_error("boom"); }

// The procedure of every window here. A WM_COMMAND carries the identifier in the low word of
// wParam and a code in the high word; code 1 is what an accelerator sends.
intptr_t TestProc(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_COMMAND) {
    const int id = static_cast<int>(LowWord(wParam)), code = static_cast<int>(HighWord(wParam));
    // An accelerator whose identifier names a widget goes to ActivateControlByAccel, and all else
    // goes to DispatchControlCommand. RecordOfId is tested first because an unknown identifier has
    // no record to read a Handle from.
    if (code == 1 && WidgetOf(RecordOfId(id) ? RecordOfId(id)->Handle : nullptr))
      ActivateControlByAccel(window, id, code);
    else
      DispatchControlCommand(window, id, code);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

TColorEdit* Edit() { return ColorEditOf(g_edit.Handle); }
// The handle is an Fl_Widget pointer, so the cast to the window goes through Fl_Widget.
Fl_Window* MainWindow() { return static_cast<Fl_Window*>(static_cast<Fl_Widget*>(g_main.Handle)); }

// Fills FLTK's current-event fields and hands FL_KEYDOWN to the main window, so the key takes the
// same path as a real one: accelerators first, then the focused control. text is the UTF-8 the
// keyboard would give. The state is cleared afterwards so later synthetic events carry no
// modifiers.
void Key(int keysym, int state, const char* text) {
  Fl::e_keysym = keysym;
  Fl::e_state = state;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::strlen(text));
  Fl::handle(FL_KEYDOWN, MainWindow());
  Fl::e_state = 0;
}

// A mouse event at a point of the control's client area.
void Mouse(int event, int button, int x, int y, int clicks = 0) {
  // Client coordinates become window coordinates here, and the root coordinates add the window's
  // place on the screen.
  Fl::e_x = Edit()->ClientX() + x;
  Fl::e_y = Edit()->ClientY() + y;
  Fl::e_x_root = Fl::e_x + MainWindow()->x();
  Fl::e_y_root = Fl::e_y + MainWindow()->y();
  // FLTK names the button through e_keysym as FL_Button + n; a nonzero e_clicks marks a repeated
  // press.
  Fl::e_keysym = FL_Button + button;
  Fl::e_clicks = clicks;
  Fl::e_state = 0;
  Fl::handle(event, MainWindow());
}

struct TPixel {
  int r, g, b;
};
// Drawing still pending is flushed first, and the window is made current, so that fl_read_image
// reads what is on screen in this window.
TPixel PixelAt(int x, int y) {
  Fl::flush();
  MainWindow()->make_current();
  unsigned char rgb[3] = {};
  fl_read_image(rgb, x, y, 1, 1);
  return {rgb[0], rgb[1], rgb[2]};
}

class ColorEditWindow : public ::testing::Test {
 protected:
  // Each test starts with an empty, focused control and no recorded boxes.
  void SetUp() override {
    g_boxes.clear();
    Edit()->SetText("");
    Edit()->take_focus();
    Fl::flush();
  }
};

TEST_F(ColorEditWindow, KeysReachTheControlThroughTheHook) {
  Edit()->SetText("abc");
  Key('x', 0, "x");
  Key(0x6c6, 0, "\xD1\x84");  // ф on a Russian layout
  // The control's text comes back as cp1251, where ф is 0xF4. The literal is split so the hex
  // escape does not swallow the following letters. The caret, at 0 after SetText, moves past each
  // typed character; Delete then takes the 'a' after it.
  EXPECT_EQ(Edit()->GetText(), "x\xF4" "abc");
  Key(0x6d1, FL_CTRL, "\x1A");  // Ctrl+Я is Ctrl+Z
  EXPECT_EQ(Edit()->GetText(), "xabc");
  Key(FL_Delete, 0, "\x7F");  // deletes, types nothing
  EXPECT_EQ(Edit()->GetText(), "xbc");
  Key('h', FL_CTRL, "\x08");  // Ctrl+H is Backspace
  EXPECT_EQ(Edit()->GetText(), "bc");
  Key('m', FL_CTRL, "\x0D");  // Ctrl+M is Enter
  EXPECT_EQ(Edit()->GetText(), "\r\nbc");
  Key('f', FL_ALT, "f");  // Alt+letter types nothing
  EXPECT_EQ(Edit()->GetText(), "\r\nbc");
}

// The selection 0..9 spans all three lines. Shift+Tab removes one leading space or TAB from each
// line, and a plain Tab with the lines still selected puts one space before each.
TEST_F(ColorEditWindow, ShiftTabUnindentsTheSelectedLines) {
  Edit()->SetText(" a\r\n\tb\r\nc");
  Edit()->SetSel(0, 9);
  Key(FL_Shift_L, FL_SHIFT, "");
  Key(FL_Tab, FL_SHIFT, "");
  Fl::e_keysym = FL_Shift_L;
  Fl::handle(FL_KEYUP, MainWindow());
  EXPECT_EQ(Edit()->GetText(), "a\r\nb\r\nc");
  Key(FL_Tab, 0, "\t");
  EXPECT_EQ(Edit()->GetText(), " a\r\n b\r\n c");
}

// The table in main binds Ctrl+N, Alt+F and F4. Lock keys do not stop a match, a Cyrillic keysym
// on the same key matches, and an extra Shift does not; the text stays "q", so no key reached the
// control.
TEST_F(ColorEditWindow, AcceleratorsComeBeforeTheControlOnEveryLayout) {
  g_newCount = g_findCount = 0;
  Edit()->SetText("q");
  Key('n', FL_CTRL | FL_NUM_LOCK | FL_CAPS_LOCK, "\x0E");
  EXPECT_EQ(g_newCount, 1);
  Key(0x6d4, FL_CTRL, "\x0E");  // Ctrl+Т, the N key of a Russian layout
  EXPECT_EQ(g_newCount, 2);
  Key('n', FL_CTRL | FL_SHIFT, "\x0E");  // Shift is compared exactly
  EXPECT_EQ(g_newCount, 2);
  Key(0x6c1, FL_ALT, "\xD0\xB0");  // Alt+А is Alt+F
  EXPECT_EQ(g_findCount, 1);
  EXPECT_EQ(Edit()->GetText(), "q");
}

TEST_F(ColorEditWindow, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  Key(FL_F + 4, 0, "");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "ERROR|boom");
  Key('z', 0, "z");
  EXPECT_EQ(Edit()->GetText(), "z");
}

// w is a cell's width and h a line's height; the text starts after a margin of two cells. The
// point 2w + 4w + 2 lies in column 4, the 'c'. The second press, with clicks 1, makes the double
// click, and the word it takes runs from 'a' to the space, "(1)" included.
TEST_F(ColorEditWindow, DoubleClickSelectsAWord) {
  Edit()->SetText("x abc(1) y");
  const int h = Edit()->Info().Metrics->Height, w = EightWidth(Edit()->Info());
  Mouse(FL_PUSH, 1, 2 * w + 4 * w + 2, h / 2);
  Mouse(FL_RELEASE, 1, 2 * w + 4 * w + 2, h / 2);
  Mouse(FL_PUSH, 1, 2 * w + 4 * w + 2, h / 2, 1);
  Mouse(FL_RELEASE, 1, 2 * w + 4 * w + 2, h / 2, 1);
  EXPECT_EQ(Edit()->GetSelection(), "abc(1)");
  EXPECT_EQ(Edit()->SelectionLength(), 6);
}

TEST_F(ColorEditWindow, DragSelectsAndWheelScrollsThreeLines) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\r\n";
  Edit()->SetText(text);
  const int h = Edit()->Info().Metrics->Height, w = EightWidth(Edit()->Info());
  Mouse(FL_PUSH, 1, 2 * w + 1, h / 2);
  Mouse(FL_DRAG, 1, 2 * w + 2 * w + 1, h + h / 2);
  Mouse(FL_RELEASE, 1, 2 * w + 2 * w + 1, h + h / 2);
  EXPECT_EQ(Edit()->GetSelection(), "line\r\nli");
  // A wheel step of 1 scrolls three lines, and so does a step of 7 (origin 3 to 6); e_dy is reset
  // at the end because it is global FLTK state.
  Fl::e_dy = 1;
  Mouse(FL_MOUSEWHEEL, 0, 50, 50);
  EXPECT_EQ(GetScrollOrigin(Edit()->Info()).Line, 3);
  Fl::e_dy = 7;
  Mouse(FL_MOUSEWHEEL, 0, 50, 50);
  EXPECT_EQ(GetScrollOrigin(Edit()->Info()).Line, 6);
  Fl::e_dy = -1;
  Mouse(FL_MOUSEWHEEL, 0, 50, 50);
  EXPECT_EQ(GetScrollOrigin(Edit()->Info()).Line, 3);
  Fl::e_dy = 0;
}

// A press and release at a point of the window.
void Click(int x, int y) {
  Fl::e_x = x;
  Fl::e_y = y;
  Fl::e_keysym = FL_Button + 1;
  Fl::e_clicks = 0;
  Fl::handle(FL_PUSH, MainWindow());
  Fl::handle(FL_RELEASE, MainWindow());
}

TEST_F(ColorEditWindow, ScrollBarArrowsMoveOneLineTheTroughNothing) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line\r\n";
  Edit()->SetText(text);
  Fl::flush();
  // Child 1 is taken as the vertical bar; it must be more than four widths tall so both arrows and
  // some trough lie apart.
  Fl_Widget* vbar = Edit()->child(1);
  ASSERT_GT(vbar->h(), 4 * vbar->w());
  Click(vbar->x() + vbar->w() / 2, vbar->y() + vbar->h() - vbar->w() / 2);  // the lower arrow
  EXPECT_EQ(GetScrollOrigin(Edit()->Info()).Line, 1);
  // Just above the lower arrow is trough, and the origin stays at 1.
  Click(vbar->x() + vbar->w() / 2, vbar->y() + vbar->h() - vbar->w() - 3);  // the trough below the knob
  EXPECT_EQ(GetScrollOrigin(Edit()->Info()).Line, 1);
  Fl::flush();
  Click(vbar->x() + vbar->w() / 2, vbar->y() + vbar->w() / 2);  // the upper arrow
  EXPECT_EQ(GetScrollOrigin(Edit()->Info()).Line, 0);
}

// X glyph coordinates are 16-bit: a long line must be drawn only where it shows.
TEST_F(ColorEditWindow, AHundredThousandCharacterLineScrollsAndPaints) {
  Edit()->SetText(std::string(99997, 'W') + "END\r\nx");
  Edit()->SetSel(100000, 100000);
  Edit()->ScrollCaret();
  const TEditInfo& e = Edit()->Info();
  ASSERT_GT(GetScrollOrigin(e).Column, 99000);
  const TCaretLine caret = CaretLine(e);
  // The caret must stand more than three cells in, so that all of "END" is inside the client area.
  ASSERT_GT(caret.X, 3 * EightWidth(e));
  ASSERT_LT(caret.X, e.ClientWidth);
  // The last three cells before the caret hold "END": dark pixels in the middle of the line.
  int dark = 0;
  // Rows 4 to 12 of the three cells before the caret; a pixel counts as dark when r + g + b is
  // under 200.
  for (int x = caret.X - 3 * EightWidth(e); x < caret.X - 1; ++x)
    for (int y = 4; y < 13; ++y) {
      const TPixel p = PixelAt(Edit()->ClientX() + x, Edit()->ClientY() + y);
      dark += p.r + p.g + p.b < 200;
    }
  EXPECT_GT(dark, 10);
  Key(FL_BackSpace, 0, "\x08");
  // 100000 + 2 (CR LF) + 1 ("x") less the deleted 'D' is 100002.
  EXPECT_EQ(Edit()->GetTextLength(), 99999 + 3);
}

int g_idleCalls = 0;
// The first call throws, and the loop shows that in a box; the second posts quit, so
// RunMessageLoop returns.
void IdleThrowsThenQuits() {
  ++g_idleCalls;
  if (g_idleCalls == 1) throw std::runtime_error("idle fault");
  if (g_idleCalls == 2) PostQuitMessage(0);
}
void IdleThrowsAnInt() { throw 42; }

TEST_F(ColorEditWindow, MessageLoopShowsFaultsAndEndsOnQuit) {
  g_idleCalls = 0;
  IdleProc = IdleThrowsThenQuits;
  RunMessageLoop();  // the first idle call's fault is shown, the second one quits
  IdleProc = nullptr;
  EXPECT_EQ(g_idleCalls, 2);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "ERROR|idle fault");
  IdleProc = IdleThrowsAnInt;  // not an exception of the run time: it ends the loop, outside the toolkit
  EXPECT_THROW(RunMessageLoop(), int);
  IdleProc = nullptr;
  // The int left the loop with no box shown.
  EXPECT_EQ(g_boxes.size(), 1u);
}

TEST_F(ColorEditWindow, ACopyTooLargeForTheClipboardIsRefusedAndNothingIsCut) {
  std::string text;
  const std::string line(100, 'x');
  // 170000 lines of 102 bytes, 17,340,000 bytes in all.
  for (int i = 0; i < 170000; ++i) text += line + "\r\n";
  Edit()->SetText(text);
  Edit()->SelectAll();
  Key('x', FL_CTRL, "\x18");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].substr(0, 6), "ERROR|");
  // Neither the text nor the undo history changed: nothing was cut once the copy failed.
  EXPECT_EQ(Edit()->GetTextLength(), static_cast<int64_t>(text.size()));
  EXPECT_FALSE(CanUndo(Edit()->Info()));
}

int g_menuChoice = 0;
std::string g_menuEnabled;
// Records the enabled state of each of the kEditMenuItems entries as '1' or '0' and returns the
// chosen identifier. Character i stands for identifier i + 1, and it is the state when the menu
// opened, before the choice acts.
int ChooseItem(const std::string*, const bool enabled[kEditMenuItems]) {
  g_menuEnabled.clear();
  for (int i = 0; i < kEditMenuItems; ++i) g_menuEnabled += enabled[i] ? '1' : '0';
  return g_menuChoice;
}

// A right press and release at (30, 5) of the client area opens the menu through the hook.
void ContextMenu(int id) {
  g_menuChoice = id;
  Mouse(FL_PUSH, 3, 30, 5);
  Mouse(FL_RELEASE, 3, 30, 5);
}

TEST_F(ColorEditWindow, ContextMenuItemsAct) {
  TColorEdit::SetMenuHook(ChooseItem);
  Edit()->SetText("one two");
  ContextMenu(9);  // select all
  EXPECT_EQ(Edit()->SelectionLength(), 7);
  ContextMenu(5);  // copy
  EXPECT_EQ(g_menuEnabled.substr(3, 4), "1101");  // cut, copy and delete; nothing to paste yet
  ContextMenu(7);  // delete
  EXPECT_EQ(Edit()->GetText(), "");
  EXPECT_EQ(g_menuEnabled, "000111101");  // the copy is on the clipboard
  ContextMenu(6);  // paste
  EXPECT_EQ(Edit()->GetText(), "one two");
  ContextMenu(1);  // undo the paste
  EXPECT_EQ(Edit()->GetText(), "");
  ContextMenu(2);  // redo it
  EXPECT_EQ(Edit()->GetText(), "one two");
  ContextMenu(4);  // cut: nothing selected, nothing happens to the text
  // At the last opening undo, paste and select all were on.
  EXPECT_EQ(g_menuEnabled, "100001001");
  EXPECT_EQ(Edit()->GetText(), "one two");
  TColorEdit::SetMenuHook(nullptr);
}

TEST_F(ColorEditWindow, SelectionAndCaretPixels) {
  Edit()->SetText("abcdef");
  Edit()->SetSel(1, 4);
  const TEditInfo& e = Edit()->Info();
  const int w = EightWidth(e);
  const int x0 = Edit()->ClientX(), y0 = Edit()->ClientY();
  // Row 1 of the line is above every glyph: background or selection only.
  TPixel selected = PixelAt(x0 + 2 * w + 2 * w + w / 2, y0 + 1);
  EXPECT_EQ(selected.r, 0xBB);
  EXPECT_EQ(selected.g, 0xDD);
  EXPECT_EQ(selected.b, 0xCC);
  TPixel plain = PixelAt(x0 + 2 * w + 5 * w + w / 2, y0 + 1);
  EXPECT_EQ(plain.r, 0xFF);
  EXPECT_EQ(plain.b, 0xFF);
  // The caret stands at the active end (column 4) while focused.
  const int caretX = x0 + 2 * w + 4 * w - 1;
  EXPECT_TRUE(Edit()->CaretShown());
  TPixel caret = PixelAt(caretX, y0 + 1);
  EXPECT_EQ(caret.r + caret.g + caret.b, 0);
  // Hiding restores what was under it (the selection of column 4's left neighbour), not white.
  Edit()->Info().BlinkPhase = 0;
  Edit()->Timer();
  EXPECT_FALSE(Edit()->CaretShown());
  TPixel hidden = PixelAt(caretX, y0 + 1);
  EXPECT_EQ(hidden.r, 0xBB);
  EXPECT_EQ(hidden.g, 0xDD);
  Edit()->Timer();
  EXPECT_TRUE(Edit()->CaretShown());
}

TEST_F(ColorEditWindow, ControlsByAccelerator) {
  g_checkCount = g_pushCount = g_comboCount = 0;
  auto* check = static_cast<Fl_Button*>(WidgetOf(g_check.Handle));
  const int before = check->value();
  // Code 1 in the high word marks the command as an accelerator.
  SendToWindow(g_main.Handle, WM_COMMAND, MakeWParam(g_check.Id, 1), 0);
  EXPECT_NE(check->value(), before);  // toggled by a click
  EXPECT_EQ(g_checkCount, 1);
  SendToWindow(g_main.Handle, WM_COMMAND, MakeWParam(g_push.Id, 1), 0);
  EXPECT_EQ(g_pushCount, 1);
  SendToWindow(g_main.Handle, WM_COMMAND, MakeWParam(g_combo.Id, 1), 0);
  EXPECT_EQ(g_comboCount, 0);  // a combo box is only focused
  EXPECT_EQ(Fl::focus(), WidgetOf(g_combo.Handle));
  DispatchControlCommand(g_main.Handle, g_combo.Id, 0);
  EXPECT_EQ(g_comboCount, 0);
  // Only CBN_SELCHANGE reaches the combo box's handler, not code 0.
  DispatchControlCommand(g_main.Handle, g_combo.Id, CBN_SELCHANGE);
  EXPECT_EQ(g_comboCount, 1);
  DispatchControlCommand(g_main.Handle, 60000, 0);  // unknown: nothing
}

TEST_F(ColorEditWindow, MenuCommandsReachTheirHandlers) {
  g_newCount = 0;
  Fl_Menu_Bar* bar = MenuBarOf(g_menu.Handle);
  ASSERT_NE(bar, nullptr);
  const Fl_Menu_Item* item = nullptr;
  for (int i = 0; i < bar->size(); ++i)
    if (bar->menu()[i].label() && reinterpret_cast<intptr_t>(bar->menu()[i].user_data()) == g_new.Id)
      item = &bar->menu()[i];
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->label(), "New\tCtrl+N");
  bar->picked(item);
  EXPECT_EQ(g_newCount, 1);

  // A separator takes an identifier and draws a line under the item before it.
  static WindowRecord separator, after;  // the layer keeps pointers to its records
  // A "-" takes the next identifier and a record but adds no item: "After" follows Throw directly,
  // and Throw gains the divider.
  AppendCommand(separator, "-", g_sub.Handle, nullptr);
  AppendCommand(after, "After", g_sub.Handle, OnNew);
  EXPECT_EQ(separator.Id + 1, after.Id);
  EXPECT_EQ(RecordOfId(separator.Id), &separator);
  int throwIndex = -1;
  for (int i = 0; i < bar->size(); ++i)
    if (bar->menu()[i].label() && reinterpret_cast<intptr_t>(bar->menu()[i].user_data()) == g_throw.Id) throwIndex = i;
  ASSERT_GE(throwIndex, 0);
  EXPECT_TRUE(bar->menu()[throwIndex].flags & FL_MENU_DIVIDER);
  EXPECT_STREQ(bar->menu()[throwIndex + 1].label(), "After");
}

TEST_F(ColorEditWindow, ModalStack) {
  ASSERT_EQ(ModalDepth(), 1);
  // With only the main window on the stack, closing the top leaves it shown.
  CloseTopWindow();  // the main window is never closed by it
  EXPECT_EQ(ModalDepth(), 1);
  EXPECT_TRUE(MainWindow()->shown());
  ShowWindowModal(g_second, false);
  EXPECT_EQ(ModalDepth(), 2);
  EXPECT_EQ(TopWindow(), g_second.Handle);
  // Showing a window already on the stack does not push it again.
  ShowWindowModal(g_second, false);  // already shown: nothing
  ShowWindowModal(g_main, false);
  EXPECT_EQ(ModalDepth(), 2);
  CloseTopWindow();
  EXPECT_EQ(ModalDepth(), 1);
  EXPECT_EQ(TopWindow(), g_main.Handle);
  EXPECT_FALSE(static_cast<Fl_Window*>(static_cast<Fl_Widget*>(g_second.Handle))->shown());
}

TEST_F(ColorEditWindow, IdentifierBeyondTheTableSkipsTheObject) {
  static WindowRecord extra;
  // 65536 is past the identifier table, so creation fails with a null Handle and an ERROR box;
  // resetting to 50000 gives the next control that identifier.
  SetNextIdForTest(65536);
  CreateControl(extra, "Button", "x", 0, 0, 10, 10, g_main.Handle, 0, false, OnPush);
  SetNextIdForTest(50000);
  EXPECT_EQ(extra.Handle, nullptr);
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].substr(0, 6), "ERROR|");
  static WindowRecord ok;
  CreateControl(ok, "Button", "y", 0, 0, 10, 10, g_main.Handle, 0, false, OnPush);
  EXPECT_EQ(ok.Id, 50000);
  EXPECT_NE(ok.Handle, nullptr);
}

TEST_F(ColorEditWindow, TheTextTravelsAsCp1251) {
  // cp1251 bytes, line break included, round-trip unchanged.
  SetWindowTextStr(g_edit.Handle, "\xC6\xF9\r\n\xB9");
  EXPECT_EQ(GetWindowTextStr(g_edit.Handle), "\xC6\xF9\r\n\xB9");
  EXPECT_EQ(GetClassNameStr(g_edit.Handle), "ColorEdit");
}

}  // namespace
}  // namespace editor

int main(int argc, char** argv) {
  using namespace editor;
  ::testing::InitGoogleTest(&argc, argv);
  // Every box is recorded and answered Ok at once, so none waits for a user.
  platform::SetMessageBoxHook([](const std::string& text, const std::string& caption, platform::TBoxButtons,
                                 platform::TBoxIcon) {
    g_boxes.push_back(caption + "|" + text);
    return platform::TBoxAnswer::Ok;
  });
  WinApiInitialize();
  ClassWindowProc = TestProc;
  CreateMainWindow(g_main, "Test", nullptr, 0x00CF0000);
  CreateMainWindow(g_second, "Second", nullptr, 0x00CF0000);
  SetControlFont("Courier New", 13);
  CreateMenuBar(g_menu, g_main.Handle);
  AppendSubmenu(g_sub, "&File", g_menu.Handle);
  AppendCommand(g_new, "New\tCtrl+N", g_sub.Handle, OnNew);
  AppendCommand(g_find, "Find\t&F", g_sub.Handle, OnFind);
  AppendCommand(g_throw, "Throw\tF4", g_sub.Handle, OnThrow);
  CreateControl(g_edit, "ColorEdit", "", 0, 0, 400, 300, g_main.Handle, WS_BORDER, true, nullptr);
  CreateControl(g_check, "Button", "Check (&T)", 410, 0, 150, 25, g_main.Handle, BS_AUTOCHECKBOX, true, OnCheck);
  CreateControl(g_push, "Button", "Push", 410, 30, 150, 25, g_main.Handle, BS_PUSHBUTTON, true, OnPush);
  CreateControl(g_combo, "combobox", "", 410, 60, 150, 25, g_main.Handle, 0, true, OnCombo);
  static_cast<Fl_Choice*>(WidgetOf(g_combo.Handle))->add("one");
  // Triples of flags, key and identifier; 115 is F4's virtual key.
  g_main.Data1 = MakeAccelTable({FVIRTKEY | FCONTROL, 'N', g_new.Id, FVIRTKEY | FALT, 'F', g_find.Id,  //
                                 FVIRTKEY, 115, g_throw.Id});
  ShowWindowModal(g_main, false);
  // The window is mapped, its events handled and its drawing flushed before any test reads pixels.
  MainWindow()->wait_for_expose();
  Fl::check();
  Fl::flush();
  return RUN_ALL_TESTS();
}
