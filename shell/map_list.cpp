#include "shell/map_list.h"

#include <algorithm>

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
  // The list ignores case as the user reads it; equal names keep a fixed order.
  std::sort(maps.begin(), maps.end(), [](const std::string& a, const std::string& b) {
    const std::string ua = platform::UpperCase1251(a), ub = platform::UpperCase1251(b);
    return ua != ub ? ua < ub : a < b;
  });
  return maps;
}
