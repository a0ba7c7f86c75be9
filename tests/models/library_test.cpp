/*
 * Checks the model library. It covers where FindModel looks for a named model, how ModelCache keys
 * loads by folder and remembers failed ones as null entries, and how standalone, part and
 * specialised instances share one key. It also covers how ModelList indices, deletion, freeing and
 * preloading behave. FailedKeys walks the cache trie in key order and Where prints a model's
 * place, so lists of tried paths are sorted by key rather than by order of attempt. Some tests
 * point ProgramFolder or MapFolder at a temporary or another folder.
 */
#include <filesystem>

#include "models/node_procs.h"
#include "tests/models/models_test_support.h"
#include "tests/support/map_writer.h"

namespace {

// The keys whose loads failed, in key order.
std::vector<std::string> FailedKeys() {
  std::vector<std::string> keys;
  // NextKey moves node to the next key in order and writes that key. The walk ends when node
  // becomes None.
  int32_t node = ModelCache.Root();
  std::string key;
  for (ModelCache.NextKey(node, key); node != TTrie<std::vector<TModel*>>::None; ModelCache.NextKey(node, key))
    for (const TModel* m : ModelCache.ValueAt(node))
      if (!m) keys.push_back(key);
  return keys;
}

// "none" stands for a null result, so a failed search compares as text.
std::string Where(const TModel* m) { return m ? m->Folder + "|" + m->SubFolder + "|" + m->Name : "none"; }

}  // namespace

using LibraryTest = ModelsTest;

TEST_F(LibraryTest, SearchOrderOfTheFolders) {
  struct Case { const char* name; const char* subFolder; const char* folder; const char* found; std::vector<std::string> tried; };
  const Case cases[] = {
      {"wheel", "t3", "map1", "map1|t3|wheel", {}},
      {"hub", "t3", "map1", "map1|Parts|hub", {"map1\\t3\\hub"}},
      {"axle", "t3", "map1", "Parts||axle", {"map1\\Parts\\axle", "map1\\t3\\axle"}},
      {"ghost", "t3", "map1", "none", {"Parts\\ghost", "map1\\Parts\\ghost", "map1\\t3\\ghost"}},
      {"lamp", "", "Environment", "Environment||lamp", {}},
      {"ghost", "", "Environment", "none", {"Environment\\Parts\\ghost", "Environment\\ghost", "Parts\\ghost"}},
      {"tree", "Environment", "map1", "map1|Environment|tree", {}},
      {"ghost", "Environment", "map1", "none",
       {"Environment\\ghost", "Parts\\ghost", "map1\\Environment\\ghost", "map1\\Parts\\ghost"}},
      {"lamp", "Environment", "Environment", "Environment||lamp", {}},
      {"wheel", "Parts", "map1", "map1|Parts|wheel", {}},
      {"wheel", "x", "Parts", "Parts||wheel", {}},
  };
  for (const Case& c : cases) {
    FreeAllModels();
    ModelErrors.clear();
    // The folders searched are the subfolder, the map's Parts folder, then the top-level Parts
    // folder. Environment models search Environment, its Parts folder, and Parts.
    EXPECT_EQ(Where(FindModel(c.name, c.subFolder, c.folder, {}, true)), c.found) << c.name << " " << c.folder;
    // Every folder tried without success leaves a null cache entry, listed here in key order.
    EXPECT_EQ(FailedKeys(), c.tried) << c.name << " " << c.folder;
    EXPECT_EQ(ModelErrors, "");  // open failures on demand are not reported
  }
}

TEST_F(LibraryTest, AFailedLoadIsRemembered) {
  testing_support::TTempFolder temp;
  ProgramFolder = platform::BackslashPath(temp.Path());
  std::filesystem::create_directories(temp.Path() + "/Parts");
  EXPECT_EQ(FindModel("x", "t3", "map1", {}, true), nullptr);
  // The file is created only after the failed search.
  ASSERT_TRUE(platform::WriteWholeFile(ProgramFolder + "\\Parts\\x.md", "Part end end c 1"));
  // The remembered null entry answers the repeated search without reopening the file.
  EXPECT_EQ(FindModel("x", "t3", "map1", {}, true), nullptr);  // not reopened
  EXPECT_TRUE(ModelList.empty());
  FreeAllModels();
  // FreeAllModels drops the null entries along with the models, so the next search opens the new
  // file.
  EXPECT_NE(FindModel("x", "t3", "map1", {}, true), nullptr);  // forgotten with the models
}

