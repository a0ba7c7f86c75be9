#include "editor/win_api.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Hor_Nice_Slider.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/x.H>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "editor/color_edit.h"
#include "platform/gui/list_box.h"
#include "platform/gui/message_box.h"
#include "platform/text1251.h"

namespace editor {

TWindowProc ClassWindowProc = nullptr;
THandlerProc IdleProc = nullptr;

namespace {

constexpr int kMenuBarHeight = 25;
constexpr int kIdCount = 65536;

// A menu bar that wraps its items into further rows when the window is too narrow for one, as the
// window system's menu bars do: no item is cut at the window's edge.
class TWrapMenuBar : public Fl_Menu_Bar {
 public:
  TWrapMenuBar(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {}

  struct TCell {
    const Fl_Menu_Item* Item;
    int X, Y, W;
  };
  // The items of the bar in rows for a width; rows receives their number (at least 1).
  std::vector<TCell> Layout(int width, int& rows) const {
    std::vector<TCell> cells;
    rows = 1;
    if (!menu() || !menu()->text) return cells;
    int x = 6;
    for (const Fl_Menu_Item* m = menu()->first(); m && m->text; m = m->next()) {
      const int w = m->measure(nullptr, this) + 16;
      if (x > 6 && x + w > width) {
        ++rows;
        x = 6;
      }
      cells.push_back({m, x, (rows - 1) * kMenuBarHeight, w});
      x += w;
    }
    return cells;
  }
  int Rows(int width) const {
    int rows = 1;
    Layout(width, rows);
    return rows;
  }

  void draw() override {
    draw_box();
    int rows = 1;
    for (const TCell& c : Layout(w(), rows)) c.Item->draw(x() + c.X, y() + c.Y, c.W, kMenuBarHeight, this, 0);
  }

  int handle(int event) override {
    if (event == FL_PUSH) {
      int rows = 1;
      for (const TCell& c : Layout(w(), rows))
        if (Fl::event_inside(x() + c.X, y() + c.Y, c.W, kMenuBarHeight)) {
          Open(c);
          return 1;
        }
      return 1;
    }
    if (event == FL_SHORTCUT && menu()) {
      if (const Fl_Menu_Item* item = menu()->test_shortcut()) {  // an item's own shortcut
        picked(item);
        return 1;
      }
      // Alt and an item's underlined letter or digit opens it where it stands.
      const Fl_Menu_Item* found = visible_r() ? menu()->find_shortcut(nullptr, true) : nullptr;
      int rows = 1;
      for (const TCell& c : Layout(w(), rows))
        if (found && c.Item == found) {
          Open(c);
          return 1;
        }
      return 0;
    }
    return Fl_Menu_Bar::handle(event);
  }

 private:
  // A command runs; a submenu drops down below its cell.
  void Open(const TCell& c) {
    const Fl_Menu_Item* item = c.Item;
    if (!item->active()) return;
    if (!item->submenu()) {
      picked(item);
      return;
    }
    const Fl_Menu_Item* children = (item->flags & FL_SUBMENU_POINTER)
                                       ? static_cast<const Fl_Menu_Item*>(item->user_data())
                                       : item + 1;
    value(item);
    redraw();
    const Fl_Menu_Item* chosen = children->pulldown(x() + c.X, y() + c.Y + kMenuBarHeight, 0, 0, nullptr, this);
    value(nullptr);
    redraw();
    if (chosen) picked(chosen);
  }
};

// A top-level window: an optional menu bar on top and the client group below it, whose origin is the
// client origin of every control.
class TLayerWindow : public Fl_Double_Window {
 public:
  TLayerWindow(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h) {
    Client = new Fl_Group(0, 0, w, h);
    Client->resizable(nullptr);  // controls stay where the program's layout puts them
    Client->end();
    end();
    callback(CloseCallback);
  }
  TWindowProc Proc = nullptr;
  Fl_Group* Client;
  TWrapMenuBar* Menu = nullptr;

  int ClientTop() const { return Menu ? menuHeight_ : 0; }

  // The menu bar takes as many rows as its items need at the window's width; the client area below
  // follows it (and hears of it by WM_SIZE).
  void LayoutMenu() {
    if (!Menu) return;
    const int height = Menu->Rows(w()) * kMenuBarHeight;
    Menu->resize(0, 0, w(), height);
    if (height == menuHeight_) return;
    menuHeight_ = height;
    Client->resize(0, ClientTop(), w(), std::max(0, h() - ClientTop()));
    const int cw = w(), ch = std::max(0, h() - ClientTop());
    Guarded([&] { SendToWindow(this, WM_SIZE, 0, static_cast<intptr_t>(MakeWParam(cw, ch))); });
    redraw();
  }

