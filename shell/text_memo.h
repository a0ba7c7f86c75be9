// A read-only memo: a text display over its own buffer that takes cp1251 text with CR LF lines.
#pragma once
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>

#include <string>

class TTextMemo : public Fl_Text_Display {
 public:
  TTextMemo(int x, int y, int w, int h);
  ~TTextMemo() override;
  void SetText(const std::string& text1251);
  std::string Text() const;  // cp1251, lines joined by CR LF
  Fl_Text_Buffer& Buffer() { return *Buf; }
  // Whether the scroll bar along the bottom is shown (as last laid out).
  bool HorizontalScrollBarShown() const { return mHScrollBar->visible() != 0; }

 private:
  Fl_Text_Buffer* Buf;
};
