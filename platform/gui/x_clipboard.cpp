#include "platform/gui/x_clipboard.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <climits>
#include <cstring>

// The toolkit's window that owns the selections it copies (exported, declared only for its own build).
extern Window fl_message_window;

namespace platform {

namespace {

struct TAtoms {
  Atom Clipboard, Utf8, TextPlainUtf8, Targets, Incr, Target;
  Window Requestor;
};

TAtoms& Atoms() {
  static TAtoms atoms = [] {
    fl_open_display();
    TAtoms a;
    a.Clipboard = XInternAtom(fl_display, "CLIPBOARD", False);
    a.Utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
    a.TextPlainUtf8 = XInternAtom(fl_display, "text/plain;charset=utf-8", False);
    a.Targets = XInternAtom(fl_display, "TARGETS", False);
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
    // Xlib hands 32-bit items over as longs.
    out.append(reinterpret_cast<const char*>(data), items * (format == 32 ? sizeof(long) : format / 8));
    XFree(data);
  }
  return type != None;
}

// Asks the owner to convert the clipboard to target into our property and collects the answer,
// piece by piece when it comes in pieces (INCR). Type receives the answer's type.
bool Convert(Atom target, std::string& out, Atom& type, double timeoutSeconds) {
  const TAtoms& a = Atoms();
  out.clear();
  auto deadline = TClock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
  XEvent event;
  while (XCheckTypedWindowEvent(fl_display, a.Requestor, PropertyNotify, &event)) {
  }
  XDeleteProperty(fl_display, a.Requestor, a.Target);
  XConvertSelection(fl_display, a.Clipboard, target, a.Target, a.Requestor, CurrentTime);
  if (!WaitEvent(SelectionNotify, event, deadline) || event.xselection.property == None) return false;
  std::string first;
  if (!TakeProperty(first, type)) return false;
  if (type != a.Incr) {
    out = std::move(first);
    return true;
  }
  // Piece by piece: each new value of the property is the next piece; an empty one ends the text.
  type = None;
  for (;;) {
    deadline = TClock::now() + std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    if (!WaitEvent(PropertyNotify, event, deadline)) return false;
    if (event.xproperty.atom != a.Target || event.xproperty.state != PropertyNewValue) continue;
    const size_t before = out.size();
    Atom pieceType = None;
    if (!TakeProperty(out, pieceType)) continue;  // the announcement's own notice: the property is gone already
    if (type == None) type = pieceType;
    if (out.size() == before) return true;
  }
}

// The text target the owner offers, best first: UTF-8, then Latin-1; None when it offers no text
// (an image, a file list) or does not say what it offers.
Atom TextTarget(double timeoutSeconds) {
  const TAtoms& a = Atoms();
  std::string list;
  Atom type = None;
  if (!Convert(a.Targets, list, type, timeoutSeconds) || type != XA_ATOM) return None;
  // A 32-bit property arrives as longs.
  const size_t count = list.size() / sizeof(long);
  bool utf8 = false, plain = false, latin1 = false;
  for (size_t i = 0; i < count; ++i) {
    long value;
    std::memcpy(&value, list.data() + i * sizeof(long), sizeof(long));
    const Atom offered = static_cast<Atom>(value);
    utf8 = utf8 || offered == a.Utf8;
    plain = plain || offered == a.TextPlainUtf8;
    latin1 = latin1 || offered == XA_STRING;
  }
  return utf8 ? a.Utf8 : plain ? a.TextPlainUtf8 : latin1 ? XA_STRING : None;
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
  utf8.clear();
  if (!ClipboardHasOwner()) return false;
  const Atom target = TextTarget(timeoutSeconds);
  if (target == None) return false;
  std::string bytes;
  Atom type = None;
  if (!Convert(target, bytes, type, timeoutSeconds)) return false;
  // The owner answers with the type of what it sent: only text is taken.
  const TAtoms& a = Atoms();
  if (type == a.Utf8 || type == a.TextPlainUtf8) {
    utf8 = std::move(bytes);
    return true;
  }
  if (type == XA_STRING) {  // ISO 8859-1
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        utf8 += static_cast<char>(c);
      } else {
        utf8 += static_cast<char>(0xC0 | (c >> 6));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return true;
  }
  return false;
}

bool ClipboardHasText(double timeoutSeconds) {
  if (!ClipboardHasOwner()) return false;
  if (ClipboardOwnedByUs()) return true;  // our copies are always text
  return TextTarget(timeoutSeconds) != None;
}

}  // namespace platform
