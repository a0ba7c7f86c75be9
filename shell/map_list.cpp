#include "shell/map_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/files.h"
#include "platform/text1251.h"

namespace {

bool HasMapExtension(const std::string& name) {
  return name.size() > 3 && platform::SameText(std::string_view(name).substr(name.size() - 3), ".tr");
}

}  // namespace

std::vector<std::string> ListMaps(const std::string& programFolder) {
  std::vector<std::string> maps;
  for (const platform::TFolderEntry& folder : platform::ListFolder(programFolder)) {
    if (!folder.IsFolder || folder.Name == "." || folder.Name == ".." || folder.Name == "Tmp") continue;
    for (const platform::TFolderEntry& file : platform::ListFolder(programFolder + "\\" + folder.Name)) {
      if (file.IsFolder || !HasMapExtension(file.Name) || file.Name.compare(0, 8, "AutoSave") == 0) continue;
      maps.push_back(folder.Name + "\\" + file.Name);
    }
  }
  // The list ignores case as the user reads it, and orders by folder first, so a folder's maps come
  // before those of a folder whose name goes on from its name ("Город" before "Город2", where the
  // whole texts would compare the digit with the backslash); equal names keep a fixed order.
  auto key = [](const std::string& entry) {
    const size_t slash = entry.find('\\');
    return std::pair(platform::UpperCase1251(entry.substr(0, slash)), platform::UpperCase1251(entry.substr(slash + 1)));
  };
  std::sort(maps.begin(), maps.end(), [&](const std::string& a, const std::string& b) {
    const auto ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a < b;
  });
  return maps;
}

std::string MapListEntryOf(const std::string& programFolder, const std::string& file1251) {
  const std::filesystem::path file = platform::LinuxPath(file1251);
  for (const std::string& entry : ListMaps(programFolder)) {
    std::error_code error;
    if (std::filesystem::equivalent(platform::LinuxPath(programFolder + "\\" + entry), file, error)) return entry;
  }
  return {};
}
