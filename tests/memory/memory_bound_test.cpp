// What long and damaged input costs. Every allocation of this program is counted, and each test
// bounds the peak of the bytes held at once while the input is read: a settings file or a model
// with a line of megabytes must cost a few times its own size, not a kilobyte for each byte.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <string>

#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "models/string_map.h"
#include "platform/files.h"
#include "shell/config.h"
#include "tests/support/map_writer.h"

namespace {

size_t Live = 0, Peak = 0;

void* Allocate(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Live += malloc_usable_size(p);
  if (Live > Peak) Peak = Live;
  return p;
}

void Release(void* p) {
  if (!p) return;
  Live -= malloc_usable_size(p);
  std::free(p);
}

// The most bytes held at once since it was made, beyond those held when it was made.
class TPeak {
 public:
  TPeak() : Base(Live) { Peak = Live; }
  size_t Bytes() const { return Peak - Base; }
  size_t Held() const { return Live > Base ? Live - Base : 0; }

 private:
  size_t Base;
};

constexpr size_t MB = 1 << 20;

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

// A key costs a few words a byte, however long; lookups of it and of its prefixes are unchanged.
TEST(MemoryBound, ALongKeyCostsAFewWordsAByte) {
  for (size_t length : {size_t{64} << 10, size_t{2} * MB}) {
    const std::string key(length, 'x');
    TPeak peak;
    {
      TStringMap map;
      map.Put(key, "v");
      EXPECT_EQ(map.Get(key), "v");
      EXPECT_FALSE(map.Has(key.substr(0, length - 1)));
      EXPECT_FALSE(map.Has(key + "x"));
    }
    EXPECT_LT(peak.Bytes(), 56 * length) << length;
  }
}

// The general reader stores every key, also a damaged line of 2 MB, and does not copy the text's
// lines and fields besides.
TEST(MemoryBound, AKeyValuesFileWithA2MbLine) {
  testing_support::TTempFolder folder;
  const std::string path = folder.Path() + "/kv.txt";
  const std::string line(2 * MB, 'x');
  std::ofstream(path, std::ios::binary) << "a\tb\r\n" << line << "\r\nc\td";
  TPeak peak;
  {
    TStringMap map;
    ASSERT_TRUE(LoadStringMapFile(platform::BackslashPath(path), map));
    EXPECT_EQ(map.Get("a"), "b");
    EXPECT_EQ(map.Get("c"), "d");
    EXPECT_TRUE(map.Has(line));
  }
  EXPECT_LT(peak.Bytes(), 56 * line.size());
}

// The settings: unknown keys are ignored, so a 2 MB line costs the text of the file and no more.
TEST(MemoryBound, ASettingsFileWithA2MbLine) {
  testing_support::TTempFolder folder;
  ProgramFolder = platform::BackslashPath(folder.Path());
  const std::string file = std::string(2 * MB, 'x') + "\r\n" + std::string(MB, 'y') + "\tz\r\n";
  std::ofstream(folder.Path() + "/config.txt", std::ios::binary) << file;
  TPeak peak;
  LoadConfig();
  EXPECT_TRUE(ConfigFound);
  EXPECT_EQ(WindowWidth, 320);
  EXPECT_LT(peak.Bytes(), file.size() + MB);
  ConfigMap.Free();
  ProgramFolder.clear();
}

// A model that declares a name of 2 MB and calls a model of a 2 MB name: the name maps and the
// model cache hold each for a few words a byte, and give the memory back when they are freed.
TEST(MemoryBound, AModelWithNamesOf2Mb) {
  testing_support::TTempFolder folder;
  ProgramFolder = platform::BackslashPath(folder.Path());
  const std::string name(2 * MB, 'p');
  const std::string text = "end\r\n" + name + " 1 2 3\r\n.n 1\r\nend\r\nshow " + std::string(2 * MB, 'm') + "\r\n";
  TPeak peak;
  {
    TModel* model = NewModel();
    model->Name = "big";
    ModelErrors.clear();
    ModelErrorPos = -1;
    LoadModel(text, false, model, false, "", false);
    EXPECT_FALSE(ModelErrors.empty());  // the called model is not found
    FreeAllModels();
  }
  // Both keys live at once, each in a pool that doubles as it grows.
  EXPECT_LT(peak.Bytes(), 80 * text.size());
  std::string().swap(ModelErrors);  // the error names the missing model
  EXPECT_LT(peak.Held(), MB);
  ProgramFolder.clear();
}

}  // namespace
