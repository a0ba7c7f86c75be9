// The maps the chooser offers, on a temporary program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/text1251.h"
#include "shell/map_list.h"
#include "tests/support/map_writer.h"

using platform::FromUtf8;

namespace {

// The root has files one and two folders down, at the top, and under folders spelled Tmp and tmp.
// The expected list keeps only the one-down .tr files, whatever the case of the extension. It
// drops Tmp but keeps tmp, and drops AutoSave1 but keeps autosave2 and AutoSav.
TEST(MapList, ListsTrFilesOneFolderDownExceptTmpAndAutoSave) {
  testing_support::TTempFolder folder;
  const std::filesystem::path root = folder.Path();
  for (const char* file : {"Город/город.tr", "Город/AutoSave1.tr", "Город/autosave2.tr", "Город/Старый.TR",
                           "Город/notes.txt", "Город/Deep/deep.tr", "Tmp/tmp.tr", "tmp/other.tr", "top.tr",
                           "B/b.tr", "B/50%.tr", "B/AutoSav.tr", "B2/a.tr", "Город2/город2.tr"}) {
    const std::filesystem::path path = root / file;
    std::filesystem::create_directories(path.parent_path());
    // The body is not a map, yet these files are still listed, so the listing goes by name and not
    // by content.
    std::ofstream(path) << "TR";
  }
  // A folder with no files adds nothing to the list.
  std::filesystem::create_directories(root / "Empty");
  // A folder's maps come before those of a folder whose name goes on from its name.
  const std::vector<std::string> expected = {"B\\50%.tr",
                                             "B\\AutoSav.tr",
                                             "B\\b.tr",
                                             "B2\\a.tr",
                                             "tmp\\other.tr",
                                             FromUtf8("Город\\autosave2.tr"),
                                             FromUtf8("Город\\город.tr"),
                                             FromUtf8("Город\\Старый.TR"),
                                             FromUtf8("Город2\\город2.tr")};
  // The root goes in with backslashes. Each map comes back relative to it, with a backslash and in
  // the program's single-byte text. город comes before Старый, so upper case does not sort first.
  EXPECT_EQ(ListMaps(platform::BackslashPath(folder.Path())), expected);
}

TEST(MapList, AMissingProgramFolderListsNothing) {
  EXPECT_TRUE(ListMaps("\\nonexistent\\folder").empty());
}

}  // namespace
