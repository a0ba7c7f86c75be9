#include "platform/gui/toolkit.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/text1251.h"

namespace platform {

int FittingCaptionSize(const Fl_Widget& widget, int nominal) {
  if (!widget.label()) return nominal;
  std::string text;  // as drawn: "&x" underlines x, "&&" is one ampersand
  for (const char* p = widget.label(); *p; ++p) {
    if (*p == '&' && p[1]) ++p;
    text += *p;
  }
  int room = widget.w() - Fl::box_dw(widget.box());
  if (room > 11 && (widget.align() & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT))) room -= 6;  // the toolkit's inset
  int size = nominal;
  for (; size > MinCaptionSize; --size) {
    fl_font(widget.labelfont(), size);
    int w = 0, h = 0;
    fl_measure(text.c_str(), w, h, 0);
    if (w <= room) break;
  }
  return size;
}

void SetLabel(Fl_Widget& widget, const std::string& text1251) {
  const std::string utf8 = ToUtf8(text1251);
  // The window's copy_label is not virtual: reached through the widget it stores the text but never
  // retitles a window already on the screen.
  if (Fl_Window* window = widget.as_window()) window->copy_label(utf8.c_str());
  else widget.copy_label(utf8.c_str());
}

std::string GetLabel(const Fl_Widget& widget) { return widget.label() ? FromUtf8(widget.label()) : std::string(); }

void ShowCaptionNow(Fl_Window& window, const std::string& text1251) {
  SetLabel(window, text1251);
  if (window.shown()) Fl::flush();
}

namespace {
TModalHook& ModalHook() {
  static TModalHook hook;
  return hook;
}
}  // namespace

TModalHook SetModalHook(TModalHook hook) {
  TModalHook before = std::move(ModalHook());
  ModalHook() = std::move(hook);
  return before;
}

void ShowModal(Fl_Window& window) {
  if (ModalHook()) {
    ModalHook()(window);
    return;
  }
  window.set_modal();
  window.show();
  while (window.shown()) Fl::wait();
}

void TTimer::Start(int ms, std::function<void()> fn) {
  Stop();
  Fn = std::move(fn);
  Seconds = ms / 1000.0;
  Active = true;
  Fl::add_timeout(Seconds, Tick, this);
}

void TTimer::Stop() {
  if (Active) Fl::remove_timeout(Tick, this);
  Active = false;
}

void TTimer::Tick(void* self) {
  auto* timer = static_cast<TTimer*>(self);
  Fl::repeat_timeout(timer->Seconds, Tick, timer);
  timer->Fn();  // may stop the timer
}

