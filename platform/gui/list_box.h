// A list of lines of which one may be selected, keyed as a list box is.
#pragma once
#include <FL/Fl_Hold_Browser.H>

namespace platform {

// While no line is selected, Down and Up select the first line, as they do in a list box. The
// toolkit's browser starts from the line after the top one instead: a list of one line could then
// not be chosen from the keyboard at all, and Down in a longer one passed over the first line.
// Home and End select the first and the last line, the page keys the line a page away, the list
// scrolled to show it.
class TListBox : public Fl_Hold_Browser {
 public:
  using Fl_Hold_Browser::Fl_Hold_Browser;
  int handle(int event) override;

 private:
  int PageLines();
  void Choose(int line);
};

}  // namespace platform
