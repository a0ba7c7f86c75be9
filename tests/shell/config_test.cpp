// The settings file: defaults, reading in any order, bounds, the bytes written, and writes that
// never lose the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "models/folders.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "tests/support/map_writer.h"

using platform::FromUtf8;
using testing_support::TTempFolder;

namespace {

class ConfigTest : public ::testing::Test {
 protected:
  // Loading and saving look for config.txt under ProgramFolder, so each test gets its own empty
  // temporary folder, given in backslash form; TearDown clears it so no later code inherits a
  // folder path from this fixture.
  void SetUp() override { ProgramFolder = platform::BackslashPath(Folder.Path()); }
  void TearDown() override { ProgramFolder.clear(); }

  std::string FilePath() const { return Folder.Path() + "/config.txt"; }
  void WriteFile(const std::string& cp1251) const {
    // Binary mode writes the bytes exactly as given, so the test decides every CR, LF and TAB and
    // whether the file ends with a line end.
    std::ofstream(FilePath(), std::ios::binary) << cp1251;
  }
  std::string ReadFile() const {
    std::ifstream in(FilePath(), std::ios::binary);
    // Reads the whole file as raw bytes, so the comparison in the tests sees the exact line ends
    // and any missing final one.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // One "key TAB value" line, the key given in UTF-8 and written in cp1251.
  static std::string Line(const char* keyUtf8, const std::string& value) {
    // Only the key is converted from UTF-8; the value is appended unchanged, so a caller with a
    // non-ASCII value converts it first, as the flag cases do.
    return FromUtf8(keyUtf8) + "\t" + value + "\r\n";
  }

  TTempFolder Folder;
};

// With no file present, LoadConfig leaves ConfigFound false and every setting at its default; one
// SaveConfig then creates the file, and the next load finds it.
TEST_F(ConfigTest, MissingFileGivesTheDefaultsAndIsWrittenAtExit) {
  LoadConfig();
  EXPECT_FALSE(ConfigFound);
  EXPECT_TRUE(ElectroLeftSetting);
  EXPECT_FALSE(MouseControlSetting);
  EXPECT_FALSE(FullScreen);
  EXPECT_EQ(FullScreenWidth, 320);
  EXPECT_EQ(FullScreenHeight, 200);
  EXPECT_EQ(WindowWidth, 320);
  EXPECT_EQ(WindowHeight, 200);
  EXPECT_EQ(VisibilityDistance, 100);
  EXPECT_EQ(LastMapName, "");
  EXPECT_EQ(LastRouteName, "");
  ASSERT_TRUE(SaveConfig());
  EXPECT_TRUE(std::filesystem::exists(FilePath()));
  LoadConfig();
  EXPECT_TRUE(ConfigFound);
}

// Every setting is moved off its default, so the expected text proves that each value was written,
// not just its default.
TEST_F(ConfigTest, WrittenBytesAreTenCp1251LinesWithoutAFinalLineEnd) {
  ElectroLeftSetting = false;
  MouseControlSetting = true;
  FullScreen = false;
  FullScreenWidth = 1024;
  FullScreenHeight = 768;
  WindowWidth = 800;
  WindowHeight = 600;
  VisibilityDistance = 700;
  LastMapName = FromUtf8("Город\\город.tr");
  LastRouteName = FromUtf8("1А <>");
  ASSERT_TRUE(SaveConfig());
  // The ten keys appear in a fixed order, each line ending in CR LF except the last, which stops
  // right after its value.
  const std::string expected =
      Line("Под током налево", "0") + Line("Управление мышкой", "1") + Line("Полный экран", "0") +
      Line("Размер по горизонтали в полноэкранном режиме", "1024") +
      Line("Размер по вертикали в полноэкранном режиме", "768") +
      Line("Размер по горизонтали в оконном режиме", "800") + Line("Размер по вертикали в оконном режиме", "600") +
      Line("Дистанция видимости", "700") + Line("Последняя карта", FromUtf8("Город\\город.tr")) +
      FromUtf8("Последний маршрут") + "\t" + FromUtf8("1А <>");
  EXPECT_EQ(ReadFile(), expected);
}

TEST_F(ConfigTest, RoundTripGivesBackEveryValue) {
  ElectroLeftSetting = false;
  MouseControlSetting = true;
  FullScreen = true;
  FullScreenWidth = 1920;
  FullScreenHeight = 1080;
  WindowWidth = 640;
  WindowHeight = 480;
  VisibilityDistance = 1500;
  LastMapName = "Maps\\a%s.tr";
  LastRouteName = FromUtf8("9Г !");
  ASSERT_TRUE(SaveConfig());
  // Everything is overwritten with other values before the reload, so each expectation can only
  // pass if the value came from the file; the "%s" in the map name must also come back literally.
  ElectroLeftSetting = true;
  MouseControlSetting = FullScreen = false;
  FullScreenWidth = FullScreenHeight = WindowWidth = WindowHeight = VisibilityDistance = 0;
  LastMapName = LastRouteName = "";
  LoadConfig();
  EXPECT_TRUE(ConfigFound);
  EXPECT_FALSE(ElectroLeftSetting);
  EXPECT_TRUE(MouseControlSetting);
  EXPECT_TRUE(FullScreen);
  EXPECT_EQ(FullScreenWidth, 1920);
  EXPECT_EQ(FullScreenHeight, 1080);
  EXPECT_EQ(WindowWidth, 640);
  EXPECT_EQ(WindowHeight, 480);
  EXPECT_EQ(VisibilityDistance, 1500);
  EXPECT_EQ(LastMapName, "Maps\\a%s.tr");
  EXPECT_EQ(LastRouteName, FromUtf8("9Г !"));
}

// Keys stand in any order, unknown keys are skipped, a later duplicate wins, LF alone ends a line.
TEST_F(ConfigTest, ReadsKeysInAnyOrderIgnoringUnknownOnes) {
  // The distance key appears twice, first on a line ended by LF alone with 300, then with 400;
  // reading 400 shows both lines were split correctly and that the later one won.
  WriteFile(Line("Последний маршрут", "25") + "Unknown\tkey\r\n" + FromUtf8("Дистанция видимости") + "\t300\n" +
            Line("Полный экран", "1") + Line("Дистанция видимости", "400") +
            Line("Последняя карта", "A\\b.tr"));
  LoadConfig();
  EXPECT_TRUE(ConfigFound);
  EXPECT_EQ(LastRouteName, "25");
  EXPECT_EQ(LastMapName, "A\\b.tr");
  EXPECT_TRUE(FullScreen);
  EXPECT_EQ(VisibilityDistance, 400);
  EXPECT_TRUE(ElectroLeftSetting);  // absent: on
}

// A file whose keys were written in UTF-8 is not this program's: none of its keys match.
TEST_F(ConfigTest, KeysAreComparedAsCp1251Bytes) {
  // This literal reaches the file in the source's UTF-8 bytes, so neither key matches and both
  // flags keep their defaults.
  WriteFile("Полный экран\t1\r\nПод током налево\t0");
  LoadConfig();
  EXPECT_FALSE(FullScreen);
  EXPECT_TRUE(ElectroLeftSetting);
}

// Each case writes a file of one line, so every other setting falls back to its default. A value
// that fails to parse reads as the default, not as a bound: "800m", " 800", "+" and "1e3" all give
// the default. Too-large values clamp to a maximum, so width 9000 gives 6000.
TEST_F(ConfigTest, ValuesAreReadAndClampedAsTheTableSays) {
  struct Case {
    const char* key;
    std::string value;
    int32_t* global;
    int32_t expected;
  };
  const Case cases[] = {
      {"Размер по горизонтали в оконном режиме", "100", &WindowWidth, 320},
      {"Размер по горизонтали в полноэкранном режиме", "9000", &FullScreenWidth, 6000},
      {"Размер по вертикали в полноэкранном режиме", "5000", &FullScreenHeight, 4000},
      {"Размер по вертикали в оконном режиме", "-7", &WindowHeight, 200},
      {"Размер по вертикали в оконном режиме", "700", &WindowHeight, 700},
      // At least 100 and no upper limit: only the number's own 32 bits bound it.
      {"Дистанция видимости", "99999999999999", &VisibilityDistance, INT32_MAX},
      {"Дистанция видимости", "2147483647", &VisibilityDistance, INT32_MAX},
      {"Дистанция видимости", "2001", &VisibilityDistance, 2001},
      {"Дистанция видимости", "5000", &VisibilityDistance, 5000},
      {"Дистанция видимости", "100", &VisibilityDistance, 100},
      {"Дистанция видимости", "50", &VisibilityDistance, 100},
      {"Дистанция видимости", "800m", &VisibilityDistance, 100},  // not a whole number: the default
      {"Дистанция видимости", " 800", &VisibilityDistance, 100},
      {"Дистанция видимости", "+", &VisibilityDistance, 100},
      {"Размер по горизонтали в оконном режиме", "1e3", &WindowWidth, 320},
  };
  // LoadConfig rereads from scratch on each pass, so a case never sees the value left by the one
  // before it; the message names the key and value that failed.
  for (const Case& c : cases) {
    WriteFile(Line(c.key, c.value));
    LoadConfig();
    EXPECT_EQ(*c.global, c.expected) << c.key << " = " << c.value;
  }
}

// A distance beyond the pause menu's range is written back as it was read.
TEST_F(ConfigTest, ALongVisibilityDistanceSurvivesARun) {
  // 12000 must load unclamped and be saved back byte for byte, and a fresh load must still give
  // 12000.
  WriteFile(Line("Дистанция видимости", "12000"));
  LoadConfig();
  ASSERT_EQ(VisibilityDistance, 12000);
  ASSERT_TRUE(SaveConfig());
  EXPECT_NE(ReadFile().find(Line("Дистанция видимости", "12000")), std::string::npos);
  VisibilityDistance = 0;
  LoadConfig();
  EXPECT_EQ(VisibilityDistance, 12000);
}

// A damaged file: a line of 2 MB without a TAB, a binary run, a key of 2 MB with a value. The
// known lines around them are read as ever and the unknown ones ignored; nothing of them is kept.
TEST_F(ConfigTest, ADamagedFileReadsItsKnownLines) {
  std::string binary;
  for (int i = 0; i < 1 << 16; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  // 2 << 20 is 2 MiB. One such line has no TAB, and one is a key of that length followed by a
  // value; both sit between the known lines.
  WriteFile(Line("Полный экран", "1") + std::string(2 << 20, 'x') + "\r\n" + binary + "\r\n" +
            std::string(2 << 20, 'k') + "\tvalue\r\n" + Line("Дистанция видимости", "700") +
            Line("Последняя карта", "A\\b.tr"));
  LoadConfig();
  EXPECT_TRUE(ConfigFound);
  EXPECT_TRUE(FullScreen);
  EXPECT_EQ(VisibilityDistance, 700);
  EXPECT_EQ(LastMapName, "A\\b.tr");
  // Walking ConfigMap counts the keys it kept: only the three known keys in the file, full screen,
  // distance and map, are expected.
  size_t keys = 0;
  int32_t node = ConfigMap.Root();
  std::string key;
  // NextKey moves node to the following entry and fills key; the walk ends when node becomes
  // TStringMap::None.
  for (ConfigMap.NextKey(node, key); node != TStringMap::None; ConfigMap.NextKey(node, key)) ++keys;
  EXPECT_EQ(keys, 3u);
  // A pool under 64 KiB shows that neither 2 MiB line was stored, even briefly, in the map.
  EXPECT_LT(ConfigMap.PoolBytes(), 64u << 10);
}

TEST_F(ConfigTest, FlagsReadAsTheirOwnRules) {
  struct Case {
    const char* key;
    const char* value;
    bool* global;
    bool expected;
  };
  // Each flag follows its own rule. The one that defaults on turns off only for the exact value
  // "0", so "", "нет" and "00" leave it on. The others turn on only for an exact "1", so "yes" and
  // "1 " with a trailing space leave them off.
  const Case cases[] = {
      {"Под током налево", "0", &ElectroLeftSetting, false},
      {"Под током налево", "", &ElectroLeftSetting, true},
      {"Под током налево", "нет", &ElectroLeftSetting, true},
      {"Под током налево", "00", &ElectroLeftSetting, true},
      {"Управление мышкой", "1", &MouseControlSetting, true},
      {"Управление мышкой", "yes", &MouseControlSetting, false},
      {"Полный экран", "1 ", &FullScreen, false},
  };
  for (const Case& c : cases) {
    WriteFile(Line(c.key, FromUtf8(c.value)));
    LoadConfig();
    EXPECT_EQ(*c.global, c.expected) << c.key << " = " << c.value;
  }
}

TEST_F(ConfigTest, NamesThatWouldBreakTheFileAreStoredEmpty) {
  // Loading from an empty folder resets every setting to its default, which the check of
  // WindowWidth relies on.
  LoadConfig();
  // A CR LF in the map name or a TAB in the route name would split a line or a key from its value,
  // so both are saved as empty strings.
  LastMapName = "Maps\\a\r\nb.tr";
  LastRouteName = "1\t2";
  ASSERT_TRUE(SaveConfig());
  const std::string text = ReadFile();
  // Counting starts at one because the last line has no line end; ten lines means nine LFs, so
  // neither name added a line.
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 10u);
  LoadConfig();
  EXPECT_EQ(LastMapName, "");
  EXPECT_EQ(LastRouteName, "");
  EXPECT_EQ(WindowWidth, 320);
}

TEST_F(ConfigTest, ALinkedFileIsWrittenThroughItsLinkWithItsPermissions) {
  // config.txt kept elsewhere and linked in, readable by its owner alone: the link stays, the file
  // it names gets the settings and keeps its permissions.
  std::filesystem::create_directory(Folder.Path() + "/elsewhere");
  const std::string real = Folder.Path() + "/elsewhere/config.txt";
  std::ofstream(real, std::ios::binary) << Line("Дистанция видимости", "900");
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The link's target is relative to the link's own folder, so it names elsewhere/config.txt.
  std::filesystem::create_symlink("elsewhere/config.txt", FilePath());
  LoadConfig();
  EXPECT_EQ(VisibilityDistance, 900);
  VisibilityDistance = 1300;
  ASSERT_TRUE(SaveConfig());
  EXPECT_TRUE(std::filesystem::is_symlink(FilePath()));
  EXPECT_EQ(std::filesystem::status(real).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  LoadConfig();
  EXPECT_EQ(VisibilityDistance, 1300);
  size_t files = 0;
  // Exactly one entry in elsewhere shows the save left no temporary file beside the real one.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder.Path() + "/elsewhere")) ++files;
  EXPECT_EQ(files, 1u);  // no temporary left beside it
}

// Stands in for the byte writer used by the file replacement; returning false makes every write
// fail.
bool FailingWrite(int, const char*, size_t) { return false; }

TEST_F(ConfigTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string old = Line("Дистанция видимости", "900");
  WriteFile(old);
  LoadConfig();
  VisibilityDistance = 1200;
  platform::SetReplaceFileWriter(FailingWrite);
  EXPECT_FALSE(SaveConfig());
  // Passing nullptr restores the normal writer before the second SaveConfig, which must then
  // succeed and store 1200.
  platform::SetReplaceFileWriter(nullptr);
  EXPECT_EQ(ReadFile(), old);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(Folder.Path())) ++files;
  // Only config.txt is left in the folder, with its old bytes, after the failed save.
  EXPECT_EQ(files, 1u);
  EXPECT_TRUE(SaveConfig());
  LoadConfig();
  EXPECT_EQ(VisibilityDistance, 1200);
}

TEST_F(ConfigTest, AFolderThatCannotBeWrittenIsReportedNotCrashed) {
  // This folder does not exist, so the save must fail and return false, not throw or crash.
  ProgramFolder = platform::BackslashPath(Folder.Path() + "/missing");
  EXPECT_FALSE(SaveConfig());
}

}  // namespace
