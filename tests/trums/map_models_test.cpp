// Loading the models of a map: types with their cab and further cars, objects, the allowed types of
// each route, and the errors collected on the way.
#include <gtest/gtest.h>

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
