// The captions a shown window draws inside its buttons and boxes that are wider than the room the
// control gives them. The toolkit centres such a caption and cuts both of its ends off, so a user
// reads "оказать самого отставшег"; the layouts come from a narrower font than the desktop's.
#pragma once
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/fl_draw.H>

namespace testing_support {

// The caption as drawn: "&x" underlines x and "&&" is one ampersand.
inline std::string DrawnCaption(const char* label) {
  std::string text;
  for (const char* p = label; *p; ++p) {
    if (*p == '&' && p[1]) ++p;
    text += *p;
  }
  return text;
}

// Every caption of the widget and its children, drawn inside a plain button or an inside-aligned
// box, that does not fit: the caption (UTF-8) with its width and the room. Measures with the
// label's font and size as they are now, so the window must have been drawn once.
inline void CaptionsCutOff(Fl_Widget& widget, std::vector<std::string>& cut) {
  if (Fl_Group* group = widget.as_group())
    for (int i = 0; i < group->children(); ++i) CaptionsCutOff(*group->child(i), cut);
  if (!widget.visible() || !widget.label() || !*widget.label()) return;
  const bool button = dynamic_cast<Fl_Button*>(&widget) && !dynamic_cast<Fl_Light_Button*>(&widget);
  const bool box = dynamic_cast<Fl_Box*>(&widget) && (widget.align() & FL_ALIGN_INSIDE);
  if (!button && !box) return;
  const std::string text = DrawnCaption(widget.label());
  fl_font(widget.labelfont(), widget.labelsize());
  int w = 0, h = 0;
  fl_measure(text.c_str(), w, h, 0);
  const int room = widget.w() - Fl::box_dw(widget.box());
  if (w > room) cut.push_back(text + " (" + std::to_string(w) + " > " + std::to_string(room) + ")");
}

inline std::vector<std::string> CaptionsCutOff(Fl_Widget& window) {
  std::vector<std::string> cut;
  CaptionsCutOff(window, cut);
  return cut;
}

}  // namespace testing_support
