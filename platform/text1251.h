// Windows-1251 text. The core keeps every text as the files hold it: cp1251 bytes, one byte a
// character. These routines convert where a text meets the toolkit, a terminal or a file name.
#pragma once
#include <string>
#include <string_view>

namespace platform {

std::string ToUtf8(std::string_view cp1251);
// Characters with no cp1251 form become '?'; malformed UTF-8 bytes too.
std::string FromUtf8(std::string_view utf8);
// Appends one character of the 16-bit plane as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// One cp1251 byte as its UTF-16 character, and a character back as its byte ('?' when cp1251 has no
// such character, as the code page's own conversion gives). Both go through the table above.
char16_t Utf16Of1251(unsigned char c);
unsigned char ByteOf1251(char32_t cp);

unsigned char UpperCase1251(unsigned char c);
std::string UpperCase1251(std::string_view cp1251);
// Compares two cp1251 texts ignoring case, Cyrillic letters included, as Windows compares file names.
bool SameText(std::string_view a, std::string_view b);
// The text with LF line ends where it has CR LF (cp1251 or UTF-8 alike), as the toolkit's text
// widgets and other programs on this desktop take lines.
std::string LfLineEnds(std::string_view text);

}  // namespace platform
