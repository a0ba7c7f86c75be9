/*
 * Decides each character's colour and weight from the character itself and the style the previous
 * character left. A '/' starts a comment that lasts to the line's end, blanks reset to black and
 * plain, and a word takes its style at its first character from WordStyle, its later characters
 * keeping it. The cp1251 and UTF-16 versions follow the same steps, and ColourLine runs the cp1251
 * one over a whole line.
 */
#include "editor/colorize.h"

#include "models/builtins.h"
#include "models/compiler.h"
#include "platform/text1251.h"

namespace {

// Every byte up to the space, control characters included, separates words.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// The style of a word at its first character; false: the word is of no class.
bool WordStyle(std::string_view word, uint32_t& colour, bool& bold) {
  auto set = [&](uint32_t c, bool b) {
    colour = c;
    bold = b;
    return true;
  };
  // The tables are tried in order and the first match wins. Words starting with e or E never count
  // as numbers here, so they go on to the later tables.
  if (word[0] != 'e' && word[0] != 'E' && IsModelNumber(word)) return set(NumberColour, true);
  int32_t code;
  if (ParseRouteCode(word, code)) return set(RouteCodeColour, true);
  if (StatementKeywords.Has(word)) return set(StatementColour, false);
  if (ContWords.Has(word)) return set(ContWordColour, true);
  if (Characteristics.Has(word)) return set(CharacteristicColour, true);
  if (PointFunctions.Has(word) || FloatFunctions.Has(word)) return set(BuiltinColour, true);
  if (EnvironmentNames.Has(word)) return set(EnvironmentColour, true);
  if (word == "end") return set(EndColour, true);
  return false;
}

}  // namespace

void ColorizeModelText(std::string_view line, int column, uint32_t& colour, bool& bold, bool& italic) {
  if (column < 1 || static_cast<size_t>(column) > line.size()) return;
  // A comment's colour is passed back in, so every character after the first '/' keeps it without
  // further tests.
  if (colour == CommentColour) return;  // a comment runs to the end of the line
  const size_t at = static_cast<size_t>(column - 1);
  const char ch = line[at];
  // '/' is checked before the inside-a-word test, so it starts a comment even in the middle of a
  // word.
  if (ch == '/') {
    colour = CommentColour;
    bold = false;
    italic = true;
    return;
  }
  if (IsBlank(ch)) {
    colour = 0;
    bold = false;
    italic = false;
    return;
  }
  if (at > 0 && !IsBlank(line[at - 1])) return;  // inside a word: its first character chose
  size_t end = at;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  // A word of no class leaves colour and bold as the preceding blank or the line start set them,
  // black and plain.
  WordStyle(line.substr(at, end - at), colour, bold);
}

void ColourLine(std::string_view line, std::vector<TCharStyle>& styles) {
  styles.resize(line.size());
  // Starts black and plain, as at any line's start.
  uint32_t colour = 0;
  bool bold = false, italic = false;
  for (size_t i = 0; i < line.size(); ++i) {
    ColorizeModelText(line, static_cast<int>(i + 1), colour, bold, italic);
    styles[i] = {colour, bold, italic};
  }
}

void ColorizeModelLine(const std::u16string& line, int column, uint32_t& colour, bool& bold, bool& italic) {
  if (column < 1 || static_cast<size_t>(column) > line.size()) return;
  if (colour == CommentColour) return;
  const size_t at = static_cast<size_t>(column - 1);
  const char16_t ch = line[at];
  if (ch == u'/') {
    colour = CommentColour;
    bold = false;
    italic = true;
    return;
  }
  if (ch <= 32) {
    colour = 0;
    bold = false;
    italic = false;
    return;
  }
  if (at > 0 && line[at - 1] > 32) return;
  std::string utf8;
  // The word's UTF-16 units are encoded to UTF-8 by hand, one to three bytes each, then converted
  // to cp1251 for the keyword tables; for example U+0414 becomes D0 94.
  for (size_t i = at; i < line.size() && line[i] > 32; ++i) {
    const char16_t c = line[i];
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  const std::string word = platform::FromUtf8(utf8);
  WordStyle(word, colour, bold);
}
