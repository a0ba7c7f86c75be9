#include "platform/gui/message_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "platform/gui/toolkit.h"
#include "platform/text1251.h"

namespace platform {

namespace {
TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}

// Line ends as the toolkit's box draws them: it shows a CR as "^M", so CR LF and a lone CR become LF.
std::string ToolkitLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n') out += '\n';  // a lone CR breaks the line too
  }
  return out;
}

// When Escape's press closed a box, its release comes to the window below, which must not take it as
// its own.
void NoteAnEscapeThatClosedTheBox() {
  if (Fl::event_key() == FL_Escape && (Fl::event() == FL_SHORTCUT || Fl::event() == FL_KEYBOARD)) EscapeClosedABox();
}

// The toolkit's box with up to three buttons; its answer is the button's number (0 for Escape).
int Choice(const char* button0, const char* button1, const char* button2, const std::string& text) {
  const int answer = fl_choice("%s", button0, button1, button2, text.c_str());
  NoteAnEscapeThatClosedTheBox();
  return answer;
}

// A text taller than the screen (the statistics of a map with a hundred routes): the toolkit's box
// would grow past the screen's edge with its button out of reach, so such a text is shown in a box
// of its own that scrolls, no taller than the screen allows. False, with nothing shown, for a text
// that fits the toolkit's box.
bool ShownAsTallText(const std::string& utf8, const std::string& caption) {
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int textW = 0, textH = 0;
  fl_measure(utf8.c_str(), textW, textH, 0);
  if (textH + 120 <= Fl::h()) return false;
  const int w = std::clamp(textW + 80, 300, std::max(300, Fl::w() - 40));  // room for the scroll bar
  const int h = std::max(200, Fl::h() - 120);
  Fl_Double_Window window(w, h);
  window.copy_label(caption.c_str());
  Fl_Text_Buffer buffer;
  buffer.text(utf8.c_str());
  Fl_Text_Display text(10, 10, w - 20, h - 55);
  text.buffer(&buffer);
  text.textfont(FL_HELVETICA);
  text.textsize(FL_NORMAL_SIZE);
  Fl_Return_Button ok(w - 100, h - 35, 90, 25, "OK");
  ok.callback([](Fl_Widget* button, void*) { button->window()->hide(); });
  window.callback([](Fl_Widget* box, void*) {
    NoteAnEscapeThatClosedTheBox();
    box->hide();
  });
  window.end();
  window.resizable(text);
  CentreOnScreen(window);
  ShowModal(window);
  text.buffer(nullptr);
  return true;
}

}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
  TMessageBoxHook before = std::move(Hook());
  Hook() = std::move(hook);
  return before;
}

TBoxAnswer MessageBox(const std::string& text1251, const std::string& caption1251, TBoxButtons buttons,
                      TBoxIcon icon) {
  if (Hook()) return Hook()(text1251, caption1251, buttons, icon);
  const std::string text = ToUtf8(ToolkitLineEnds(text1251));
  const std::string caption = ToUtf8(caption1251);
  fl_message_title(caption.c_str());
  switch (icon) {
    case TBoxIcon::Information: fl_message_icon()->label("i"); break;
    case TBoxIcon::Warning: fl_message_icon()->label("!"); break;
    case TBoxIcon::Error: fl_message_icon()->label("X"); break;
    case TBoxIcon::Question: fl_message_icon()->label("?"); break;
  }
  switch (buttons) {
    case TBoxButtons::Ok:
      if (!ShownAsTallText(text, caption)) Choice(nullptr, "OK", nullptr, text);
      return TBoxAnswer::Ok;
    case TBoxButtons::OkCancel:  // fl_choice answers 0 on Escape: Cancel stands first
      return Choice("Отмена", "OK", nullptr, text) == 1 ? TBoxAnswer::Ok : TBoxAnswer::Cancel;
    case TBoxButtons::YesNo:
      return Choice("Нет", "Да", nullptr, text) == 1 ? TBoxAnswer::Yes : TBoxAnswer::No;
    case TBoxButtons::YesNoCancel:
      switch (Choice("Отмена", "Да", "Нет", text)) {
        case 1: return TBoxAnswer::Yes;
        case 2: return TBoxAnswer::No;
        default: return TBoxAnswer::Cancel;
      }
  }
  return TBoxAnswer::Cancel;
}

}  // namespace platform
