// The model of the editor's benchmarks: the generated car body grown to 10,000 lines, with CR LF
// line breaks and a Cyrillic comment every few lines, as a user's model looks.
#pragma once
#include <string>
#include <vector>

#include "bench/generated_model.h"
#include "platform/text1251.h"

namespace bench_support {

inline std::string EditorModelText() {
  const std::string body = GeneratedModel(626);  // 10,000 lines
  const std::string comment = platform::FromUtf8("  / сечение кузова");
  std::string text;
  int line = 0;
  for (char c : body) {
    if (c == '\n') {
      if (++line % 7 == 0) text += comment;
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}

inline std::vector<std::string> EditorModelLines() {
  std::vector<std::string> lines;
  const std::string text = EditorModelText();
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::vector<std::u16string> EditorModelWideLines() {
  std::vector<std::u16string> wide;
  for (const std::string& line : EditorModelLines()) {
    const std::string u8 = platform::ToUtf8(line);
    std::u16string w;
    for (size_t i = 0; i < u8.size();) {
      const auto b = static_cast<unsigned char>(u8[i]);
      if (b < 0x80) w += static_cast<char16_t>(b), i += 1;
      else if (b < 0xE0) w += static_cast<char16_t>((b & 0x1F) << 6 | (u8[i + 1] & 0x3F)), i += 2;
      else w += static_cast<char16_t>((b & 0x0F) << 12 | (u8[i + 1] & 0x3F) << 6 | (u8[i + 2] & 0x3F)), i += 3;
    }
    wide.push_back(std::move(w));
  }
  return wide;
}

}  // namespace bench_support
