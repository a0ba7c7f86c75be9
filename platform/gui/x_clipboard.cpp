#include "platform/gui/x_clipboard.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <climits>

// The toolkit's window that owns the selections it copies (exported, declared only for its own build).
extern Window fl_message_window;

namespace platform {

namespace {

struct TAtoms {
  Atom Clipboard, Utf8, Incr, Target;
  Window Requestor;
};

TAtoms& Atoms() {
  static TAtoms atoms = [] {
    fl_open_display();
    TAtoms a;
    a.Clipboard = XInternAtom(fl_display, "CLIPBOARD", False);
    a.Utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
    a.Incr = XInternAtom(fl_display, "INCR", False);
    a.Target = XInternAtom(fl_display, "KANDOR_CLIPBOARD", False);
    // A window of our own that receives the text, so that none of the toolkit's events are touched.
    a.Requestor = XCreateSimpleWindow(fl_display, RootWindow(fl_display, fl_screen), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(fl_display, a.Requestor, PropertyChangeMask);
    return a;
  }();
  return atoms;
}

using TClock = std::chrono::steady_clock;

// Waits for an event of the given type on the requestor window until the deadline.
bool WaitEvent(int type, XEvent& event, TClock::time_point deadline) {
  const TAtoms& a = Atoms();
  for (;;) {
    if (XCheckTypedWindowEvent(fl_display, a.Requestor, type, &event)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    if (left <= 0) return false;
    XFlush(fl_display);
    pollfd fd{ConnectionNumber(fl_display), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50))) > 0) XEventsQueued(fl_display, QueuedAfterReading);
  }
}

// Reads and deletes the property; false when it is missing. Type receives its type.
bool TakeProperty(std::string& out, Atom& type) {
  const TAtoms& a = Atoms();
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, a.Requestor, a.Target, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format,
                         &items, &after, &data) != Success)
    return false;
  if (data) {
    out.append(reinterpret_cast<const char*>(data), items * (format / 8));
    XFree(data);
  }
  return type != None;
}

}  // namespace

bool ClipboardHasOwner() {
  const TAtoms& a = Atoms();
  return XGetSelectionOwner(fl_display, a.Clipboard) != None;
}

bool ClipboardOwnedByUs() {
  const TAtoms& a = Atoms();
  const Window owner = XGetSelectionOwner(fl_display, a.Clipboard);
  return owner != None && owner == fl_message_window;
}

bool ReadClipboardText(std::string& utf8, double timeoutSeconds) {
  const TAtoms& a = Atoms();
  utf8.clear();
  if (!ClipboardHasOwner()) return false;
  auto deadline = TClock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
  XEvent event;
  while (XCheckTypedWindowEvent(fl_display, a.Requestor, PropertyNotify, &event)) {
  }
  XConvertSelection(fl_display, a.Clipboard, a.Utf8, a.Target, a.Requestor, CurrentTime);
  if (!WaitEvent(SelectionNotify, event, deadline) || event.xselection.property == None) return false;
  Atom type = None;
  std::string first;
  if (!TakeProperty(first, type)) return false;
  if (type != a.Incr) {
    utf8 = std::move(first);
    return true;
  }
  // Piece by piece: each new value of the property is the next piece; an empty one ends the text.
  for (;;) {
    deadline = TClock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    if (!WaitEvent(PropertyNotify, event, deadline)) return false;
    if (event.xproperty.atom != a.Target || event.xproperty.state != PropertyNewValue) continue;
    const size_t before = utf8.size();
    if (!TakeProperty(utf8, type)) continue;  // the announcement's own notice: the property is gone already
    if (utf8.size() == before) return true;
  }
}

}  // namespace platform
