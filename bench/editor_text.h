// A 10,000-line model text for the editor benchmarks, and a colourizer of the kind the editor uses.
#pragma once
#include <cstdint>
#include <string>

namespace bench {

inline std::string EditorText(int lines = 10000) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int indent = (i % 7) * 2;
    text += std::string(indent, ' ');
    switch (i % 4) {
      case 0: text += "point p" + std::to_string(i) + " = (1.25, -3.5, " + std::to_string(i % 97) + ".0);"; break;
      case 1: text += "if (door > 0.5) then color(0.8, 0.1, 0.1);  // red when open"; break;
      case 2: text += "\tpolygon(p1, p2, p3, p4);"; break;
      default: text += "rotate(angle * 2, 0, 0, 1); translate(0, 0, 0.75);"; break;
    }
    if (i == 4321) text += std::string(120, 'w');  // the widest line
    text += "\r\n";
  }
  return text;
}

// Index counts from 1, so the character coloured is line[index - 1]; once italic is set the rest
// of the line keeps the comment colour, and a lowercase letter is bold only after a space.
inline void Colourize(const std::u16string& line, int index, uint32_t& colour, bool& bold, bool& italic) {
  const char16_t c = line[index - 1];
  if (italic) return;
  if (c == u'/' && index < static_cast<int>(line.size()) && line[index] == u'/') {
    colour = 0x00008000;
    italic = true;
    return;
  }
  colour = (c >= u'0' && c <= u'9') || c == u'.' ? 0x00FF0000 : 0;
  bold = c >= u'a' && c <= u'z' && index > 1 && line[index - 2] <= 32;
}

}  // namespace bench
