/*
 * Owns the buffer it displays and converts at its edge: SetText maps CR LF and lone CR to LF,
 * drops NULs and stores UTF-8; Text converts back, writing each LF as CR LF.
 */
#include "shell/text_memo.h"

#include "platform/text1251.h"

TTextMemo::TTextMemo(int x, int y, int w, int h) : Fl_Text_Display(x, y, w, h), Buf(new Fl_Text_Buffer) {
  buffer(Buf);
}

TTextMemo::~TTextMemo() {
  // Detached first so the display keeps no pointer to the buffer being freed.
  buffer(nullptr);
  delete Buf;
}

void TTextMemo::SetText(const std::string& text1251) {
  std::string lines;
  lines.reserve(text1251.size());
  for (size_t i = 0; i < text1251.size(); ++i) {
    const char c = text1251[i];
    if (c == '\r') {
      lines += '\n';
      if (i + 1 < text1251.size() && text1251[i + 1] == '\n') ++i;
    } else if (c != '\0') {
      lines += c;
    }
  }
  Buf->text(platform::ToUtf8(lines).c_str());
  scroll(0, 0);
}

std::string TTextMemo::Text() const {
  char* raw = Buf->text();
  std::string utf8 = raw;
  free(raw);
  std::string out;
  for (char c : platform::FromUtf8(utf8)) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}
