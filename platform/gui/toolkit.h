// The small layer over the toolkit that the simulator's windows stand on: texts for widgets
// (cp1251 in the core, UTF-8 in the toolkit), captions shown at once during long work, modal
// windows, periodic timers and the two fonts of the forms.
#pragma once
#include <FL/Enumerations.H>

#include <functional>
#include <string>

class Fl_Widget;
class Fl_Window;

namespace platform {

// "MS Sans Serif" of the forms and the fixed-pitch "Courier New" / "Lucida Console" (DejaVu).
constexpr Fl_Font SansFont = FL_HELVETICA;
constexpr Fl_Font MonoFont = FL_COURIER;

// The largest label size from `nominal` down to MinCaptionSize at which the widget's caption fits
// inside it (the smallest when none does). Measures with the widget's label font, so it needs the
// display open, as it is while the widget draws.
constexpr int MinCaptionSize = 8;
int FittingCaptionSize(const Fl_Widget& widget, int nominal);

// A button (or any widget that draws its caption inside) whose caption shrinks until it fits: the
// forms were laid out for a narrower font than the desktop's sans, and the toolkit cuts a caption
// that is too long off at both ends. The size set before the first drawing is the largest.
template <class Base>
class TFittedCaption : public Base {
 public:
  using Base::Base;

 protected:
  void draw() override {
    if (Nominal == 0) Nominal = this->labelsize();
    this->labelsize(FittingCaptionSize(*this, Nominal));
    Base::draw();
  }

 private:
  int Nominal = 0;
};

// A widget's label or a window's caption from a cp1251 text; the widget keeps its own copy.
void SetLabel(Fl_Widget& widget, const std::string& text1251);
// The label as the core reads it (cp1251).
std::string GetLabel(const Fl_Widget& widget);
// A caption that must be seen while the program is still busy: set and drawn at once.
void ShowCaptionNow(Fl_Window& window, const std::string& text1251);

// Shows a window modally and returns when it is hidden. Tests install a hook instead, which gets
// the window and returns without a loop (it may press the window's buttons); nullptr restores.
void ShowModal(Fl_Window& window);

// A window's smallest size, but never more than the screen's work area holds with a window
// manager's frame around it: on a small screen the window can still be made to fit, its title bar
// and buttons in reach (its controls then take what room there is). A window larger than that is
// made to fit it.
void SizeRangeOnScreen(Fl_Window& window, int minW, int minH);
// Places a window centred in the screen's work area, never past its left or top edge.
void CentreOnScreen(Fl_Window& window);
using TModalHook = std::function<void(Fl_Window& window)>;
TModalHook SetModalHook(TModalHook hook);

// A periodic timer on the toolkit's loop: Start calls fn every ms milliseconds until Stop.
class TTimer {
 public:
  TTimer() = default;
  ~TTimer() { Stop(); }
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  void Start(int ms, std::function<void()> fn);
  void Stop();
  bool Running() const { return Active; }

 private:
  static void Tick(void* self);
  std::function<void()> Fn;
  double Seconds = 0;
  bool Active = false;
};

// Where on the keyboard the key of the event being handled lies, by the keyboard's own name of the
// place ("AD01" the key of Q on a Latin layout, "AB09" the key right of M, "FK12"), whatever the
// layout makes of it; empty when the event did not come from the X server's keyboard (a key handed
// to a widget in process) or the server names no places. Needs InstallKeyPlaces first.
std::string EventKeyPlace();
void InstallKeyPlaces();
// Alt and a letter key press the control whose mnemonic ("(&O)") is the letter on that key's place
// on a Latin layout, also while another layout is active: under a Russian layout the key of O gives
// "щ", which no mnemonic holds. Acts only on a shortcut that no control took as it came.
void InstallLatinMnemonics();

// A held key repeats only its press; its one key-up comes when it is let go. (By default the X
// server sends a key-up before each repeated press, and the toolkit does not always see that it was
// not let go.) A window that closes on a key's release then closes once, when the user lets go.
// Escape's repeats are dropped: its press closes a box or a window, and the repeats of the held key
// would close the window below it too, or end the program at the start window.
void HeldKeysRepeatPressOnly();

// For a window over the start window: Escape closes it when the key is let go. Closed on the
// press, the window would leave the key's release, and on a server that cannot report held keys
// its repeats, to the start window below, whose Escape ends the program. True when the event was
// Escape's and is used up.
bool CloseOnEscapeRelease(Fl_Window& window, int event);
// A box closed on Escape's press (MessageBox): the key's release then comes to the window below the
// box, and the next release of Escape without a press of its own closes no window.
void EscapeClosedABox();

// Measures the screen's physical shape on the X display for the core (platform/screen.h).
void InstallScreenMeasurer();

// Names every window of the program for the desktop: the window class (WM_CLASS `xclass` and its
// capitalised form) and, whenever a window maps or its caption changes, its older name properties
// WM_NAME and WM_ICON_NAME in the encoding window managers read them in (Latin-1 STRING where that
// holds the caption, else COMPOUND_TEXT). The toolkit writes those two as STRING holding UTF-8
// bytes, which a window manager or tool that reads them instead of _NET_WM_NAME shows garbled.
void NameWindows(const char* xclass);

}  // namespace platform