  // Tells the window manager the limits that WM_SIZING keeps: the procedure clamps a 1 x 1 and a
  // very large rectangle, and what it leaves are the smallest and the largest window.
  void SetSizeLimits() {
    if (!Proc) return;
    TRect small{0, 0, 1, 1}, large{0, 0, kHuge, kHuge};
    sizing_ = true;
    Guarded([&] {
      Proc(this, WM_SIZING, 8, reinterpret_cast<intptr_t>(&small));
      Proc(this, WM_SIZING, 8, reinterpret_cast<intptr_t>(&large));
    });
    sizing_ = false;
    const int minW = std::max(1, small.Right - small.Left), minH = std::max(1, small.Bottom - small.Top);
    const int maxW = large.Right - large.Left < kHuge ? large.Right - large.Left : 0;
    const int maxH = large.Bottom - large.Top < kHuge ? large.Bottom - large.Top : 0;
    if (minW > 1 || minH > 1 || maxW || maxH) size_range(minW, minH, maxW, maxH);
  }

  void resize(int x, int y, int w, int h) override {
    const int askedW = w, askedH = h;
    if (Proc && !sizing_ && (w != this->w() || h != this->h()) && shown()) {
      TRect r{x, y, x + w, y + h};
      sizing_ = true;
      Guarded([&] { Proc(this, WM_SIZING, 8, reinterpret_cast<intptr_t>(&r)); });
      sizing_ = false;
      x = r.Left, y = r.Top, w = std::max(1, r.Right - r.Left), h = std::max(1, r.Bottom - r.Top);
    }
    Fl_Double_Window::resize(x, y, w, h);
    if (Menu) menuHeight_ = Menu->Rows(w) * kMenuBarHeight;
    // A size the window refuses, set from outside (a window manager that ignores the size hints,
    // or none at all): the window takes its own size back, so nothing it holds falls outside it.
    if ((w != askedW || h != askedH) && shown() && fl_xid(this)) {
      XResizeWindow(fl_display, fl_xid(this), static_cast<unsigned>(w), static_cast<unsigned>(h));
      XFlush(fl_display);
    }
    if (Menu) Menu->resize(0, 0, w, menuHeight_);
    Client->resize(0, ClientTop(), w, h - ClientTop());
    const int cw = w, ch = h - ClientTop();
    Guarded([&] { SendToWindow(this, WM_SIZE, 0, static_cast<intptr_t>(MakeWParam(cw, ch))); });
  }

