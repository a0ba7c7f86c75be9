/*
 * Implements the splitter, the whole-file calls and the key-TAB-values loader declared in
 * models/string_map.h. The file calls pass straight to the platform layer. The loader reads the
 * whole file and then walks the text in place.
 */
#include "models/string_map.h"

#include <algorithm>

#include "platform/files.h"

TByteSet MakeByteSet(std::string_view bytes) {
  TByteSet set;
  for (unsigned char b : bytes) set.set(b);
  return set;
}

void SplitString(std::string_view text, const TByteSet& separators, TSplitArr& parts) {
  // Empty text, or text of separators only, leaves parts empty; with space as separator, "  ab c"
  // gives {2, 4, "ab"} and {5, 6, "c"}.
  parts.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && separators.test(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    const size_t start = i;
    while (i < n && !separators.test(static_cast<unsigned char>(text[i]))) ++i;
    parts.push_back({static_cast<int32_t>(start), static_cast<int32_t>(i), std::string(text.substr(start, i - start))});
  }
}

bool ReadFileToString(std::string_view fileName, std::string& text) {
  return platform::ReadWholeFile(fileName, text);
}

bool WriteStringToFile(std::string_view fileName, std::string_view text) {
  return platform::WriteWholeFile(fileName, text);
}

bool LoadStringMapFile(std::string_view fileName, TStringMap& map, const TKeyFilter& wanted) {
  // The map is emptied and given a root before the read, so a failed read still leaves an empty,
  // non-nil map.
  map.Free();
  map.MakeRoot();
  std::string text;
  if (!ReadFileToString(fileName, text)) return false;
  // Lines and fields are taken as views of the text: a long line costs nothing beyond the text.
  static const TByteSet lineBreaks = MakeByteSet("\r\n");
  const std::string_view all(text);
  size_t i = 0;
  // One buffer serves every line and is cleared each time, so its capacity carries over.
  std::string value;
  while (i < all.size()) {
    while (i < all.size() && lineBreaks.test(static_cast<unsigned char>(all[i]))) ++i;
    size_t end = i;
    while (end < all.size() && !lineBreaks.test(static_cast<unsigned char>(all[end]))) ++end;
    const std::string_view line = all.substr(i, end - i);
    i = end;
    // Fields: runs of non-TAB bytes; the first is the key, the others the value, one TAB apart.
    size_t p = line.find_first_not_of('\t');
    if (p == std::string_view::npos) continue;
    size_t q = std::min(line.find('\t', p), line.size());
    const std::string_view key = line.substr(p, q - p);
    if (wanted && !wanted(key)) continue;
    value.clear();
    // Runs of TABs count as one: "k\t\ta\tb" stores "a\tb" under "k". The TAB after the last field
    // is taken off below, and a key with no fields stores an empty value.
    while ((p = line.find_first_not_of('\t', q)) != std::string_view::npos) {
      q = std::min(line.find('\t', p), line.size());
      value.append(line.substr(p, q - p));
      value += '\t';
    }
    if (!value.empty()) value.pop_back();
    map.Put(key, value);
  }
  return true;
}
