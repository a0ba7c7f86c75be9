#include "platform/gui/list_box.h"

#include <FL/Fl.H>

namespace platform {

int TListBox::handle(int event) {
  const int key = Fl::event_key();
  if (event == FL_KEYBOARD && (key == FL_Down || key == FL_Up) && value() == 0 && size() > 0 &&
      !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
    value(1);
    // Told as the toolkit tells its own selections by the keyboard: at once, unless the list
    // reports nothing.
    if (when()) {
      set_changed();
      do_callback();
      clear_changed();
    }
    return 1;
  }
  return Fl_Hold_Browser::handle(event);
}

}  // namespace platform
