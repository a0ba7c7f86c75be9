#include "models/string_map.h"

#include "platform/files.h"

TByteSet MakeByteSet(std::string_view bytes) {
  TByteSet set;
  for (unsigned char b : bytes) set.set(b);
  return set;
}

void SplitString(std::string_view text, const TByteSet& separators, TSplitArr& parts) {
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

bool LoadStringMapFile(std::string_view fileName, TStringMap& map) {
  map.Free();
  map.MakeRoot();
  std::string text;
  if (!ReadFileToString(fileName, text)) return false;
  static const TByteSet lineBreaks = MakeByteSet("\r\n");
  static const TByteSet tabs = MakeByteSet("\t");
  TSplitArr lines, fields;
  SplitString(text, lineBreaks, lines);
  for (const TSplit& line : lines) {
    SplitString(line.Text, tabs, fields);
    if (fields.empty()) continue;
    std::string value;
    for (size_t i = 1; i < fields.size(); ++i) {
      if (i > 1) value += '\t';
      value += fields[i].Text;
    }
    map.Put(fields[0].Text, std::move(value));
  }
  return true;
}
