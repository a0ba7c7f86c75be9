#include "platform/gui/list_box.h"

#include <FL/Fl.H>

#include <algorithm>

namespace platform {

namespace {

bool Plain() { return !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META)); }

}  // namespace

// The lines that fit the list's height at once (at least one).
int TListBox::PageLines() {
  int lines = 0;
  for (int line = std::max(topline(), 1); line <= size() && displayed(line); ++line) ++lines;
  return std::max(lines, 1);
}

void TListBox::Choose(int line) {
  line = std::clamp(line, 1, size());
  const bool moved = line != value();
  value(line);
  if (!displayed(line)) {
    if (line < topline()) topline(line);
    else bottomline(line);
  }
  // Told as the toolkit tells its own selections by the keyboard: at once, unless the list
  // reports nothing.
  if (moved && when()) {
    set_changed();
    do_callback();
    clear_changed();
  }
}

int TListBox::handle(int event) {
  const int key = Fl::event_key();
  if (event == FL_KEYBOARD && size() > 0 && Plain()) {
    if ((key == FL_Down || key == FL_Up) && value() == 0) {
      Choose(1);
      return 1;
    }
    // Home, End and the page keys move the selection, as in a list box; the toolkit's browser only
    // scrolled, leaving the selected line out of sight (and Enter then took a line not on view).
    switch (key) {
      case FL_Home: Choose(1); return 1;
      case FL_End: Choose(size()); return 1;
      case FL_Page_Down: Choose(value() == 0 ? PageLines() : value() + PageLines() - 1); return 1;
      case FL_Page_Up: Choose(value() == 0 ? 1 : value() - PageLines() + 1); return 1;
      default: break;
    }
  }
  return Fl_Hold_Browser::handle(event);
}

}  // namespace platform
