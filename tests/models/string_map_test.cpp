#include <gtest/gtest.h>

#include "models/string_map.h"
#include "platform/files.h"
#include "tests/support/map_writer.h"

TEST(StringMap, PrefixOfAKeyHasNoValue) {
  TStringMap map;
  std::string v = "x";
  StringMapGet(map, "a", v);
  EXPECT_EQ(v, "");
  EXPECT_FALSE(StringMapHas(map, "a"));  // nil map
  StringMapPut(map, "ab", "1");
  StringMapGet(map, "a", v);
  EXPECT_EQ(v, "");
  EXPECT_FALSE(StringMapHas(map, "a"));
  StringMapGet(map, "abc", v);
  EXPECT_EQ(v, "");
  EXPECT_TRUE(StringMapHas(map, "ab"));
  StringMapPut(map, "ab", "2");
  StringMapGet(map, "ab", v);
  EXPECT_EQ(v, "2");
  StringMapPut(map, "", "root");
  EXPECT_EQ(map.Get(""), "root");
  FreeStringMap(map);
  EXPECT_TRUE(map.IsNil());
  EXPECT_FALSE(StringMapHas(map, "ab"));
}

TEST(StringMap, IteratesInByteOrderPrefixFirst) {
  TStringMap map;
  for (const char* k : {"b", "a", "ab", "\xE0", "B"}) StringMapPut(map, k, k);
  StringMapPut(map, "", "never reported");
  std::vector<std::string> keys;
  int32_t node = map.Root();
  std::string key;
  for (StringMapNextKey(map, node, key); node != TStringMap::None; StringMapNextKey(map, node, key)) {
    keys.push_back(key);
    EXPECT_EQ(map.ValueAt(node), key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "\xE0"}));
}

TEST(SplitString, RunsWithOffsets) {
  TSplitArr parts;
  SplitString("  x  yy ", MakeByteSet(" "), parts);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].Text, "x");
  EXPECT_EQ(parts[0].Start, 2);
  EXPECT_EQ(parts[0].Stop, 3);
  EXPECT_EQ(parts[1].Text, "yy");
  EXPECT_EQ(parts[1].Start, 5);
  EXPECT_EQ(parts[1].Stop, 7);
  SplitString("   ", MakeByteSet(" "), parts);
  EXPECT_TRUE(parts.empty());
  SplitString("", MakeByteSet(" "), parts);
  EXPECT_TRUE(parts.empty());
}

TEST(LoadStringMapFile, KeysAndTabJoinedValues) {
  testing_support::TTempFolder folder;
  const std::string path = platform::BackslashPath(folder.Path() + "/kv.txt");
  const std::string content = "alpha\tone\ttwo\r\n\r\nbeta\r\ngamma\t\tthree\r\nalpha2\t\tx\nalpha2\ty";
  ASSERT_TRUE(WriteStringToFile(path, content));
  TStringMap map;
  ASSERT_TRUE(LoadStringMapFile(path, map));
  EXPECT_EQ(map.Get("alpha"), "one\ttwo");
  EXPECT_TRUE(map.Has("beta"));
  EXPECT_EQ(map.Get("beta"), "");
  EXPECT_EQ(map.Get("gamma"), "three");
  EXPECT_EQ(map.Get("alpha2"), "y");  // a later line wins
  std::string text;
  EXPECT_TRUE(ReadFileToString(path, text));
  EXPECT_EQ(text, content);

  TStringMap missing;
  EXPECT_FALSE(LoadStringMapFile(platform::BackslashPath(folder.Path() + "/none.txt"), missing));
  EXPECT_FALSE(missing.IsNil());
  EXPECT_FALSE(missing.Has("alpha"));
  EXPECT_FALSE(ReadFileToString(platform::BackslashPath(folder.Path() + "/none.txt"), text));
  EXPECT_EQ(text, "");
}
