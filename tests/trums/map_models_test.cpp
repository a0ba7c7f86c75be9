// Loading the models of a map: types with their cab and further cars, objects, the allowed types of
// each route, and the errors collected on the way.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

TMapDescription LoopWithTypes(std::vector<std::pair<int32_t, std::string>> types, std::vector<int32_t> allowed) {
  TMapDescription d;
  AddPath(d.Rails, ChamferedSquare(1000, 1000, 400), true, kindTrack, 200);
  d.Types = std::move(types);
  TRouteDescription r;
  r.Waypoints = {0, 4};
  r.Allowed = std::move(allowed);
  d.Routes = {r};
  return d;
}

}  // namespace

TEST(MapModels, ATypeLoadsItsCabAndEveryFurtherCarOrLosesItsName) {
  TTrumWorld w;
  const std::string three = std::string(kPlainType) + "Arrangement W-W\n";
  w.WriteType("KT", three);                        // KT, -KT, =KT, ==KT
  w.WriteType("KX", three, true, 1);               // ==KX missing
  w.WriteType("KC", kPlainType, false);            // no cab
  ASSERT_TRUE(w.Load(LoopWithTypes({{0, "KT"}, {1, "KX"}, {2, "KC"}, {3, "KZ"}}, {0, 1, 2, 3})));
  const TMap& m = w.M();
  EXPECT_EQ(m.TypeNames[0], "KT");
  EXPECT_EQ(m.TypeFolders[0], "KT");
  ASSERT_NE(m.TypeModels[0], nullptr);
  EXPECT_EQ(m.TypeModels[0]->CarsPerUnit, 3);
  EXPECT_NE(FindModelInstance("==KT", "KT", "city", false, {}, false), nullptr);
  EXPECT_TRUE(m.TypeNames[1].empty());
  EXPECT_TRUE(m.TypeNames[2].empty());
  EXPECT_TRUE(m.TypeNames[3].empty());
  EXPECT_NE(ModelErrors.find(platform::FromUtf8("Не найдена модель ==KX\r\n")), std::string::npos) << ModelErrors;
  EXPECT_NE(ModelErrors.find(platform::FromUtf8("Не найдена модель KZ\r\n")), std::string::npos);
  EXPECT_NE(ModelErrors.find("-KC.md\r\n"), std::string::npos);
  // Only the loadable type stays allowed on the route; the errors are reported once.
  EXPECT_EQ(m.Routes[0][0].AllowedCount, 1);
  EXPECT_TRUE(m.Routes[0][0].Allowed[0]);
  const auto reports = platform::TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Text, ModelErrors);
}

TEST(MapModels, ARouteWithoutALoadableTypeFallsBackToEveryFittingType) {
  TTrumWorld w;
  w.WriteType("A", kPlainType);
  ASSERT_TRUE(w.Load(LoopWithTypes({{0, "A"}, {1, "Gone"}}, {1})));
  const TRoute& r = w.M().Routes[0][0];
  EXPECT_EQ(r.AllowedCount, 1);
  EXPECT_TRUE(r.Allowed[0]);
  EXPECT_GE(r.PointCount, 2);
}

TEST(MapModels, ObjectsWhoseModelIsMissingOrATramAreRemoved) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  const std::string dir = w.Folder.Path() + "/city/Objects";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir + "/tree.md") << "Static\nend\nend\n"; }
  TMapDescription d = LoopWithTypes({{0, "T"}, {1, "tree"}, {2, "none"}}, {0});
  d.Rails.push_back(MakeRail(kindObject, 500, 500, 510, 500, 0, 0, 1));  // a tree: kept
  d.Rails.push_back(MakeRail(kindObject, 520, 500, 530, 500, 0, 0, 0));  // a tram model: removed
  d.Rails.push_back(MakeRail(kindObject, 540, 500, 550, 500, 0, 0, 2));  // no model: removed
  ASSERT_TRUE(w.Load(d));
  int32_t objects = 0;
  for (int32_t i = 0; i < w.M().RailCount; ++i)
    if (w.M().Rails[i].Kind() == kindObject) {
      ++objects;
      EXPECT_EQ(w.M().Rails[i].ObjectModel, 1);
    }
  EXPECT_EQ(objects, 1);
  EXPECT_FALSE(w.M().Routes[0][0].Allowed[1]) << "a scenery model is no tram type";
}

TEST(MapModels, TheCallDepthHookGivesTheUsersTramItsAccident) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  ASSERT_TRUE(w.Load(LoopWithTypes({{0, "T"}}, {0})));
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 1);
  ASSERT_NE(OnCallDepthExceeded, nullptr);
  OnCallDepthExceeded();  // no user's tram: nothing happens
  PlayerTram = TrumList[0];
  OnCallDepthExceeded();
  EXPECT_EQ(PlayerTram->Accident, 8);
}

