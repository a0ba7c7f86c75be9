// The editor's window layer: every window, control, menu, menu command and accelerator table of the
// editor is made here and described by a WindowRecord with a 16-bit identifier. Handlers are
// procedures without arguments reached by identifier; top-level windows talk to the program through
// a window procedure with message codes. Texts cross this layer as cp1251.
//
// Handles: a top-level window is a TLayerWindow*, a control its Fl_Widget*, a menu bar or submenu a
// layer-owned menu node (MenuBarOf), a command item nullptr.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "editor/win_keys.h"

class Fl_Widget;
class Fl_Menu_Bar;

namespace editor {

using THandle = void*;
using THandlerProc = void (*)();
// A window procedure: window, message, wParam, lParam; the result as the message defines it.
using TWindowProc = intptr_t (*)(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Messages a window procedure receives.
enum : unsigned {
  WM_DESTROY = 0x0002, WM_SIZE = 0x0005, WM_CLOSE = 0x0010, WM_COMMAND = 0x0111, WM_HSCROLL = 0x0114,
  WM_SIZING = 0x0214,
};
// Notification codes in the high word of a WM_COMMAND's wParam.
enum : unsigned { BN_CLICKED = 0, CBN_SELCHANGE = 1, LBN_SELCHANGE = 1, LBN_DBLCLK = 2, EN_CHANGE = 0x300 };
// Styles the layer reads.
enum : uint32_t {
  WS_BORDER = 0x800000, BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3,
  BS_RADIOBUTTON = 4, BS_AUTORADIOBUTTON = 9, ES_MULTILINE = 4, ES_READONLY = 0x800,
};

inline uintptr_t MakeWParam(unsigned low, unsigned high) { return (low & 0xFFFF) | ((high & 0xFFFF) << 16); }
inline unsigned LowWord(uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
inline unsigned HighWord(uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }

struct WindowRecord {
  THandle Handle = nullptr;
  uint16_t Id = 0;
  void* OwnerProc = nullptr;  // always nil
  int32_t TabIndex = -10;
  THandlerProc Handler = nullptr;
  int32_t Data1 = 0;  // top-level window: its accelerator table; radio button: first id of its group
  int32_t Data2 = 0;  // radio button: last id of its group
};

// ---- Layer state --------------------------------------------------------------------------------
void WinApiInitialize();  // also resets the layer between tests; windows already made stay
void WinApiFinalize();
extern TWindowProc ClassWindowProc;  // the procedure of the next top-level window
extern THandlerProc IdleProc;        // run by the message loop when no event waits
THandle TopWindow();
WindowRecord* RecordOfId(int id);
WindowRecord* RecordOfHandle(THandle window);  // top-level windows only
void SetNextIdForTest(int id);

// ---- Windows and controls -----------------------------------------------------------------------
void RegisterWindowClass(const std::string& className);
void CreateMainWindow(WindowRecord& record, const std::string& caption, THandle parent, uint32_t style);
void SetClientSize(THandle window, int width, int height);
// Clamps a dragged window rectangle (left, top, right, bottom) to client limits; edge as WM_SIZING
// gives it (1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right);
// a maximum of 0 is none; frame = window size minus client size.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
void ClampSizing(int edge, int minWidth, int minHeight, int maxWidth, int maxHeight, int frameWidth,
                 int frameHeight, TRect& dragged);

// A factory makes the widget of a control class at (x, y, width, height) with the style; the layer
// then sets its text, font and callback. Names are compared ignoring case.
using TControlFactory = Fl_Widget* (*)(int x, int y, int width, int height, uint32_t style);
void RegisterControlClass(const std::string& className, TControlFactory factory);
void CreateControl(WindowRecord& record, const std::string& className, const std::string& text, int x, int y,
                   int width, int height, THandle parent, uint32_t style, bool inTabOrder, THandlerProc handler);
std::string GetClassNameStr(THandle window);
std::string GetWindowTextStr(THandle window);
void SetWindowTextStr(THandle window, const std::string& text);
void SetControlFont(const std::string& faceName, int size);
std::string IntToText(long long n);
// Moves and sizes a control in its window's client coordinates (below the menu bar).
void MoveWindow(THandle control, int x, int y, int width, int height);
Fl_Widget* WidgetOf(THandle control);  // nullptr for menus and unknown handles
THandle ParentWindowOf(THandle control);

// ---- Menus ------------------------------------------------------------------------------------------
void CreateMenuBar(WindowRecord& record, THandle window);
void AppendSubmenu(WindowRecord& record, const std::string& caption, THandle parentMenu);
void AppendCommand(WindowRecord& record, const std::string& caption, THandle parentMenu, THandlerProc handler);
bool AppendMenuItem(THandle menu, THandle submenu, const std::string& caption, int id);
Fl_Menu_Bar* MenuBarOf(THandle menu);

// ---- Commands and accelerators ------------------------------------------------------------------
int32_t MakeAccelTable(const std::vector<uint16_t>& words);
int32_t FindWindowAccel(THandle window);
const TAccelTable* AccelTableOf(int32_t handle);
void DispatchControlCommand(THandle window, int id, int code);
void ActivateControlByAccel(THandle parent, int id, int code);
// The key event in the toolkit's state, matched against the active window's table; true when an
// accelerator took it (its command went to the window procedure as WM_COMMAND with code 1).
bool TranslateAccelerator(THandle window, int toolkitKey, int toolkitState);

// ---- Modal stack, errors and the loop -----------------------------------------------------------
void ShowWindowModal(WindowRecord& record, bool maximised);
void CloseTopWindow();
int ModalDepth();
bool OnModalStack(THandle window);
void ShowErrorBox(const std::string& text);
void RunMessageLoop();
void PostQuitMessage(int code);
intptr_t DefWindowProc(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Sends a message to a top-level window's procedure (DefWindowProc when it has none).
intptr_t SendToWindow(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// The one boundary for code called from the toolkit: an exception escaping it is shown in the
// "ERROR" box and the program goes on; anything that is not a std::exception ends the message loop,
// which rethrows it outside the toolkit's frames.
void ReportEscapedException(std::exception_ptr error) noexcept;

template <class F>
void Guarded(F&& f) noexcept {
  try {
    f();
  } catch (...) {
    ReportEscapedException(std::current_exception());
  }
}

}  // namespace editor
