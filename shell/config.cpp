#include "shell/config.h"

#include <algorithm>

#include "models/folders.h"
#include "platform/replace_file.h"
#include "platform/text1251.h"

bool ElectroLeftSetting = false;
bool MouseControlSetting = false;
bool FullScreen = false;
int32_t FullScreenWidth = 0, FullScreenHeight = 0;
int32_t WindowWidth = 0, WindowHeight = 0;
int32_t VisibilityDistance = 0;
std::string LastMapName;
std::string LastRouteName;
bool ConfigFound = false;
TStringMap ConfigMap;

namespace {

// The keys are Russian phrases: the file holds them in cp1251, and they are compared byte for
// byte, so a file written on any system reads the same.
struct TConfigKeys {
  std::string ElectroLeft = platform::FromUtf8("Под током налево");
  std::string MouseControl = platform::FromUtf8("Управление мышкой");
  std::string FullScreen = platform::FromUtf8("Полный экран");
  std::string FullScreenWidth = platform::FromUtf8("Размер по горизонтали в полноэкранном режиме");
  std::string FullScreenHeight = platform::FromUtf8("Размер по вертикали в полноэкранном режиме");
  std::string WindowWidth = platform::FromUtf8("Размер по горизонтали в оконном режиме");
  std::string WindowHeight = platform::FromUtf8("Размер по вертикали в оконном режиме");
  std::string Visibility = platform::FromUtf8("Дистанция видимости");
  std::string LastMap = platform::FromUtf8("Последняя карта");
  std::string LastRoute = platform::FromUtf8("Последний маршрут");

  bool Known(std::string_view key) const {
    for (const std::string* k : {&ElectroLeft, &MouseControl, &FullScreen, &FullScreenWidth, &FullScreenHeight,
                                 &WindowWidth, &WindowHeight, &Visibility, &LastMap, &LastRoute})
      if (*k == key) return true;
    return false;
  }
};

const TConfigKeys& Keys() {
  static const TConfigKeys keys;
  return keys;
}

std::string ValueOf(const TStringMap& map, const std::string& key) {
  return map.IsNil() ? std::string() : map.Get(key);
}

// A plain decimal integer, an optional sign and digits and nothing else; anything else (empty,
// spaces, trailing letters) reads as 0 and is then clamped like any other number. Values beyond
// the int32 range are clamped by the caller's limits anyway.
int32_t ReadNumber(const std::string& text, int32_t lo, int32_t hi) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  const size_t digits = i;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::clamp<int32_t>(0, lo, hi);
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
  }
  if (i == digits) return std::clamp<int32_t>(0, lo, hi);
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, lo, hi));
}

// A name that holds a line break or a TAB would break the file's lines: it is not remembered.
std::string StorableName(const std::string& name) {
  return name.find_first_of("\t\r\n") == std::string::npos ? name : std::string();
}

}  // namespace

void ReadConfigValues(const TStringMap& map) {
  const TConfigKeys& k = Keys();
  ElectroLeftSetting = ValueOf(map, k.ElectroLeft) != "0";
  MouseControlSetting = ValueOf(map, k.MouseControl) == "1";
  FullScreen = ValueOf(map, k.FullScreen) == "1";
  FullScreenWidth = ReadNumber(ValueOf(map, k.FullScreenWidth), 320, 6000);
  FullScreenHeight = ReadNumber(ValueOf(map, k.FullScreenHeight), 200, 4000);
  WindowWidth = ReadNumber(ValueOf(map, k.WindowWidth), 320, 6000);
  WindowHeight = ReadNumber(ValueOf(map, k.WindowHeight), 200, 4000);
  // No upper limit: the scene works in doubles, and only the int32 itself bounds the number.
  VisibilityDistance = ReadNumber(ValueOf(map, k.Visibility), MinVisibilityDistance, INT32_MAX);
  LastMapName = ValueOf(map, k.LastMap);
  LastRouteName = ValueOf(map, k.LastRoute);
}

void LoadConfig() {
  // Unknown keys are ignored, so only the settings' own lines are stored: a damaged file (a long
  // line, a binary file) costs no more than its text.
  ConfigFound = LoadStringMapFile(ProgramFolder + "\\config.txt", ConfigMap,
                                  [](std::string_view key) { return Keys().Known(key); });
  ReadConfigValues(ConfigMap);
}

std::string ConfigText() {
  const TConfigKeys& k = Keys();
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  // Values written from the program's state stay within the limits a later read applies.
  const int32_t distance = std::max(VisibilityDistance, MinVisibilityDistance);
  const std::pair<const std::string*, std::string> lines[] = {
      {&k.ElectroLeft, flag(ElectroLeftSetting)},
      {&k.MouseControl, flag(MouseControlSetting)},
      {&k.FullScreen, flag(FullScreen)},
      {&k.FullScreenWidth, std::to_string(FullScreenWidth)},
      {&k.FullScreenHeight, std::to_string(FullScreenHeight)},
      {&k.WindowWidth, std::to_string(WindowWidth)},
      {&k.WindowHeight, std::to_string(WindowHeight)},
      {&k.Visibility, std::to_string(distance)},
      {&k.LastMap, StorableName(LastMapName)},
      {&k.LastRoute, StorableName(LastRouteName)},
  };
  std::string text;
  for (const auto& [key, value] : lines) {
    if (!text.empty()) text += "\r\n";
    text += *key + "\t" + value;
  }
  return text;
}

bool SaveConfig() {
  const bool ok = platform::ReplaceFile(ProgramFolder + "\\config.txt", ConfigText());
  ConfigMap.Free();
  return ok;
}
