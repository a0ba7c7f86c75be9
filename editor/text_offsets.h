// Positions in the edited text. The model compiler reports byte offsets of the cp1251 text whose
// lines the control joins with CR LF; the control keeps lines and places a position by line and
// column. A CR ends a line and takes an LF right after it along; a lone LF is a character of its
// line, as the control splits a text. Every character is one byte of the cp1251 text.
#pragma once
#include <cstdint>
#include <string_view>

struct TTextPlace {
  int32_t Line = 0;    // from 0
  int32_t Column = 0;  // characters from the line's start, from 0
  bool operator==(const TTextPlace&) const = default;
};

// An offset between a CR and its LF goes to the end of the line; beyond the text, to its end.
TTextPlace PlaceOfOffset(std::string_view text1251, int32_t offset);
// A place beyond its line's end goes to that end; beyond the last line, to the text's end.
int32_t OffsetOfPlace(std::string_view text1251, TTextPlace place);
