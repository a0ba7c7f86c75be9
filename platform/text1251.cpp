/*
 * Converts between cp1251 bytes and Unicode through one 128-entry table for the upper half, with
 * bytes below 0x80 passed through as ASCII. ToUtf8 and Utf16Of1251 read that table directly, and
 * FromUtf8 and ByteOf1251 use inverse tables built from it on first use, so both directions agree.
 * Case folding rests on a second table of upper-case partners, which SameText and the string
 * UpperCase1251 share.
 */
#include "platform/text1251.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace platform {

namespace {

// Unicode code points of cp1251 bytes 0x80..0xFF. 0x98 has no character; it maps to U+0098 so that
// every byte survives a round trip through UTF-8.
constexpr std::array<char16_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А..
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0: а..
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Inverse of kHigh for the upper half only, built once on first call; FromUtf8 handles ASCII
// itself before looking here.
const std::unordered_map<char32_t, unsigned char>& ReverseTable() {
  static const std::unordered_map<char32_t, unsigned char> table = [] {
    std::unordered_map<char32_t, unsigned char> t;
    for (int i = 0; i < 128; ++i) t[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
    return t;
  }();
  return table;
}

// Upper-case partner of each cp1251 byte 0x80..0xFF (the byte itself when it has none).
constexpr std::array<unsigned char, 128> kUpperHigh = [] {
  // Starts as identity, so each byte with no listed partner stays itself.
  std::array<unsigned char, 128> t{};
  for (int i = 0; i < 128; ++i) t[i] = static_cast<unsigned char>(0x80 + i);
  auto pair = [&t](int lower, int upper) { t[lower - 0x80] = static_cast<unsigned char>(upper); };
  // The whole lower-case row: 0xE0 maps to 0xC0, 0xFF to 0xDF.
  for (int c = 0xE0; c <= 0xFF; ++c) pair(c, c - 0x20);
  // The remaining lower-case letters sit apart from their capitals and are paired one by one.
  pair(0x90, 0x80); pair(0x83, 0x81); pair(0x9A, 0x8A); pair(0x9C, 0x8C); pair(0x9D, 0x8D);
  pair(0x9E, 0x8E); pair(0x9F, 0x8F); pair(0xA2, 0xA1); pair(0xBC, 0xA3); pair(0xB4, 0xA5);
  pair(0xB8, 0xA8); pair(0xBA, 0xAA); pair(0xB3, 0xB2); pair(0xBF, 0xAF); pair(0xBE, 0xBD);
  return t;
}();


}  // namespace

// Writes one, two or three bytes by the size of cp; for example 0x0410 is below 0x800 and gives
// 0xD0 0x90.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string ToUtf8(std::string_view cp1251) {
  std::string out;
  // A reserve only: an upper-half byte takes two or three UTF-8 bytes, and the string grows past
  // it when needed.
  out.reserve(cp1251.size() * 2);
  for (char ch : cp1251) {
    auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c < 0x80 ? c : kHigh[c - 0x80]);
  }
  return out;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto& reverse = ReverseTable();
  size_t i = 0;
  while (i < utf8.size()) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // extra counts the continuation bytes the lead byte announces; a stray continuation byte
    // (0x80..0xBF) gets -1 and is invalid.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    char32_t cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    bool valid = extra > 0;
    for (int k = 1; valid && k <= extra; ++k) {
      // A sequence cut short by the end of the text or by a byte that does not continue it yields
      // one '?' for the lead byte only; the bytes after it are read again from the next position.
      if (i + k >= utf8.size()) { valid = false; break; }
      auto cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) { valid = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    // Four-byte sequences decode above 0xFFFF and, like any character outside the table, become
    // '?'.
    auto it = reverse.find(cp);
    out += it == reverse.end() ? '?' : static_cast<char>(it->second);
    i += extra + 1;
  }
  return out;
}

char16_t Utf16Of1251(unsigned char c) { return c < 0x80 ? c : kHigh[c - 0x80]; }

unsigned char ByteOf1251(char32_t cp) {
  // A flat table over the whole 16-bit plane: a paste of megabytes converts one character at a time.
  static const std::array<unsigned char, 0x10000> table = [] {
    std::array<unsigned char, 0x10000> t;
    t.fill('?');
    for (int c = 0; c < 0x80; ++c) t[c] = static_cast<unsigned char>(c);
    for (int i = 0; i < 128; ++i) t[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
    return t;
  }();
  // The table starts filled with '?', so every character without a cp1251 byte, and each beyond
  // the 16-bit plane, gives '?'.
  return cp < 0x10000 ? table[cp] : '?';
}

unsigned char UpperCase1251(unsigned char c) {
  // Only ASCII a..z and the upper half change; other bytes below 0x80 return as they are.
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0x80) return kUpperHigh[c - 0x80];
  return c;
}

std::string UpperCase1251(std::string_view cp1251) {
  std::string out(cp1251);
  for (char& ch : out) ch = static_cast<char>(UpperCase1251(static_cast<unsigned char>(ch)));
  return out;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperCase1251(static_cast<unsigned char>(a[i])) != UpperCase1251(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string LfLineEnds(std::string_view text) {
  std::string lf;
  lf.reserve(text.size());
  // A CR is dropped only when an LF follows it, so a lone or final CR stays: a CR CR LF b gives a
  // CR LF b. UTF-8 works alike, since its multi-byte sequences hold no bytes below 0x80.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') lf += text[i];
  return lf;
}

}  // namespace platform
