// Positions in the edited text. The model compiler counts bytes of the cp1251 text with CR LF line
// breaks; the text control keeps UTF-8 with LF line breaks, where a Cyrillic letter takes two or
// three bytes and a line break one. These convert between the two, and to a line and column.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// cp1251 CR LF text -> the control's UTF-8 LF text (CR LF, a lone CR and a lone LF all become LF).
std::string ControlTextOf(std::string_view text1251);
// And back: UTF-8 LF -> cp1251 CR LF.
std::string ModelTextOf(std::string_view controlText);

// A byte offset of the cp1251 CR LF text -> the byte offset of the same place in the control's
// text. An offset between CR and LF, or beyond the end, goes to the nearest place before it.
int32_t ControlPosition(std::string_view text1251, int32_t offset);
// A byte offset of the control's UTF-8 LF text -> the offset in the cp1251 CR LF text. An offset in
// the middle of a character goes to that character's start.
int32_t ModelOffset(std::string_view controlText, int32_t position);

struct TTextPlace {
  int32_t Line = 0;    // from 0
  int32_t Column = 0;  // characters from the line's start, from 0
};
TTextPlace PlaceOfOffset(std::string_view text1251, int32_t offset);
