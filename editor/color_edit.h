// The "ColorEdit" control as the program sees it: a self-drawn text editor widget. The program makes
// it through the window layer (CreateControl with the class "ColorEdit"), plugs in its colouring
// procedure with SetEditColorizer and then uses only the messages below (one method each). Every
// change of the text first calls the widget's callback (the layer turns it into WM_COMMAND with
// EN_CHANGE to the parent window). Texts are cp1251; offsets count two characters per line break.
#pragma once
#include <FL/Fl_Group.H>

#include <cstdint>
#include <string>

#include "editor/edit_keys.h"
#include "editor/edit_paint.h"
#include "editor/edit_text.h"
#include "editor/win_api.h"

class Fl_Scrollbar;

namespace editor {

class TColorEdit : public Fl_Group {
 public:
  TColorEdit(int x, int y, int width, int height);
  ~TColorEdit() override;

  // ---- Messages ----
  void SetText(const std::string& cp1251);                      // WM_SETTEXT: a new text and history
  std::string GetText(int64_t limit = 0) const;                 // WM_GETTEXT (0: the whole text)
  int64_t GetTextLength() const;                                // WM_GETTEXTLENGTH
  void SetSel(int64_t start, int64_t end);                      // EM_SETSEL
  void ScrollCaret();                                           // EM_SCROLLCARET
  void ReplaceSel(const std::string& cp1251);                   // EM_REPLACESEL, always undoable
  int64_t SelectionLength() const;                              // WM_USER+1
  std::string GetSelection(int64_t limit = 0) const;            // WM_USER+2 (0: the whole selection)
  void SetFont(int size);                                       // WM_SETFONT: character height in pixels
  void Undo();                                                  // WM_UNDO
  void Redo();
  void Cut();                                                   // WM_CUT
  void Copy();                                                  // WM_COPY
  void Paste();                                                 // WM_PASTE
  void Clear();                                                 // WM_CLEAR
  void SelectAll();
  void KeyDown(int virtualKey, bool ctrl, bool shift);          // WM_KEYDOWN
  void KeyUp(int virtualKey);                                   // WM_KEYUP
  bool Char(unsigned char cp1251);                              // WM_CHAR
  void MenuCommand(int id);                                     // the context menu's WM_COMMAND
  void Timer();                                                 // WM_TIMER: the caret blinks
  void SetColorizer(ColorizeCallback colorizer);                // SetEditColorizer

  // The state behind it, for the program's tests and the window tests.
  TEditInfo& Info() { return info_; }
  const TEditInfo& Info() const { return info_; }
  TEditClipboard& Clipboard();
  void SetClipboard(TEditClipboard* clipboard);  // nullptr: the X clipboard
  // The client area in window coordinates (inside the border, without the scroll bars).
  int ClientX() const;
  int ClientY() const;
  // Builds the context menu's items with their states, as ShowEditMenu opens it; a test hook may
  // choose an item instead of the user (returning 0 for none).
  using TMenuHook = int (*)(const std::string items[kEditMenuItems], const bool enabled[kEditMenuItems]);
  static void SetMenuHook(TMenuHook hook);
  void ShowEditMenu(int x, int y);
  bool CaretShown() const { return caretShown_; }

  int handle(int event) override;
  void draw() override;
  void resize(int x, int y, int width, int height) override;

 private:
  void Changed();  // text, selection or scroll moved: bars follow, window repaints
  void SyncBars();
  void LayoutChildren();
  void DrawCaret(bool visible);
  void PaintOffscreen();
  void KeyEvent();
  static void BlinkTick(void* self);
  static void BarCallback(Fl_Widget* bar, void* self);

  TEditInfo info_;
  TEditMetrics metrics_;
  Fl_Scrollbar* hbar_;
  Fl_Scrollbar* vbar_;
  TEditClipboard* clipboard_ = nullptr;
  unsigned long offscreen_ = 0;  // the off-screen buffer of the client area
  int offW_ = 0, offH_ = 0;
  int fontSize_ = 13;
  bool caretShown_ = false;
};

// The factory the window layer registers for the class "ColorEdit".
Fl_Widget* MakeColorEdit(int x, int y, int width, int height, uint32_t style);
// SetEditColorizer(window, procedure): nil switches colouring off; takes effect at the next paint.
void SetEditColorizer(THandle control, ColorizeCallback colorizer);
// The control behind a handle, or nullptr.
TColorEdit* ColorEditOf(THandle control);

}  // namespace editor