namespace {

// The key event the toolkit is about to handle, as its system handler saw it, and the names of the
// keyboard's places by key code (read once, again after the keyboard's mapping changes).
const XEvent* KeyEventSeen = nullptr;
std::vector<std::string> PlaceNames;

int SeeKeyEvent(void* event, void*) {
  const auto* e = static_cast<const XEvent*>(event);
  if (e->type == MappingNotify) PlaceNames.clear();
  KeyEventSeen = e->type == KeyPress || e->type == KeyRelease ? e : nullptr;
  return 0;  // the toolkit handles the event as usual
}

void ReadPlaceNames() {
  PlaceNames.assign(256, std::string());
  XkbDescPtr keyboard = XkbGetMap(fl_display, 0, XkbUseCoreKbd);
  if (!keyboard) return;
  if (XkbGetNames(fl_display, XkbKeyNamesMask, keyboard) == Success && keyboard->names && keyboard->names->keys) {
    for (int code = keyboard->min_key_code; code <= keyboard->max_key_code && code < 256; ++code) {
      const char* name = keyboard->names->keys[code].name;
      PlaceNames[static_cast<size_t>(code)].assign(name, strnlen(name, XkbKeyNameLength));
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
}

}  // namespace

void InstallKeyPlaces() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Fl::add_system_handler(SeeKeyEvent, nullptr);
}

std::string EventKeyPlace() {
  // The toolkit's current event is the one the handler saw only while that event is being handled.
  if (!KeyEventSeen || fl_xevent != KeyEventSeen || !fl_display) return {};
  if (PlaceNames.empty()) ReadPlaceNames();
  const unsigned code = KeyEventSeen->xkey.keycode;
  return code < PlaceNames.size() ? PlaceNames[code] : std::string();
}

namespace {

// The Latin letter of a key place on a Latin layout ('q' for "AD01"); 0 for a place of no letter.
char LatinLetterAtPlace(const std::string& place) {
  if (place.size() != 4 || place[0] != 'A' || place[2] < '0' || place[2] > '9' || place[3] < '0' || place[3] > '9')
    return 0;
  const int n = (place[2] - '0') * 10 + (place[3] - '0');
  const std::string_view row = place[1] == 'D' ? "qwertyuiop" : place[1] == 'C' ? "asdfghjkl" : place[1] == 'B' ? "zxcvbnm" : "";
  return n >= 1 && n <= static_cast<int>(row.size()) ? row[static_cast<size_t>(n - 1)] : 0;
}

int LatinMnemonic(int event) {
  static bool again = false;  // the shortcut handed on below comes back here when nothing takes it
  if (event != FL_SHORTCUT || again || !Fl::event_state(FL_ALT)) return 0;
  const char latin = LatinLetterAtPlace(EventKeyPlace());
  // A Latin letter's shortcut the controls have had as it is (in both cases, as the toolkit tries it).
  if (!latin || (Fl::event_length() == 1 && (Fl::event_text()[0] | 0x20) == latin)) return 0;
  Fl_Window* window = Fl::modal() ? Fl::modal() : Fl::focus() ? Fl::focus()->top_window() : Fl::first_window();
  if (!window) return 0;
  const int keysym = Fl::e_keysym, length = Fl::e_length;
  char* const text = Fl::e_text;
  // The toolkit's mnemonics match the capital as typed with Alt; shortcuts set by key match the key.
  char letter[2] = {static_cast<char>(latin - 'a' + 'A'), 0};
  Fl::e_keysym = latin;
  Fl::e_text = letter;
  Fl::e_length = 1;
  again = true;
  const int used = Fl::handle(FL_SHORTCUT, window);
  again = false;
  Fl::e_keysym = keysym;
  Fl::e_text = text;
  Fl::e_length = length;
  return used;
}

}  // namespace

void InstallLatinMnemonics() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InstallKeyPlaces();
  Fl::add_handler(LatinMnemonic);
}

namespace {

KeyCode EscapeCode = 0;
bool EscapeDown = false;  // its press seen and its release not yet

// Escape's repeats never reach a window: the press closed a box or a window, and a held key must
// not go on to close the window below it, or end the program at the start window. (Held down when
// the program started, the key counts as held until it is let go.)
int DropEscapeRepeats(void* event, void*) {
  const auto* e = static_cast<const XEvent*>(event);
  if ((e->type != KeyPress && e->type != KeyRelease) || e->xkey.keycode != EscapeCode) return 0;
  if (e->type == KeyRelease) {
    EscapeDown = false;
    return 0;
  }
  const bool repeat = EscapeDown;
  EscapeDown = true;
  return repeat ? 1 : 0;
}

}  // namespace

void SizeRangeOnScreen(Fl_Window& window, int minW, int minH) {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h);
  // What a window manager's frame takes (a title bar, borders) is known only once the window is
  // shown; this much room is left for it.
  w -= 8;
  h -= 32;
  if (w > 0) minW = std::min(minW, w);
  if (h > 0) minH = std::min(minH, h);
  window.size_range(minW, minH);
  if (w > 0 && h > 0 && (window.w() > w || window.h() > h))
    window.size(std::min(window.w(), w), std::min(window.h(), h));
}

void CentreOnScreen(Fl_Window& window) {
  int x = 0, y = 0, w = 0, h = 0;
  Fl::screen_work_area(x, y, w, h);
  window.position(x + std::max(0, (w - window.w()) / 2), y + std::max(0, (h - window.h()) / 2));
}

void HeldKeysRepeatPressOnly() {
  fl_open_display();
  if (!fl_display) return;
  Bool supported = False;
  XkbSetDetectableAutoRepeat(fl_display, True, &supported);
  // Without it each repeat comes after a release of its own and cannot be told from a new press.
  if (!supported || EscapeCode) return;
  EscapeCode = XKeysymToKeycode(fl_display, XK_Escape);
  if (!EscapeCode) return;
  char keys[32] = {};
  XQueryKeymap(fl_display, keys);
  EscapeDown = (keys[EscapeCode / 8] >> (EscapeCode % 8)) & 1;
  Fl::add_system_handler(DropEscapeRepeats, nullptr);
}

