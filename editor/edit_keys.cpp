/*
 * Translates key presses, typed characters and context-menu commands into editing operations on a
 * TEditInfo, with the clipboard supplied by the caller. Control-key shortcuts are handled apart
 * from plain keys, and typed codes go through EditChar. Menu ids 1 to kEditMenuItems share one
 * numbering across EditMenuCaption, EditMenuEnabled and EditMenuCommand, with ids 3 and 8 as
 * separators.
 */
#include "editor/edit_keys.h"

namespace editor {

bool CopyToClipboard(TEditInfo& e, TEditClipboard& clipboard) {
  // Without a selection nothing is sent, and the clipboard keeps its text.
  if (!HasSelection(e)) return false;
  return clipboard.SetText(GetTextWide(e, true, 0));
}

void EditCut(TEditInfo& e, TEditClipboard& clipboard) {
  if (HasSelection(e) && !CopyToClipboard(e, clipboard)) return;  // nothing is lost when the copy failed
  DeleteSelection(e, 0);
}

void PasteFromClipboard(TEditInfo& e, TEditClipboard& clipboard) {
  std::u16string text;
  // An empty or unreadable clipboard leaves the text unchanged.
  if (!clipboard.HasText() || !clipboard.GetText(text)) return;
  PasteWide(e, text);
}

void EditClear(TEditInfo& e) { DeleteSelection(e, 0); }

void EditKeyDown(TEditInfo& e, int key, bool ctrl, bool shift, TEditClipboard& clipboard) {
  if (!shift) e.ShiftHeld = false;  // a Shift released while another window had the keys
  if (ctrl) {
    switch (key) {
      // Ctrl+PgUp and Ctrl+PgDn pass a count of a million lines, so the move spans any shorter
      // text.
      case VK_PRIOR: MoveCaretLine(e, -1000000); break;
      case VK_NEXT: MoveCaretLine(e, 1000000); break;
      case VK_INSERT:
      // Ctrl+Insert copies like Ctrl+C. With Ctrl held, keys outside this list do nothing, and the
      // plain handling below is skipped.
      case 'C': CopyToClipboard(e, clipboard); break;
      case VK_DELETE: EditClear(e); break;
      case 'A': SelectAll(e); break;
      case 'V': PasteFromClipboard(e, clipboard); break;
      case 'X': EditCut(e, clipboard); break;
      case 'Y': EditRedo(e); break;
      case 'Z': EditUndo(e); break;
      default: break;
    }
    return;
  }
  switch (key) {
    case VK_SHIFT: ShiftDown(e); break;
    // Page keys move by the number of lines visible in the client area.
    case VK_PRIOR: MoveCaretLine(e, -VisibleLines(e)); break;
    case VK_NEXT: MoveCaretLine(e, VisibleLines(e)); break;
    case VK_LEFT: MoveCaretColumn(e, -1); break;
    case VK_UP: MoveCaretLine(e, -1); break;
    case VK_RIGHT: MoveCaretColumn(e, 1); break;
    case VK_DOWN: MoveCaretLine(e, 1); break;
    case VK_INSERT:
      if (shift) PasteFromClipboard(e, clipboard);
      break;
    // Shift+Delete cuts and plain Delete calls DeleteChar with false; Backspace arrives through
    // EditChar as code 8 and calls DeleteChar with true.
    case VK_DELETE:
      if (shift)
        EditCut(e, clipboard);
      else
        DeleteChar(e, false);
      break;
    default: break;
  }
}

void EditKeyUp(TEditInfo& e, int key) {
  if (key == VK_SHIFT) e.ShiftHeld = false;
}

bool EditChar(TEditInfo& e, unsigned char code) {
  // Returns false only for control codes other than 8, 9 and 13, so the caller can skip its
  // repaint; Tab is typed as a character.
  if (code == 8)
    DeleteChar(e, true);
  else if (code == 9)
    TypeChar(e, 9);
  else if (code == 13)
    InsertNewLine(e);
  else if (code >= 32)
    TypeChar(e, code);
  else
    return false;
  return true;
}

const char* EditMenuCaption(int id) {
  static const char* const captions[kEditMenuItems] = {
      "\xCE\xF2\xEC\xE5\xED\xE8\xF2\xFC\tCtrl+Z",          // Отменить
      "\xC2\xE5\xF0\xED\xF3\xF2\xFC\tCtrl+Y",              // Вернуть
      "-",
      "\xC2\xFB\xF0\xE5\xE7\xE0\xF2\xFC\tCtrl+X",          // Вырезать
      "\xCA\xEE\xEF\xE8\xF0\xEE\xE2\xE0\xF2\xFC\tCtrl+C",  // Копировать
      "\xC2\xF1\xF2\xE0\xE2\xE8\xF2\xFC\tCtrl+V",          // Вставить
      "\xD3\xE4\xE0\xEB\xE8\xF2\xFC\tDelete",              // Удалить
      "-",
      "\xC2\xFB\xE4\xE5\xEB\xE8\xF2\xFC \xE2\xF1\xB8\tCtrl+A",  // Выделить всё
  };
  // Ids outside 1..kEditMenuItems give an empty caption.
  return id >= 1 && id <= kEditMenuItems ? captions[id - 1] : "";
}

bool EditMenuEnabled(const TEditInfo& e, int id, TEditClipboard& clipboard) {
  // The separators 3 and 8 and any unknown id fall to the default and are never enabled.
  switch (id) {
    case 1: return CanUndo(e);
    case 2: return CanRedo(e);
    case 4:
    case 5:
    case 7: return HasSelection(e);
    case 6: return clipboard.HasText();
    case 9: return EditTextLength(e) > 0;
    default: return false;
  }
}

void EditMenuCommand(TEditInfo& e, int id, TEditClipboard& clipboard) {
  switch (id) {
    case 1: EditUndo(e); break;
    case 2: EditRedo(e); break;
    case 4: EditCut(e, clipboard); break;
    case 5: CopyToClipboard(e, clipboard); break;
    case 6: PasteFromClipboard(e, clipboard); break;
    case 7: EditClear(e); break;
    case 9: SelectAll(e); break;
    default: break;
  }
}

}  // namespace editor
