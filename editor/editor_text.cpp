/*
 * Gives the string-backed text its selection and replacement. Select orders and clips both offsets
 * to [0, size], and ReplaceSelection leaves an empty selection just after the inserted text.
 */
#include "editor/editor_text.h"

#include <algorithm>

TEditorText* EditorText = nullptr;

void TStringEditorText::Select(int32_t start, int32_t end) {
  const auto size = static_cast<int32_t>(Value.size());
  SelStart = std::clamp(std::min(start, end), 0, size);
  SelEnd = std::clamp(std::max(start, end), 0, size);
}

void TStringEditorText::ReplaceSelection(const std::string& text) {
  Value.replace(static_cast<size_t>(SelStart), static_cast<size_t>(SelEnd - SelStart), text);
  SelEnd = SelStart + static_cast<int32_t>(text.size());
  SelStart = SelEnd;
  ++Replacements;
}