namespace {
bool EscapeReleaseOwed = false;  // a box took Escape's press; its release has not come yet
}  // namespace

void EscapeClosedABox() { EscapeReleaseOwed = true; }

bool CloseOnEscapeRelease(Fl_Window& window, int event) {
  if (Fl::event_key() != FL_Escape || (event != FL_SHORTCUT && event != FL_KEYUP)) return false;
  if (event == FL_SHORTCUT) EscapeReleaseOwed = false;  // pressed here: its own release closes
  else if (EscapeReleaseOwed) EscapeReleaseOwed = false;
  else window.hide();
  return true;
}

namespace {

// The UTF-8 text of a window's property (_NET_WM_NAME, _NET_WM_ICON_NAME); false when it has none.
bool ReadUtf8Property(Window window, Atom property, std::string& text) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
  if (XGetWindowProperty(fl_display, window, property, 0, 65536, False, utf8, &type, &format, &count, &after, &data) !=
          Success ||
      type != utf8 || format != 8) {
    if (data) XFree(data);
    return false;
  }
  text.assign(reinterpret_cast<char*>(data), count);
  XFree(data);
  return true;
}

// Writes `legacy` from `modern` unless it already holds what it should (writing it again would
// only bring another notice of the change).
void WriteLegacyName(Window window, Atom legacy, const char* modern) {
  std::string text;
  if (!ReadUtf8Property(window, XInternAtom(fl_display, modern, False), text)) return;
  char* list[] = {text.data()};
  XTextProperty wanted{};
  if (Xutf8TextListToTextProperty(fl_display, list, 1, XStdICCTextStyle, &wanted) < Success || !wanted.value) return;
  XTextProperty current{};
  const bool same = XGetTextProperty(fl_display, window, &current, legacy) && current.encoding == wanted.encoding &&
                    current.format == wanted.format && current.nitems == wanted.nitems &&
                    std::memcmp(current.value, wanted.value, wanted.nitems) == 0;
  if (current.value) XFree(current.value);
  if (!same) XSetTextProperty(fl_display, window, &wanted, legacy);
  XFree(wanted.value);
}

int SeeNameEvent(void* event, void*) {
  const auto* e = static_cast<const XEvent*>(event);
  // Events still queued for a window the program has since closed (the start window is closed as a
  // game opens, just after its caption changed) name a window that no longer exists: reading its
  // properties would only bring the server's error, which the toolkit prints.
  const Window about = e->type == MapNotify ? e->xmap.window : e->type == PropertyNotify ? e->xproperty.window : None;
  if (about == None || !fl_find(about)) return 0;
  if (e->type == MapNotify && e->xmap.event == e->xmap.window) {
    // From now on every change of the window's names is seen, to follow it.
    const Window window = e->xmap.window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(fl_display, window, &attributes) && !(attributes.your_event_mask & PropertyChangeMask))
      XSelectInput(fl_display, window, attributes.your_event_mask | PropertyChangeMask);
    WriteLegacyName(window, XA_WM_NAME, "_NET_WM_NAME");
    WriteLegacyName(window, XA_WM_ICON_NAME, "_NET_WM_ICON_NAME");
  } else if (e->type == PropertyNotify && e->xproperty.state == PropertyNewValue) {
    if (e->xproperty.atom == XA_WM_NAME) WriteLegacyName(e->xproperty.window, XA_WM_NAME, "_NET_WM_NAME");
    if (e->xproperty.atom == XA_WM_ICON_NAME)
      WriteLegacyName(e->xproperty.window, XA_WM_ICON_NAME, "_NET_WM_ICON_NAME");
  }
  return 0;  // the toolkit handles the event as usual
}

}  // namespace

void NameWindows(const char* xclass) {
  Fl_Window::default_xclass(xclass);
  static bool installed = false;
  if (installed) return;
  installed = true;
  Fl::add_system_handler(SeeNameEvent, nullptr);
}

namespace {

double MeasureScreen() {
  fl_open_display();
  if (!fl_display) return 4.0 / 3.0;
  const int w = DisplayWidthMM(fl_display, fl_screen), h = DisplayHeightMM(fl_display, fl_screen);
  if (w <= 0 || h <= 0) return 4.0 / 3.0;
  return static_cast<double>(w) / h;
}
}  // namespace

void InstallScreenMeasurer() { SetScreenAspectMeasurer(MeasureScreen); }

}  // namespace platform