 private:
  // The close box asks the window procedure; Escape, which the toolkit also routes here, does not
  // close a window.
  static void CloseCallback(Fl_Widget* w, void*) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    Guarded([&] { SendToWindow(static_cast<TLayerWindow*>(w), WM_CLOSE, 0, 0); });
  }
  static constexpr int kHuge = 1 << 20;
  bool sizing_ = false;
  int menuHeight_ = kMenuBarHeight;
};

struct TControlInfo {
  std::string ClassName;
  uint32_t Style = 0;
  TLayerWindow* Parent = nullptr;
};

struct TMenuNode {
  Fl_Menu_Bar* Bar = nullptr;
  std::string Path;  // escaped path of the submenu in the bar ("" for the bar itself)
  int LastChildId = -1;
};

struct TModalEntry {
  THandle Window;
  int32_t Accel;
  Fl_Widget* Focus = nullptr;  // the control that had the keyboard focus when a window came over this one
};

struct TControlFont {
  Fl_Font Font = FL_HELVETICA;
  int Size = 12;
};

struct TLayer {
  int NextId = 1;
  int NextTab = 0;
  std::vector<WindowRecord*> IdTable = std::vector<WindowRecord*>(kIdCount);
  std::vector<WindowRecord*> TabTable = std::vector<WindowRecord*>(kIdCount);
  std::unordered_map<THandle, WindowRecord*> HandleTable;  // keyed by the whole pointer
  std::unordered_map<THandle, TControlInfo> Controls;
  std::vector<std::unique_ptr<TMenuNode>> Menus;
  std::vector<TAccelTable> AccelTables;
  std::unordered_map<std::string, TControlFactory> Factories;
  std::vector<std::string> Classes;
  std::vector<TModalEntry> ModalStack;
  std::vector<std::string> FontNames;
  THandle Top = nullptr;
  TControlFont Font;
  bool Quit = false;
  std::exception_ptr Fatal;
  bool HookInstalled = false;
};

TLayer& Layer() {
  static TLayer layer;
  return layer;
}

// Class names are compared ignoring case, as the window system compares them.
bool IsClass(const std::string& name, std::string_view className) { return platform::SameText(name, className); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(platform::UpperCase1251(static_cast<unsigned char>(c)));
  return s;
}

// The next identifier, or -1 (with one "ERROR" box) when all 65,536 are taken: the object is skipped.
int TakeId() {
  TLayer& g = Layer();
  if (g.NextId >= kIdCount) {
    ShowErrorBox("Range check error");
    return -1;
  }
  return g.NextId++;
}

void EnterId(WindowRecord& record, int id) {
  record.Id = static_cast<uint16_t>(id);
  Layer().IdTable[id] = &record;
}

TLayerWindow* LayerWindow(THandle window) {
  auto it = Layer().HandleTable.find(window);
  return it == Layer().HandleTable.end() ? nullptr : static_cast<TLayerWindow*>(static_cast<Fl_Widget*>(window));
}

void ApplyFont(Fl_Widget* w) {
  const TControlFont& f = Layer().Font;
  w->labelfont(f.Font);
  w->labelsize(f.Size);
  if (auto* input = dynamic_cast<Fl_Input_*>(w)) {
    input->textfont(f.Font);
    input->textsize(f.Size);
  } else if (auto* browser = dynamic_cast<Fl_Browser_*>(w)) {
    browser->textfont(f.Font);
    browser->textsize(f.Size);
  } else if (auto* menu = dynamic_cast<Fl_Menu_*>(w)) {
    menu->textfont(f.Font);
    menu->textsize(f.Size);
  } else if (auto* display = dynamic_cast<Fl_Text_Display*>(w)) {
    display->textfont(f.Font);
    display->textsize(f.Size);
  }
}

unsigned NotificationOf(const TControlInfo& info) {
  const std::string& name = info.ClassName;
  if (IsClass(name, "ComboBox")) return CBN_SELCHANGE;
  if (IsClass(name, "ListBox")) return Fl::event_clicks() ? LBN_DBLCLK : LBN_SELCHANGE;
  if (IsClass(name, "Edit") || IsClass(name, "ColorEdit")) return EN_CHANGE;
  return BN_CLICKED;
}

void ControlCallback(Fl_Widget* w, void* data) {
  const int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
  auto it = Layer().Controls.find(w);
  if (it == Layer().Controls.end() || it->second.Parent == nullptr) return;
  const TControlInfo& info = it->second;
  Guarded([&] {
    if (IsClass(info.ClassName, "msctls_trackbar32"))
      SendToWindow(info.Parent, WM_HSCROLL, 8, reinterpret_cast<intptr_t>(w));
    else
      SendToWindow(info.Parent, WM_COMMAND, MakeWParam(id, NotificationOf(info)), reinterpret_cast<intptr_t>(w));
  });
}

void MenuCallback(Fl_Widget* w, void* data) {
  const int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
  Guarded([&] { SendToWindow(w->top_window(), WM_COMMAND, MakeWParam(id, 0), 0); });
}

// Is the window below the top of the stack of shown windows (or under a box of the toolkit's own)?
// Such a window is disabled: it takes no key and no command. Without a window manager the keyboard
// focus stays on the main window when a secondary window opens, so its keys still arrive here.
bool DisabledForKeys(Fl_Window* top) {
  const TLayer& g = Layer();
  if (Fl::modal() != nullptr && Fl::modal() != top) return true;
  return g.ModalStack.size() > 1 && g.ModalStack.back().Window != static_cast<THandle>(static_cast<Fl_Widget*>(top)) &&
         std::any_of(g.ModalStack.begin(), g.ModalStack.end(), [top](const TModalEntry& entry) {
           return entry.Window == static_cast<THandle>(static_cast<Fl_Widget*>(top));
         });
}

// Accelerators act before the focused control sees the key, and only for the top window. While a
// menu is open the toolkit hands it every key (it holds the grab, and counts as a modal window over
// the one the keys arrive for): no accelerator acts then, and the window below is not disabled, or
// the menu would never see Escape, the arrows or Enter.
int DispatchHook(int event, Fl_Window* w) {
  if (Fl::grab() != nullptr) return Fl::handle_(event, w);
  const bool key = event == FL_KEYDOWN || event == FL_KEYUP || event == FL_SHORTCUT;
  if (key && w != nullptr && DisabledForKeys(w->top_window())) return 1;
  if (event == FL_KEYDOWN && w != nullptr && TranslateAccelerator(w->top_window(), Fl::event_key(), Fl::event_state()))
    return 1;
  return Fl::handle_(event, w);
}

// A button of the layer. Its caption's underlined letter is only a hint for the accelerator table
// (Alt and the letter): the window system presses a button by its letter only in dialogs, which the
// layer has none of, so the toolkit's own pressing of it by the bare letter, whenever the focused
// control leaves the key, is turned off.
template <class TButton>
class TLayerButton : public TButton {
 public:
  TLayerButton(int x, int y, int w, int h) : TButton(x, y, w, h) {}
  int handle(int event) override { return event == FL_SHORTCUT ? 0 : TButton::handle(event); }
};

// Built-in control classes.
Fl_Widget* MakeButton(int x, int y, int w, int h, uint32_t style) {
  switch (style & 0xF) {
    case 2: case 3: case 5: case 6: return new TLayerButton<Fl_Check_Button>(x, y, w, h);
    case 4: case 9: {
      auto* b = new TLayerButton<Fl_Round_Button>(x, y, w, h);
      if ((style & 0xF) == 9) b->type(FL_RADIO_BUTTON);
      return b;
    }
    case 7: {
      auto* b = new Fl_Box(FL_ENGRAVED_FRAME, x, y, w, h, nullptr);
      b->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
      return b;
    }
    default: return new TLayerButton<Fl_Button>(x, y, w, h);
  }
}
Fl_Widget* MakeEdit(int x, int y, int w, int h, uint32_t style) {
  if (style & ES_MULTILINE) {
    auto* d = new Fl_Text_Display(x, y, w, h);
    d->buffer(new Fl_Text_Buffer());
    return d;
  }
  if (style & ES_READONLY) return new Fl_Output(x, y, w, h);
  auto* input = new Fl_Input(x, y, w, h);
  input->when(FL_WHEN_CHANGED);
  return input;
}
Fl_Widget* MakeListBox(int x, int y, int w, int h, uint32_t) { return new platform::TListBox(x, y, w, h); }
Fl_Widget* MakeComboBox(int x, int y, int w, int h, uint32_t) { return new Fl_Choice(x, y, w, h); }
Fl_Widget* MakeStatic(int x, int y, int w, int h, uint32_t) {
  auto* b = new Fl_Box(x, y, w, h);
  b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  return b;
}
Fl_Widget* MakeTrackbar(int x, int y, int w, int h, uint32_t) {
  auto* s = new Fl_Hor_Nice_Slider(x, y, w, h);
  s->bounds(0, 100);
  s->step(1);
  return s;
}

std::string EscapeMenuCaption(const std::string& caption1251) {
  std::string out;
  for (char c : platform::ToUtf8(caption1251)) {
    if (c == '/' || c == '\\' || (c == '_' && out.empty())) out += '\\';
    if (c == '@') out += '@';
    out += c;
  }
  return out;
}

int MenuItemIndex(Fl_Menu_Bar* bar, int id) {
  const Fl_Menu_Item* items = bar->menu();
  for (int i = 0; items && i < bar->size(); ++i)
    if (items[i].label() && reinterpret_cast<intptr_t>(items[i].user_data()) == id) return i;
  return -1;
}

}  // namespace

// ---- Layer state --------------------------------------------------------------------------------

void WinApiInitialize() {
  TLayer& g = Layer();
  g.NextId = 1;
  g.NextTab = 0;
  std::fill(g.IdTable.begin(), g.IdTable.end(), nullptr);
  std::fill(g.TabTable.begin(), g.TabTable.end(), nullptr);
  g.HandleTable.clear();
  g.ModalStack.clear();
  g.AccelTables.clear();
  g.Top = nullptr;
  g.Font = TControlFont();
  g.Quit = false;
  g.Fatal = nullptr;
  ClassWindowProc = nullptr;
  IdleProc = nullptr;
  RegisterControlClass("Button", MakeButton);
  RegisterControlClass("Edit", MakeEdit);
  RegisterControlClass("ListBox", MakeListBox);
  RegisterControlClass("ComboBox", MakeComboBox);
  RegisterControlClass("Static", MakeStatic);
  RegisterControlClass("msctls_trackbar32", MakeTrackbar);
  RegisterControlClass("ColorEdit", MakeColorEdit);
  if (!g.HookInstalled) {
    Fl::event_dispatch(DispatchHook);
    g.HookInstalled = true;
  }
}

void WinApiFinalize() { Layer().HandleTable.clear(); }

THandle TopWindow() { return Layer().Top; }

WindowRecord* RecordOfId(int id) { return id >= 0 && id < kIdCount ? Layer().IdTable[id] : nullptr; }

WindowRecord* RecordOfHandle(THandle window) {
  auto it = Layer().HandleTable.find(window);
  return it == Layer().HandleTable.end() ? nullptr : it->second;
}

void SetNextIdForTest(int id) { Layer().NextId = id; }

// ---- Windows and controls -----------------------------------------------------------------------

void RegisterWindowClass(const std::string& className) { Layer().Classes.push_back(className); }

void CreateMainWindow(WindowRecord& record, const std::string& caption, THandle, uint32_t style) {
  RegisterWindowClass("T" + caption);
  const int id = TakeId();
  if (id < 0) return;
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  auto* window = new TLayerWindow(sx + (sw - 600) / 2, sy + (sh - 400) / 2, 600, 400);
  window->copy_label(platform::ToUtf8(caption).c_str());
  window->Proc = ClassWindowProc;
  if (style & 0x40000) window->resizable(window->Client);  // a sizing frame
  record.Handle = static_cast<Fl_Widget*>(window);
  EnterId(record, id);
  if (Layer().Top == nullptr) Layer().Top = record.Handle;
  record.Data1 = record.Data2 = 0;
  record.Handler = nullptr;
  record.OwnerProc = nullptr;
  Layer().HandleTable[record.Handle] = &record;
}

void SetClientSize(THandle handle, int width, int height) {
  TLayerWindow* w = LayerWindow(handle);
  if (!w) return;
  const int oldW = w->w(), oldH = w->h() - w->ClientTop();
  if (width < 0) width = oldW;
  if (height < 0) height = oldH;
  w->resize(w->x() - (width - oldW) / 2, w->y() - (height - oldH) / 2, width, height + w->ClientTop());
  w->redraw();
}

void ClampSizing(int edge, int minWidth, int minHeight, int maxWidth, int maxHeight, int frameWidth,
                 int frameHeight, TRect& r) {
  auto clamp = [](int size, int lo, int hi) { return hi > 0 ? std::clamp(size, lo, std::max(lo, hi)) : std::max(size, lo); };
  const int width = clamp(r.Right - r.Left, minWidth + frameWidth, maxWidth > 0 ? maxWidth + frameWidth : 0);
  const int height = clamp(r.Bottom - r.Top, minHeight + frameHeight, maxHeight > 0 ? maxHeight + frameHeight : 0);
  if (edge == 1 || edge == 4 || edge == 7)
    r.Left = r.Right - width;
  else
    r.Right = r.Left + width;
  if (edge == 3 || edge == 4 || edge == 5)
    r.Top = r.Bottom - height;
  else
    r.Bottom = r.Top + height;
}

void RegisterControlClass(const std::string& className, TControlFactory factory) {
  Layer().Factories[Lower(className)] = factory;
}

void CreateControl(WindowRecord& record, const std::string& className, const std::string& text, int x, int y,
                   int width, int height, THandle parent, uint32_t style, bool inTabOrder, THandlerProc handler) {
  TLayer& g = Layer();
  const int id = TakeId();
  if (id < 0) return;
  auto factory = g.Factories.find(Lower(className));
  TLayerWindow* window = LayerWindow(parent);
  if (factory == g.Factories.end() || window == nullptr) return;
  // Fl_Group::end() leaves the window itself open: restore what was current, so the next top-level
  // window does not land inside this one.
  Fl_Group* const before = Fl_Group::current();
  window->Client->begin();
  Fl_Widget* w = factory->second(x, y + window->ClientTop(), width, height, style);
  Fl_Group::current(before);
  if (w == nullptr) return;
  if (style & WS_BORDER) w->box(FL_DOWN_BOX);
  record.Handle = w;
  g.Controls[w] = {className, style, window};
  SetWindowTextStr(w, text);
  EnterId(record, id);
  ApplyFont(w);
  if (auto* edit = dynamic_cast<TColorEdit*>(w)) edit->SetFont(g.Font.Size);
  w->callback(ControlCallback, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  record.Data1 = record.Data2 = 0;
  record.OwnerProc = nullptr;
  record.Handler = handler;
  if (inTabOrder) {
    record.TabIndex = g.NextTab++;
    if (record.TabIndex >= 0 && record.TabIndex < kIdCount) g.TabTable[record.TabIndex] = &record;
  } else {
    record.TabIndex = -10;
  }
}

void MoveWindow(THandle control, int x, int y, int width, int height) {
  Fl_Widget* w = WidgetOf(control);
  if (!w) return;
  const TLayerWindow* window = Layer().Controls[control].Parent;
  w->resize(x, y + (window ? window->ClientTop() : 0), width, height);
  w->redraw();
  if (window) const_cast<TLayerWindow*>(window)->redraw();
}

std::string GetClassNameStr(THandle window) {
  auto it = Layer().Controls.find(window);
  if (it != Layer().Controls.end()) return it->second.ClassName.substr(0, 255);
  for (const auto& [handle, record] : Layer().HandleTable)
    if (handle == window) {
      std::string name = "T";
      return name.append(platform::FromUtf8(static_cast<Fl_Widget*>(window)->label()));
    }
  return "";
}

std::string GetWindowTextStr(THandle window) {
  Fl_Widget* w = WidgetOf(window);
  if (w == nullptr && LayerWindow(window)) w = static_cast<Fl_Widget*>(window);
  if (w == nullptr) return "";
  if (auto* edit = dynamic_cast<TColorEdit*>(w)) return edit->GetText();
  if (auto* input = dynamic_cast<Fl_Input_*>(w)) return platform::FromUtf8(input->value());
  if (auto* display = dynamic_cast<Fl_Text_Display*>(w)) {
    char* utf8 = display->buffer()->text();
    std::string text = platform::FromUtf8(utf8), out;
    free(utf8);
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }
  return w->label() ? platform::FromUtf8(w->label()) : "";
}

void SetWindowTextStr(THandle window, const std::string& text) {
  Fl_Widget* w = WidgetOf(window);
  if (w == nullptr && LayerWindow(window)) w = static_cast<Fl_Widget*>(window);
  if (w == nullptr) return;
  if (auto* edit = dynamic_cast<TColorEdit*>(w)) {
    edit->SetText(text);
  } else if (auto* input = dynamic_cast<Fl_Input_*>(w)) {
    input->value(platform::ToUtf8(text).c_str());
  } else if (auto* display = dynamic_cast<Fl_Text_Display*>(w)) {
    display->buffer()->text(platform::ToUtf8(platform::LfLineEnds(text)).c_str());
  } else if (auto* top = dynamic_cast<Fl_Window*>(w)) {
    top->copy_label(platform::ToUtf8(text).c_str());  // the window's own: it also retitles a shown window
  } else if (dynamic_cast<Fl_Browser_*>(w) == nullptr && dynamic_cast<Fl_Menu_*>(w) == nullptr) {
    w->copy_label(platform::ToUtf8(text).c_str());
  }
  w->redraw();
}

void SetControlFont(const std::string& faceName, int size) {
  TLayer& g = Layer();
  auto it = std::find(g.FontNames.begin(), g.FontNames.end(), faceName);
  if (it == g.FontNames.end()) it = g.FontNames.insert(g.FontNames.end(), faceName);
  const Fl_Font font = static_cast<Fl_Font>(FL_FREE_FONT + 8 + (it - g.FontNames.begin()));
  std::string name = " ";  // a plain face
  // Tahoma is a narrow face: the widest that stands in for it here (DejaVu Sans) overflows the
  // cells laid out for it, the condensed cut fits them.
  name.append(platform::SameText(faceName, "Tahoma") ? std::string("DejaVu Sans Condensed") : platform::ToUtf8(faceName));
  Fl::set_font(font, strdup(name.c_str()));
  g.Font = {font, size};
}

std::string IntToText(long long n) { return std::to_string(n); }

Fl_Widget* WidgetOf(THandle control) {
  if (control == nullptr) return nullptr;
  if (Layer().Controls.count(control)) return static_cast<Fl_Widget*>(control);
  return nullptr;
}

THandle ParentWindowOf(THandle control) {
  auto it = Layer().Controls.find(control);
  return it == Layer().Controls.end() ? nullptr : static_cast<Fl_Widget*>(it->second.Parent);
}

// ---- Menus ------------------------------------------------------------------------------------------

void CreateMenuBar(WindowRecord& record, THandle handle) {
  TLayerWindow* window = LayerWindow(handle);
  const int id = TakeId();
  if (id < 0 || window == nullptr) return;
  if (window->Menu == nullptr) {
    Fl_Group* const before = Fl_Group::current();
    window->begin();
    window->Menu = new TWrapMenuBar(0, 0, window->w(), kMenuBarHeight);
    Fl_Group::current(before);
    window->Menu->textfont(Layer().Font.Font);
    window->Menu->textsize(Layer().Font.Size);
    window->size(window->w(), window->h() + kMenuBarHeight);
    window->Client->resize(0, kMenuBarHeight, window->w(), window->h() - kMenuBarHeight);
    for (int i = 0; i < window->Client->children(); ++i) {
      Fl_Widget* c = window->Client->child(i);
      c->position(c->x(), c->y() + kMenuBarHeight);
    }
  }
  auto node = std::make_unique<TMenuNode>();
  node->Bar = window->Menu;
  record.Handle = node.get();
  Layer().Menus.push_back(std::move(node));
  EnterId(record, id);
  record.Data1 = record.Data2 = 0;
}

void AppendSubmenu(WindowRecord& record, const std::string& caption, THandle parentMenu) {
  const int id = TakeId();
  if (id < 0) return;
  auto* parent = static_cast<TMenuNode*>(parentMenu);
  auto node = std::make_unique<TMenuNode>();
  node->Bar = parent ? parent->Bar : nullptr;
  node->Path = (parent && !parent->Path.empty() ? parent->Path + "/" : "") + EscapeMenuCaption(caption);
  record.Handle = node.get();
  Layer().Menus.push_back(std::move(node));
  EnterId(record, id);
  AppendMenuItem(parentMenu, record.Handle, caption, id);
  record.Data1 = record.Data2 = 0;
  record.Handler = nullptr;
}

void AppendCommand(WindowRecord& record, const std::string& caption, THandle parentMenu, THandlerProc handler) {
  const int id = TakeId();
  if (id < 0) return;
  record.Handle = nullptr;
  EnterId(record, id);
  AppendMenuItem(parentMenu, nullptr, caption, id);
  record.Data1 = record.Data2 = 0;
  record.Handler = handler;
}

bool AppendMenuItem(THandle menu, THandle submenu, const std::string& caption, int id) {
  auto* parent = static_cast<TMenuNode*>(menu);
  if (parent == nullptr || parent->Bar == nullptr) return false;
  Fl_Menu_Bar* bar = parent->Bar;
  if (caption == "-") {  // a separator: a line under the item before it
    const int last = MenuItemIndex(bar, parent->LastChildId);
    if (last >= 0) bar->mode(last, bar->mode(last) | FL_MENU_DIVIDER);
    return last >= 0;
  }
  const std::string path = (parent->Path.empty() ? "" : parent->Path + "/") + EscapeMenuCaption(caption);
  void* data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
  const int index = submenu ? bar->add(path.c_str(), 0, nullptr, data, FL_SUBMENU)
                            : bar->add(path.c_str(), 0, MenuCallback, data);
  parent->LastChildId = id;
  if (auto* window = dynamic_cast<TLayerWindow*>(bar->window())) window->LayoutMenu();
  return index >= 0;
}

Fl_Menu_Bar* MenuBarOf(THandle menu) { return menu ? static_cast<TMenuNode*>(menu)->Bar : nullptr; }

// ---- Commands and accelerators ------------------------------------------------------------------

int32_t MakeAccelTable(const std::vector<uint16_t>& words) {
  Layer().AccelTables.push_back(AccelFromWords(words));
  return static_cast<int32_t>(Layer().AccelTables.size());
}

const TAccelTable* AccelTableOf(int32_t handle) {
  if (handle <= 0 || handle > static_cast<int32_t>(Layer().AccelTables.size())) return nullptr;
  return &Layer().AccelTables[handle - 1];
}

int32_t FindWindowAccel(THandle window) {
  WindowRecord* record = RecordOfHandle(window);
  return record ? record->Data1 : 0;
}

bool TranslateAccelerator(THandle window, int key, int state) {
  const TAccelTable* table = AccelTableOf(FindWindowAccel(window));
  if (table == nullptr) return false;
  const int command = MatchAccel(*table, VirtualKeyOf(key), (state & FL_SHIFT) != 0, (state & FL_CTRL) != 0,
                                 (state & FL_ALT) != 0);
  if (command < 0) return false;
  Guarded([&] { SendToWindow(window, WM_COMMAND, MakeWParam(command, 1), 0); });
  return true;
}

void DispatchControlCommand(THandle, int id, int code) {
  WindowRecord* record = RecordOfId(id);
  if (record == nullptr || record->Handler == nullptr) return;
  if (IsClass(GetClassNameStr(record->Handle), "ComboBox") && code != CBN_SELCHANGE) return;
  record->Handler();
}

void ActivateControlByAccel(THandle parent, int id, int code) {
  WindowRecord* record = RecordOfId(id);
  if (record == nullptr) return;
  Fl_Widget* w = WidgetOf(record->Handle);
  if (w) w->take_focus();
  if (record->Data1 > 0) {
    for (int other = record->Data1; other <= record->Data2; ++other)
      if (WindowRecord* r = RecordOfId(other))
        if (auto* b = dynamic_cast<Fl_Button*>(WidgetOf(r->Handle))) b->value(other == id);
  }
  const std::string name = GetClassNameStr(record->Handle);
  const uint32_t style = w ? Layer().Controls[record->Handle].Style : 0;
  if (IsClass(name, "Button") && (style & 3) != 0) {
    // A click: the button changes its own state and notifies its window.
    if (auto* b = dynamic_cast<Fl_Button*>(w)) {
      if (b->type() == FL_RADIO_BUTTON)
        b->setonly();
      else if (dynamic_cast<Fl_Check_Button*>(b))
        b->value(!b->value());
      b->do_callback();
    }
  } else if (!IsClass(name, "ComboBox")) {
    DispatchControlCommand(parent, id, code);
  }
}

// ---- Modal stack, errors and the loop -----------------------------------------------------------

void ShowWindowModal(WindowRecord& record, bool maximised) {
  TLayer& g = Layer();
  auto* window = LayerWindow(record.Handle);
  if (window == nullptr || OnModalStack(record.Handle)) return;  // shown already: nothing to disable
  if (maximised) {
    int x, y, w, h;
    Fl::screen_work_area(x, y, w, h);
    window->resize(x, y, w, h);
  }
  window->LayoutMenu();
  window->SetSizeLimits();
  if (!g.ModalStack.empty()) {
    // The control with the focus gets it back when this window goes.
    TModalEntry& below = g.ModalStack.back();
    Fl_Widget* focus = Fl::focus();
    below.Focus = focus && focus->top_window() == LayerWindow(below.Window) ? focus : nullptr;
    window->set_modal();
  }
  window->show();
  if (g.ModalStack.empty()) Fl::flush();
  g.ModalStack.push_back({record.Handle, record.Data1, nullptr});
  g.Top = record.Handle;
}

void CloseTopWindow() {
  TLayer& g = Layer();
  if (g.ModalStack.size() < 2) return;
  auto* top = LayerWindow(g.ModalStack.back().Window);
  g.ModalStack.pop_back();
  auto* below = LayerWindow(g.ModalStack.back().Window);
  if (top) top->hide();
  if (below) below->show();
  g.Top = g.ModalStack.back().Window;
  // However the window went (a button, Escape, its close box), the control that had the focus in the
  // window below takes it again; otherwise the first key would go to the window itself.
  Fl_Widget* focus = std::exchange(g.ModalStack.back().Focus, nullptr);
  if (below && focus && focus->top_window() == below && focus->visible_r()) focus->take_focus();
}

int ModalDepth() { return static_cast<int>(Layer().ModalStack.size()); }

bool OnModalStack(THandle window) {
  for (const auto& entry : Layer().ModalStack)
    if (entry.Window == window) return true;
  return false;
}

void ShowErrorBox(const std::string& text) {
  platform::MessageBox(text, "ERROR", platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
}

void ReportEscapedException(std::exception_ptr error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    try {
      ShowErrorBox(e.what());
    } catch (...) {
    }
  } catch (...) {
    Layer().Fatal = error;
    Layer().Quit = true;
  }
}

void RunMessageLoop() {
  TLayer& g = Layer();
  g.Quit = false;
  while (!g.Quit && Fl::first_window() != nullptr) {
    if (IdleProc && !Fl::ready()) {
      Guarded(IdleProc);
      Fl::check();
    } else {
      Fl::wait(1e20);
    }
  }
  if (g.Fatal) {
    std::exception_ptr fatal = g.Fatal;
    g.Fatal = nullptr;
    std::rethrow_exception(fatal);
  }
}

void PostQuitMessage(int) { Layer().Quit = true; }

intptr_t DefWindowProc(THandle window, unsigned message, uintptr_t, intptr_t) {
  TLayer& g = Layer();
  if (message == WM_CLOSE) {
    if (g.ModalStack.empty() || g.ModalStack.front().Window == window) {
      PostQuitMessage(0);
      if (auto* w = LayerWindow(window)) w->hide();
    } else if (g.ModalStack.back().Window == window) {
      CloseTopWindow();
    } else if (auto* w = LayerWindow(window)) {
      w->hide();
    }
  }
  return 0;
}

intptr_t SendToWindow(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  TLayerWindow* w = LayerWindow(window);
  if (w && w->Proc) return w->Proc(window, message, wParam, lParam);
  if (message == WM_COMMAND && w) {
    DispatchControlCommand(window, static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam)));
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace editor
