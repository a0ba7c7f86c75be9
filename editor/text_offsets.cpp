#include "editor/text_offsets.h"

#include <algorithm>

#include "platform/text1251.h"

namespace {

// UTF-8 bytes of a cp1251 byte (a line break's bytes are handled by the callers).
int32_t Utf8Length(unsigned char c) {
  if (c < 0x80) return 1;
  static const std::string probe = [] {
    std::string s;
    for (int i = 0x80; i < 0x100; ++i) s += platform::ToUtf8(std::string(1, static_cast<char>(i))).size() == 3 ? '3' : '2';
    return s;
  }();
  return probe[c - 0x80] - '0';
}

}  // namespace

std::string ControlTextOf(std::string_view text1251) {
  std::string lf;
  lf.reserve(text1251.size());
  for (size_t i = 0; i < text1251.size(); ++i) {
    if (text1251[i] == '\r') {
      lf += '\n';
      if (i + 1 < text1251.size() && text1251[i + 1] == '\n') ++i;
    } else {
      lf += text1251[i];
    }
  }
  return platform::ToUtf8(lf);
}

std::string ModelTextOf(std::string_view controlText) {
  const std::string text = platform::FromUtf8(controlText);
  std::string crlf;
  crlf.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') crlf += "\r\n";
    else crlf += c;
  }
  return crlf;
}

int32_t ControlPosition(std::string_view text1251, int32_t offset) {
  const auto end = static_cast<size_t>(std::clamp<int32_t>(offset, 0, static_cast<int32_t>(text1251.size())));
  int32_t position = 0;
  for (size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(text1251[i]);
    if (c == '\r') {
      if (i + 1 < text1251.size() && text1251[i + 1] == '\n') {
        if (i + 1 == end) break;  // between CR and LF: the break's start
        ++i;
      }
      ++position;
    } else {
      position += Utf8Length(c);
    }
  }
  return position;
}

int32_t ModelOffset(std::string_view controlText, int32_t position) {
  const auto end = static_cast<size_t>(std::clamp<int32_t>(position, 0, static_cast<int32_t>(controlText.size())));
  int32_t offset = 0;
  size_t i = 0;
  while (i < end) {
    const auto c = static_cast<unsigned char>(controlText[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + length > end) break;  // inside a character
    offset += c == '\n' ? 2 : 1;
    i += length;
  }
  return offset;
}

TTextPlace PlaceOfOffset(std::string_view text1251, int32_t offset) {
  TTextPlace place;
  const auto end = static_cast<size_t>(std::clamp<int32_t>(offset, 0, static_cast<int32_t>(text1251.size())));
  for (size_t i = 0; i < end; ++i) {
    const char c = text1251[i];
    if (c == '\n' || (c == '\r' && !(i + 1 < text1251.size() && text1251[i + 1] == '\n'))) {
      ++place.Line;
      place.Column = 0;
    } else if (c != '\r') {
      ++place.Column;
    }
  }
  return place;
}
