/*
 * Converts between byte offsets into a cp1251 text and the line and column at which the edit
 * control places a position. A CR, or a CR followed by an LF, ends a line. Out-of-range values are
 * pulled in to the nearest end.
 */
#include "editor/text_offsets.h"

#include <algorithm>

namespace {

// Length of the line break at i (0 when none): CR LF 2, a lone CR 1.
size_t BreakAt(std::string_view text, size_t i) {
  // Only a CR starts a break; a lone LF counts as an ordinary column.
  if (text[i] != '\r') return 0;
  return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

}  // namespace

TTextPlace PlaceOfOffset(std::string_view text, int32_t offset) {
  TTextPlace place;
  const auto end = static_cast<size_t>(std::clamp<int32_t>(offset, 0, static_cast<int32_t>(text.size())));
  size_t i = 0;
  while (i < end) {
    const size_t br = BreakAt(text, i);
    if (br == 0) {
      ++place.Column;
      ++i;
    } else if (i + br > end) {
      break;  // between CR and LF
    } else {
      ++place.Line;
      place.Column = 0;
      i += br;
    }
  }
  return place;
}

int32_t OffsetOfPlace(std::string_view text, TTextPlace place) {
  size_t i = 0;
  for (int32_t line = 0; line < place.Line; ++line) {
    while (i < text.size() && BreakAt(text, i) == 0) ++i;
    // Asking for a line past the last one returns the text's size.
    if (i == text.size()) return static_cast<int32_t>(text.size());
    i += BreakAt(text, i);
  }
  for (int32_t column = 0; column < place.Column && i < text.size() && BreakAt(text, i) == 0; ++column) ++i;
  return static_cast<int32_t>(i);
}
