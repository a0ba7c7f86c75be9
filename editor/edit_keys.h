// The keyboard, the clipboard commands and the context menu of the "ColorEdit" control, headless:
// keys arrive as virtual-key codes and characters as cp1251 codes; the clipboard is an interface
// (the widget's reaches the X selection, the tests' is a string).
#pragma once
#include <string>
#include <string_view>

#include "editor/edit_text.h"

namespace editor {

// Virtual-key codes the control and the accelerator tables speak.
enum : int {
  VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27,
  VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38,
  VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46, VK_F1 = 112, VK_F12 = 123,
};

class TEditClipboard {
 public:
  virtual ~TEditClipboard() = default;
  virtual bool HasText() = 0;
  virtual bool GetText(std::u16string& text) = 0;
  // False when the text did not reach the clipboard (it may be too large to carry).
  virtual bool SetText(std::u16string_view text) = 0;
};

// Copies the selection; false when nothing was selected or the clipboard refused it.
bool CopyToClipboard(TEditInfo& e, TEditClipboard& clipboard);
void EditCut(TEditInfo& e, TEditClipboard& clipboard);  // deletes only what reached the clipboard
void PasteFromClipboard(TEditInfo& e, TEditClipboard& clipboard);
void EditClear(TEditInfo& e);

// WM_KEYDOWN: ctrl and shift are the modifier states when the key went down.
void EditKeyDown(TEditInfo& e, int virtualKey, bool ctrl, bool shift, TEditClipboard& clipboard);
void EditKeyUp(TEditInfo& e, int virtualKey);
// WM_CHAR with a cp1251 code; false when the control passes the code on.
bool EditChar(TEditInfo& e, unsigned char code);

// The context menu: captions (a "-" is a separator), whether an item is enabled, and its action.
constexpr int kEditMenuItems = 9;
const char* EditMenuCaption(int id);  // id 1..9, cp1251
bool EditMenuEnabled(const TEditInfo& e, int id, TEditClipboard& clipboard);
void EditMenuCommand(TEditInfo& e, int id, TEditClipboard& clipboard);

}  // namespace editor
