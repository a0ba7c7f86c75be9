// Shared set-up of the model-language tests: the unit's start-up once, a clean library per test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/text1251.h"

inline std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

// The fixture tree shaped like a program folder, in the program's backslash form.
inline std::string FixtureProgramFolder() { return platform::BackslashPath(KANDOR_MODEL_FIXTURES); }

class ModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeAllModels();
    ModelErrors.clear();
    ModelErrorPos = -1;
    ProgramFolder = FixtureProgramFolder();
    MapFolder = "map1";
  }
  void TearDown() override {
    FreeAllModels();
    ModelErrors.clear();
  }
  // Compiles a model text as if it lay in map1\t3 under the given name.
  TModel* Compile(const std::string& text, bool asPart = false, bool dump = false, const std::string& name = "test") {
    TModel* m = NewModel();
    m->Name = name;
    m->Folder = "map1";
    m->SubFolder = "t3";
    EXPECT_TRUE(LoadModel(text, false, m, asPart, "", dump));
    return m;
  }
};
