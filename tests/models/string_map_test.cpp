/*
 * Tests the byte-keyed string map and the text helpers beside it. They cover lookups of missing
 * keys and prefixes, iteration in byte order, a random comparison against std::map, splitting a
 * string into runs with their offsets, and loading tab-separated key files, with or without a key
 * filter.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "models/string_map.h"
#include "platform/files.h"
#include "tests/support/map_writer.h"

// Get writes an empty string for a missing key, overwriting what v held. The map is nil until its
// first Put, and FreeStringMap returns it to nil.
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

// NextKey moves node and key forward together from Root and leaves node at None after the last
// key. Bytes compare unsigned, so "B" (0x42) comes before "a" and 0xE0 comes last, and a prefix is
// reported before its extensions.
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

// Many keys over a small alphabet, so that keys are prefixes of one another and nodes gain
// second and further children in every order: the map answers as a plain ordered map would.
TEST(StringMap, AnswersAsAnOrderedMapForKeysThatShareTheirPrefixes) {
  // The fixed seed keeps the run repeatable. The alphabet includes '\0' and '\xFF', so keys carry
  // embedded zero bytes and high bytes, and key lengths run from 0 to 5.
  std::mt19937 random(20);
  const char alphabet[] = {'a', 'b', '\0', '\xFF', 'c'};
  auto randomKey = [&] {
    std::string key(random() % 6, ' ');
    for (char& c : key) c = alphabet[random() % sizeof alphabet];
    return key;
  };
  TStringMap map;
  std::map<std::string, std::string> reference;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i) {
      const std::string key = randomKey(), value = std::to_string(i);
      map.Put(key, value);
      reference[key] = value;
    }
    for (int i = 0; i < 3000; ++i) {
      const std::string key = randomKey();
      const auto it = reference.find(key);
      ASSERT_EQ(map.Has(key), it != reference.end()) << i;
      // A missing key must read as the empty string, exactly as the reference's absent entry is
      // written here.
      ASSERT_EQ(map.Get(key), it != reference.end() ? it->second : "") << i;
    }
    std::vector<std::string> keys, expected;
    int32_t node = map.Root();
    std::string key;
    // The order must equal std::map's lexicographic order over the same keys.
    for (map.NextKey(node, key); node != TStringMap::None; map.NextKey(node, key)) {
      keys.push_back(key);
      EXPECT_EQ(map.ValueAt(node), reference[key]);
    }
    for (const auto& [k, v] : reference)
      if (!k.empty()) expected.push_back(k);  // the root's own value is never reported
    EXPECT_EQ(keys, expected);
    map.Free();  // the second round builds on pools kept from the first
    reference.clear();
    EXPECT_TRUE(map.IsNil());
  }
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
  // Input made only of separators, or empty input, yields no runs, and the vector from the
  // previous call is cleared.
  SplitString("   ", MakeByteSet(" "), parts);
  EXPECT_TRUE(parts.empty());
  SplitString("", MakeByteSet(" "), parts);
  EXPECT_TRUE(parts.empty());
}

// Fields are split on tabs, with empty fields dropped ("gamma\t\tthree" -> "three"). The key's
// remaining fields are joined with one tab. A key alone is stored with an empty value, blank lines
// are skipped, and lines may end in CRLF or a bare LF.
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
  // Loading leaves the file's bytes unchanged.
  EXPECT_TRUE(ReadFileToString(path, text));
  EXPECT_EQ(text, content);

  // A missing file makes the load return false, but the map is still left non-nil and empty.
  TStringMap missing;
  EXPECT_FALSE(LoadStringMapFile(platform::BackslashPath(folder.Path() + "/none.txt"), missing));
  EXPECT_FALSE(missing.IsNil());
  EXPECT_FALSE(missing.Has("alpha"));
  EXPECT_FALSE(ReadFileToString(platform::BackslashPath(folder.Path() + "/none.txt"), text));
  EXPECT_EQ(text, "");
}

// Leading tabs are no field, a line of tabs is no line; a filter stores only the keys it wants and
// still sees every line, the last one winning.
TEST(LoadStringMapFile, LeadingTabsAndAKeyFilter) {
  // "\t\tkey\t\tv\tw\t" yields key "key" with value "v\tw", because leading, doubled and trailing
  // tabs make no field. A bare CR also ends a line, which splits "skip\t1" from "keep\t2".
  testing_support::TTempFolder folder;
  const std::string path = platform::BackslashPath(folder.Path() + "/kv.txt");
  ASSERT_TRUE(WriteStringToFile(path, "\t\tkey\t\tv\tw\t\r\n\t\t\r\nskip\t1\rkeep\t2\r\nkeep\t3"));
  TStringMap map;
  ASSERT_TRUE(LoadStringMapFile(path, map));
  EXPECT_EQ(map.Get("key"), "v\tw");
  EXPECT_FALSE(map.Has(""));
  EXPECT_EQ(map.Get("skip"), "1");
  std::vector<std::string> seen;
  // The filter is called once per line in file order, duplicates included. Since the first load's
  // keys are gone afterwards, a load into an existing map starts from an empty map.
  ASSERT_TRUE(LoadStringMapFile(path, map, [&](std::string_view key) {
    seen.emplace_back(key);
    return key == "keep";
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"key", "skip", "keep", "keep"}));
  EXPECT_FALSE(map.Has("key"));
  EXPECT_FALSE(map.Has("skip"));
  EXPECT_EQ(map.Get("keep"), "3");
}
