// Helpers for the text control's headless tests: a control from lines, its text as lines, and a
// clipboard that is a string.
#pragma once
#include <string>
#include <vector>

#include "editor/edit_keys.h"
#include "editor/edit_text.h"

namespace editor::test {

inline std::u16string U(const std::string& utf8ascii) { return std::u16string(utf8ascii.begin(), utf8ascii.end()); }

// Lines given as ASCII strings (tests of Cyrillic build their u16 strings directly).
inline TEditInfo MakeEdit(const std::vector<std::string>& lines, int width = 400, int height = 170) {
  TEditInfo e;
  e.ClientWidth = width;
  e.ClientHeight = height;
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  EditSetText(e, text);
  return e;
}

inline std::vector<std::string> Lines(const TEditInfo& e) {
  std::vector<std::string> out;
  for (const auto& line : e.Lines) {
    std::string s;
    for (char16_t c : line) s += c < 128 ? static_cast<char>(c) : '#';
    out.push_back(s);
  }
  return out;
}

class TStringClipboard : public TEditClipboard {
 public:
  std::u16string Text;
  bool Holds = false;
  bool Refuse = false;  // the clipboard cannot take a text
  bool HasText() override { return Holds; }
  bool GetText(std::u16string& text) override {
    text = Text;
    return Holds;
  }
  bool SetText(std::u16string_view text) override {
    if (Refuse) return false;
    Text = text;
    Holds = true;
    return true;
  }
};

}  // namespace editor::test