// The parts a type names itself (bogies, bellows, coupling) are looked for with the type, as its
// trams look for them; each one missing is a line of the model errors, naming the file beside the
// type. The type itself stays (its trams could run without the part), but the errors stop starts.
TEST(MapModels, APartThatATramTypeNamesAndThatIsMissingIsReported) {
  const std::string bogie = platform::FromUtf8("тележка");
  const struct {
    const char* name;
    std::string header;
    std::vector<std::string> files;    // written below the map's folder
    std::vector<std::string> missing;  // in the order of the lines
  } cases[] = {
      {"all there", "BogieName bg\nAModel ar\nCModel cp\n", {"T/bg", "T/ar", "T/cp"}, {}},
      {"bogie", "BogieName bg\nAModel ar\nCModel cp\n", {"T/ar", "T/cp"}, {"bg"}},
      {"bellows", "BogieName bg\nAModel ar\nCModel cp\n", {"T/bg", "T/cp"}, {"ar"}},
      {"coupling", "BogieName bg\nAModel ar\nCModel cp\n", {"T/bg", "T/ar"}, {"cp"}},
      {"one of three bogies", "BogieName b0 b1 b2\n", {"T/b0", "T/b2"}, {"b1"}},
      {"one name for both joints, once", "AModel j\nCModel j\n", {}, {"j"}},
      {"in the map's shared parts", "BogieName bg\n", {"Parts/bg"}, {}},
      {"the standard parts may be absent", "AType 1\nCType 0\n", {}, {}},
      {"cp1251 name", "BogieName " + bogie + "\n", {"T/тележка"}, {}},
      // A header saved as UTF-8 names a file that does not exist.
      {"UTF-8 name", "BogieName тележка\n", {"T/тележка"}, {"тележка"}},
  };
  for (const auto& c : cases) {
    TTrumWorld w;
    w.WriteEnvironment();
    w.WriteType("T", kPlainType + c.header);
    for (const std::string& file : c.files) {
      const std::filesystem::path path = w.Folder.Path() + "/city/" + file + ".md";
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << "Part\nend\nend\n";
    }
    ASSERT_TRUE(w.Load(LoopWithTypes({{0, "T"}}, {0}))) << c.name;
    std::string expected;
    for (const std::string& name : c.missing)
      expected += platform::FromUtf8("Не найдена модель ") + ProgramFolder + "\\city\\T\\" + name + ".md\r\n";
    EXPECT_EQ(ModelErrors, expected) << c.name;
    EXPECT_EQ(w.M().TypeNames[0], "T") << c.name;
    EXPECT_EQ(platform::TakeReports().size(), c.missing.empty() ? 0u : 1u) << c.name;
  }
}

// A model file without a header cannot tell a tram from scenery: its line names the file and says
// what is wrong with it, instead of asking for the cab of a tram it never was.
TEST(MapModels, AModelFileWithoutItsHeaderIsNamedWithWhatIsWrong) {
  const std::string empty = platform::FromUtf8(": Файл модели пуст!\r\n");
  const std::string noEnd = platform::FromUtf8(": Характеристики не закрыты словом end!\r\n");
  const struct {
    const char* name;
    const char* file;  // below the map's folder
    std::string text;
    std::string error;  // after the file's path; empty: none
  } cases[] = {
      {"empty object", "Environment/bench", "", empty},
      {"blanks and a comment", "Environment/bench", " \r\n/ a bench\r\n\t\r\n", empty},
      {"no end", "Environment/bench", "Static\nFLen 1.5\n", noEnd},
      {"an end that closes the text", "Environment/bench", "Static\nend", ""},
      {"sound object", "Environment/bench", "Static\nend\nend\nc 1 2 3\n", ""},
      {"empty tram type", "T/T", "", empty},
      {"empty cab", "T/-T", "", empty},
      {"cab without end", "T/-T", "Part\n", noEnd},
      {"empty further car", "T/=T", "", empty},
  };
  for (const auto& c : cases) {
    TTrumWorld w;
    w.WriteType("T", std::string(kPlainType) + "Arrangement WV\n");  // T, -T and =T
    w.WriteEnvironment();
    std::ofstream(w.Folder.Path() + "/city/Environment/bench.md", std::ios::binary) << "Static\nend\nend\n";
    std::ofstream(w.Folder.Path() + "/city/" + c.file + ".md", std::ios::binary) << c.text;
    TMapDescription d = LoopWithTypes({{0, "T"}, {1, "bench"}}, {0});
    d.Rails.push_back(MakeRail(kindObject, 500, 500, 510, 500, 0, 0, 1));
    const bool loaded = w.Load(d);
    std::string path = ProgramFolder + "\\city\\" + c.file + ".md";
    std::replace(path.begin(), path.end(), '/', '\\');
    const bool object = std::string(c.file).rfind("Environment", 0) == 0;
    if (c.error.empty()) {
      ASSERT_TRUE(loaded) << c.name;
      EXPECT_EQ(ModelErrors, "") << c.name;
      EXPECT_EQ(w.M().TypeNames[1], "bench") << c.name;
      continue;
    }
    // A lost tram type leaves its route without a type.
    const std::string route = object ? "" : platform::FromUtf8("На маршрут 1  нет подходящих моделей\r\n");
    EXPECT_EQ(ModelErrors, path + c.error + route) << c.name;
    // The file's model is of no use: scenery that uses it goes, a tram type loses its name.
    EXPECT_TRUE(w.M().TypeNames[object ? 1 : 0].empty()) << c.name;
    EXPECT_EQ(w.M().TypeNames[object ? 0 : 1], object ? "T" : "bench") << c.name;
    if (object) {
      ASSERT_TRUE(loaded) << c.name;
      for (int32_t i = 0; i < w.M().RailCount; ++i) EXPECT_NE(w.M().Rails[i].Kind(), kindObject) << c.name;
    }
  }
}

// Such a part is compiled with the map's models, so its errors are among theirs before any start.
TEST(MapModels, ErrorsInAPartThatATypeNamesComeWithTheMapsModelErrors) {
  TTrumWorld w;
  w.WriteEnvironment();
  w.WriteType("T", std::string(kPlainType) + "BogieName bg\n");
  std::ofstream(w.Folder.Path() + "/city/T/bg.md") << "Part\nend\nend\nl a b\n";
  ASSERT_TRUE(w.Load(LoopWithTypes({{0, "T"}}, {0})));
  EXPECT_EQ(ModelErrors, platform::FromUtf8("bg a не удаётся распознать как точку!\r\n"
                                            "bg b не удаётся распознать как точку!\r\n"));
  EXPECT_EQ(w.M().TypeNames[0], "T");
}
