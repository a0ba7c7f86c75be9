#include "platform/gui/list_box.h"

#include <FL/Fl.H>

namespace platform {

int TListBox::handle(int event) {
  const int key = Fl::event_key();
  if (event == FL_KEYBOARD && (key == FL_Down || key == FL_Up) && value() == 0 && size() > 0 &&
      !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
    value(1);
    // As a selection by the keyboard tells it: at once when the list reports changes.
    if (when() & FL_WHEN_CHANGED) do_callback();
    else set_changed();
    return 1;
  }
  return Fl_Hold_Browser::handle(event);
}

}  // namespace platform