TEST_F(LibraryTest, SplitModelPath) {
  struct Case { std::string path; const char* name; const char* sub; const char* folder; };
  const std::string p = ProgramFolder;
  const Case cases[] = {
      {p + "\\lamp.md", "lamp", "", "Parts"},
      {p + "\\Parts\\mirror.md", "mirror", "", "Parts"},
      {p + "\\map1\\t3\\t3.md", "t3", "t3", "map1"},
      {p + "\\map1\\t3\\deep\\x.y.md", "x.y", "deep", "t3"},
      {p + "\\map1\\t3\\noext", "", "t3", "map1"},
  };
  for (const Case& c : cases) {
    std::string name, sub, folder;
    SplitModelPath(c.path, name, sub, folder);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(sub, c.sub) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
  // An empty subfolder is left out of the key together with its separator.
  EXPECT_EQ(ModelCacheKey("Parts", "", "mirror"), "Parts\\mirror");
  EXPECT_EQ(ModelCacheKey("map1", "t3", "t3"), "map1\\t3\\t3");
}

TEST_F(LibraryTest, DeleteModelRenumbers) {
  TModel* a = NewModel();
  TModel* b = NewModel();
  TModel* c = NewModel();
  EXPECT_EQ(a->Index, 0);
  EXPECT_EQ(c->Index, 2);
  DeleteModel(0);
  ASSERT_EQ(ModelList.size(), 2u);
  // Deleting shifts the later models down and renumbers them, so Index always equals the position
  // in ModelList.
  EXPECT_EQ(b->Index, 0);
  EXPECT_EQ(c->Index, 1);
  DeleteModel(7);  // out of range: nothing
  EXPECT_EQ(ModelList.size(), 2u);
}

TEST_F(LibraryTest, StandaloneAndPartInstancesShareAKey) {
  TModel* own = NewModel();
  ASSERT_TRUE(LoadModel(ProgramFolder + "\\map1\\t3\\wheel.md", true, own, false, "", false));
  EXPECT_TRUE(own->Standalone);
  // Loading the file standalone makes a standalone instance even though its header says Part.
  EXPECT_FALSE(own->LoadedAsPart);  // the header's Part counts only while its declarations compile
  TModel* part = FindModel("wheel", "t3", "map1", {}, true);
  ASSERT_NE(part, nullptr);
  EXPECT_NE(part, own);
  EXPECT_TRUE(part->LoadedAsPart);
  const std::vector<TModel*>* list = ModelCache.Find("map1\\t3\\wheel");
  ASSERT_NE(list, nullptr);
  // Both instances are stored under the same key, the standalone one first.
  EXPECT_EQ(*list, (std::vector<TModel*>{own, part}));
  EXPECT_EQ(FindModelInstance("wheel", "t3", "map1", false, {}, false), own);
  EXPECT_EQ(FindModelInstance("wheel", "t3", "map1", true, {}, true), part);
  // With "*" as the subfolder and an empty folder, the standalone instance is still found by name.
  EXPECT_EQ(FindModelInstance("wheel", "*", "", false, {}, false), own);
  EXPECT_EQ(FindModel("wheel", "t3", "map1", {}, true), part);  // found again, not reloaded
  EXPECT_EQ(ModelList.size(), 2u);
}

TEST_F(LibraryTest, ConstantArgumentsMakeSpecialisedInstances) {
  TModel* generic = FindModel("pair", "", "Parts", {}, true);
  ASSERT_NE(generic, nullptr);
  TModelNode four, five, free;
  four.Kind = five.Kind = nkFloatConst;
  four.Const = five.Const = true;
  four.Value[0] = 4;
  five.Value[0] = 5;
  free.Kind = nkFloatExpr;
  free.IsArg = true;
  // The constant 4 bound to the first argument makes a new instance. The free value leaves the
  // second argument an argument.
  TModel* a = FindModel("pair", "", "Parts", {&four, &free}, false);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, generic);
  EXPECT_TRUE(a->LoadedAsPart);
  EXPECT_EQ(a->Args[0]->Value[0], 4);
  EXPECT_TRUE(a->Args[0]->Const);
  EXPECT_FALSE(a->Args[0]->IsArg);
  EXPECT_TRUE(a->Args[1]->IsArg);
  EXPECT_EQ(generic->Args[0]->Value[0], 1);  // the generic instance is untouched
  EXPECT_TRUE(generic->Args[0]->IsArg);
  // The same constant values find the same specialised instance again.
  EXPECT_EQ(FindModel("pair", "", "Parts", {&four, &free}, false), a);
  TModel* b = FindModel("pair", "", "Parts", {&five, &free}, false);
  EXPECT_NE(b, a);
  EXPECT_EQ(b->Args[0]->Value[0], 5);
  // Asked with true, an existing instance with matching constants is returned.
  EXPECT_EQ(FindModel("pair", "", "Parts", {&four, &free}, true), a);  // a loaded instance still fits
  TModelNode six = four;
  six.Value[0] = 6;
  // No instance has 6, and with true a generic instance is returned rather than a new copy.
  EXPECT_EQ(FindModel("pair", "", "Parts", {&six, &free}, true), generic);  // no specialising asked
  // More values than the model takes: the copy binds only its own arguments.
  TModel* c = FindModel("pair", "", "Parts", {&five, &five, &four}, false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Args.size(), 2u);
  // The key now holds the generic instance plus copies for 4, 5 and (5, 5).
  EXPECT_EQ(ModelCache.Find("Parts\\pair")->size(), 4u);
}

TEST_F(LibraryTest, RecursionTest) {
  // A null root counts as recursive.
  EXPECT_TRUE(HasRecursion(nullptr));
  TModel* m = NewModel();
  TModelNode* root = NewNode(*m);
  root->Kind = nkRunChilds;
  TModelNode* call = NewNode(*m);
  call->Kind = nkShow;
  call->Model = m;
  root->Args = {call};
  m->Root = root;
  EXPECT_FALSE(HasRecursion(root));  // a call of a model already being walked
  call->HasArgs = true;
  EXPECT_TRUE(HasRecursion(root));   // fixed arguments make it recursive
  TModelNode* cont = NewNode(*m);
  cont->Kind = nkCont;
  cont->Args = {call, call, call};
  root->Args = {cont};
  EXPECT_FALSE(HasRecursion(root));  // the first three children of a cont are its conditions
  // Visiting is cleared again after the walk.
  EXPECT_FALSE(m->Visiting);
}

TEST_F(LibraryTest, LoadAllModelsPreloadsTheMapFolder) {
  PreloadModels = false;
  NewModel();
  // The model made just before is gone even though preloading is off, so the call drops existing
  // models first.
  LoadAllModels();
  EXPECT_TRUE(ModelList.empty());

  PreloadModels = true;
  LoadAllModels();
  PreloadModels = false;
  EXPECT_EQ(ModelErrors, "");
  std::vector<std::string> standalone;
  for (const TModel* m : ModelList)
    if (m->Standalone) standalone.push_back(Where(m));
  // Only the models in the map's folders are preloaded standalone, in key order. Parts they use
  // appear as non-standalone entries.
  EXPECT_EQ(standalone, (std::vector<std::string>{"map1|Environment|tree", "map1|Parts|hub", "map1|Parts|wheel",
                                                  "map1|t3|t3", "map1|t3|wheel", "map1|t4|t4"}));
  // Every preloaded model's Index matches its position in ModelList.
  for (size_t i = 0; i < ModelList.size(); ++i) EXPECT_EQ(ModelList[i]->Index, static_cast<int32_t>(i));
  FreeAllModels();
  EXPECT_TRUE(ModelList.empty());
  EXPECT_TRUE(ModelCache.IsNil());
}

TEST_F(LibraryTest, LoadAllModelsReportsFilesThatCannotBeOpened) {
  testing_support::TTempFolder temp;
  ProgramFolder = platform::BackslashPath(temp.Path());
  // A folder whose name ends in .md is skipped without an error.
  std::filesystem::create_directories(temp.Path() + "/map1/t1/bad.md");  // a folder named like a model
  ASSERT_TRUE(platform::WriteWholeFile(ProgramFolder + "\\map1\\t1\\good.md", "end end c 1"));
  // A link to a missing file cannot be opened, so it is reported.
  std::filesystem::create_symlink(temp.Path() + "/nowhere.md", temp.Path() + "/map1/t1/gone.md");
  PreloadModels = true;
  LoadAllModels();
  PreloadModels = false;
  ASSERT_EQ(ModelList.size(), 1u);  // the file that could not be opened leaves no record behind
  EXPECT_EQ(ModelList[0]->Name, "good");
  EXPECT_EQ(ModelList[0]->Index, 0);
  // The error has no CR LF because it is the only one recorded.
  EXPECT_EQ(ModelErrors, U("Ошибка открытия файла: ") + ProgramFolder + "\\map1\\t1\\gone.md");
}

TEST_F(LibraryTest, APreloadedModelWithErrors) {
  // map2 holds one model whose text has errors in its header, declarations and statements.
  MapFolder = "map2";
  PreloadModels = true;
  LoadAllModels();
  PreloadModels = false;
  ASSERT_EQ(ModelList.size(), 1u);
  // Every error of the one model is recorded in order, and none of them stops the load.
  EXPECT_EQ(platform::ToUtf8(ModelErrors),
            "wide не является вещественным числом\r\n"
            "Нет стандартной компоновки с таким числом осей!\r\n"
            "Повторение имени: a\r\n"
            "Недопустимое имя: .sin\r\n"
            "Недопустимая компоновка!\r\n"
            "Неуместное использование pop!\r\n"
            "zz не удаётся распознать как точку!\r\n"
            "Ожидалась команда pop!\r\n");
  EXPECT_EQ(ModelErrorPos, 6);
  // The first error's token is four bytes long, the length of wide.
  EXPECT_EQ(ModelErrorLen, 4);
  // The invalid arrangement is kept as written.
  EXPECT_EQ(ModelList[0]->Arrangement, "W-");
  EXPECT_EQ(ModelList[0]->APerVagon, 4);  // recomputed from the letters
}
