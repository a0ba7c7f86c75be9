// The loading sequence on small maps and on the sample city that ships with the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/generator/sample_city.h"
#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/gui/message_box.h"
#include "platform/report.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/map_loading.h"
#include "shell/route_table.h"
#include "shell/start_state.h"
#include "tests/network_fixtures.h"
#include "world/map_models.h"
#include "world/trums.h"

using namespace network_fixtures;
using platform::FromUtf8;
using testing_support::TRouteDescription;

namespace {

class MapLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMessageBoxHook([this](const std::string& text, const std::string&, platform::TBoxButtons,
                                       platform::TBoxIcon) {
      Messages.push_back(text);
      return platform::TBoxAnswer::Ok;
    });
    View.SetCaption = [this](const std::string& caption) { Captions.push_back(caption); };
    View.ShowError = [this](const std::string& text) { Errors.push_back(text); };
    View.DrawMinimap = [this] { ++MinimapDraws; };
    RouteTable.Reset();
    SelectedRow = 0;
    NoTrams = false;
    SelectionEnabled = false;
    LastRouteName.clear();
    // One tram type in the program folder, so that routes have a tram to run.
    ProgramFolder = platform::BackslashPath(Folder.Path());
    std::filesystem::create_directories(Folder.Path() + "/city/T3");
    std::ofstream(Folder.Path() + "/city/T3/T3.md")
        << "Width 2.5\nArrangement W\nFLen 7\nBLen 7\nMaxSpeed 60\nPower 180\nDoubleSided\nend\nend\n";
    std::ofstream(Folder.Path() + "/city/T3/-T3.md") << "Part\nend\nend\n";
  }
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    platform::TakeReports();
    FreeAllModels();
    delete Map;
    Map = nullptr;
    MapFolder.clear();
    ProgramFolder.clear();
  }
  // Makes the rails and routes the current Map.
  void Install(const std::vector<TRail>& rails, std::vector<TRouteDescription> routes) {
    delete Map;
    Map = new TMap();
    testing_support::TMapDescription d;
    d.Rails = rails;
    for (auto& r : routes) r.Allowed = {0};
    d.Routes = routes;
    d.Types = {{0, "T3"}};
    ASSERT_TRUE(testing_support::LoadMapDescription(*Map, d));
    MapFolder = "city";
  }

  testing_support::TTempFolder Folder;
  TLoadingView View;
  std::vector<std::string> Messages, Captions, Errors;
  int MinimapDraws = 0;
};

TRouteDescription Route(int digit, int suffix, std::vector<int32_t> waypoints, uint8_t interval = 10) {
  TRouteDescription r;
  r.Digit = digit;
  r.Suffix = suffix;
  r.Waypoints = std::move(waypoints);
  r.Interval = interval;
  return r;
}

// Two separate loops of eight rails: 0..7 and 8..15.
std::vector<TRail> TwoLoops() {
  std::vector<TRail> rails;
  AddPath(rails, ChamferedSquare(1000, 1000, 1000), true, kindTrack, 150);
  AddPath(rails, ChamferedSquare(5000, 1000, 1000), true, kindTrack, 150);
  rails[0].Flags = 0x40;
  return rails;
}

TEST_F(MapLoading, AGoodMapFillsTheTableAndPlansTrams) {
  Install(TwoLoops(), {Route(0, 0, {0, 4}, 3), Route(1, 0, {8, 12}, 3)});
  EXPECT_TRUE(LoadCurrentMap(View, false));
  EXPECT_EQ(RouteTable.RowCount(), 3);
  EXPECT_EQ(RouteTable.Cell(0, 1), "1 ");
  EXPECT_EQ(RouteTable.Cell(0, 2), "2 ");
  EXPECT_FALSE(NoTrams);
  EXPECT_TRUE(SelectionEnabled);
  EXPECT_EQ(SelectedRow, 1);
  EXPECT_EQ(TrumTotal, Map->Routes[0][0].TrumsPlanned + Map->Routes[1][0].TrumsPlanned);
  EXPECT_GT(TrumTotal, 0);
  EXPECT_TRUE(Marked(*Map, 1));   // the selected route is marked
  EXPECT_FALSE(Marked(*Map, 9));
  EXPECT_EQ(MinimapDraws, 2);
  // The steps in their order, the table's caption per route, and the plain caption at the end.
  const std::vector<std::string> steps = {FromUtf8("Составление таблицы связей между рельсами..."),
                                          FromUtf8("Загрузка моделей..."), FromUtf8("Прокладка маршрутов..."),
                                          FromUtf8("Установка безопасных скоростей..."),
                                          FromUtf8("Вывод таблицы маршрутов...")};
  size_t at = 0;
  for (const std::string& caption : Captions)
    if (at < steps.size() && caption == steps[at]) ++at;
  EXPECT_EQ(at, steps.size());
  EXPECT_NE(std::find(Captions.begin(), Captions.end(), FromUtf8("Вывод таблицы маршрутов... (9Г)")), Captions.end());
  EXPECT_EQ(Captions.back(), FromUtf8("Трамвай"));
  // No models and no environment: the errors go to the error window once, not to a message box.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], ModelErrors);
  EXPECT_TRUE(Messages.empty());
}

TEST_F(MapLoading, ABadRailStopsTheLoadAndNothingCanStart) {
  Install(TwoLoops(), {Route(0, 0, {0, 4})});
  ASSERT_TRUE(LoadCurrentMap(View, false));
  ASSERT_FALSE(NoTrams);
  SelectedRow = 5;  // left over from a longer table
  // A dead end without a reversing twin.
  std::vector<TRail> rails = TwoLoops();
  rails.push_back(testing_support::MakeRail(kindTrack, 9000, 9000, 9100, 9000, 150));
  Install(rails, {Route(0, 0, {0, 4})});
  Messages.clear();
  EXPECT_FALSE(LoadCurrentMap(View, false));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], FromUtf8("Ошибка с рельсами!\r\nПроверьте карту в редакторе"));
  EXPECT_TRUE(NoTrams);
  EXPECT_FALSE(SelectionEnabled);
  EXPECT_EQ(SelectedRow, 1);
  EXPECT_EQ(TrumTotal, 0);
  EXPECT_EQ(RouteTable.RowCount(), 2);
  EXPECT_EQ(RouteTable.Cell(0, 1), "");
  EXPECT_EQ(Captions.back(), FromUtf8("Трамвай"));
}

TEST_F(MapLoading, UnlayableRoutesGiveOneMessageInDigitOrder) {
  // 25 and 1А join the two loops, which no track does; 3 is fine.
  Install(TwoLoops(), {Route(1, 6, {0, 8}), Route(2, 0, {0, 4}), Route(0, 11, {12, 2})});
  EXPECT_FALSE(LoadCurrentMap(View, false));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], FromUtf8("Не удаётся проложить маршрут номер 1А\r\n"
                                  "Не удаётся проложить маршрут номер 25\r\n"
                                  "Проверьте карту в редакторе."));
  EXPECT_TRUE(NoTrams);
  EXPECT_FALSE(SelectionEnabled);
  EXPECT_EQ(TrumTotal, 0);
}

// The fleet holds 1,024 trams: 117 routes of about 20 trams each are cut to that in table order.
TEST_F(MapLoading, PlannedTramsBeyondTheFleetAreCutWithAMessage) {
  std::vector<TRouteDescription> routes;
  for (int d = 0; d < RouteDigitCount; ++d)
    for (int s = 0; s < 13; ++s) routes.push_back(Route(d, s, {0, 4}, 1));
  Install(TwoLoops(), routes);
  ASSERT_GT(Map->Routes[0][0].PointCount, 1);
  EXPECT_TRUE(LoadCurrentMap(View, false));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], FromUtf8("Маршруты планируют больше 1024 вагонов: число нарядов уменьшено до 1024."));
  EXPECT_EQ(TrumTotal, MaxTrums);
  EXPECT_EQ(RouteTable.RowCount(), 118);
  // The first rows of the table keep what they planned; the last keep one tram each.
  const int32_t first = Map->Routes[0][0].TrumsPlanned;
  EXPECT_GT(first * 117, MaxTrums);
  EXPECT_EQ(RouteTable.Cell(8, 1), std::to_string(first));
  EXPECT_EQ(RouteTable.Cell(8, 117), "1");
  for (int32_t row = 1; row < RouteTable.RowCount(); ++row) EXPECT_GE(std::stoi(RouteTable.Cell(6, row)), 1);
}

TEST_F(MapLoading, AMapWithoutARunnableRouteKeepsOneEmptyRow) {
  Install(TwoLoops(), {Route(0, 0, {3})});
  EXPECT_FALSE(LoadCurrentMap(View, false));
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(RouteTable.RowCount(), 2);
  EXPECT_EQ(TrumTotal, 0);
  EXPECT_TRUE(NoTrams);
}

TEST_F(MapLoading, TheRememberedRouteIsSelectedOnlyOnTheSameMap) {
  Install(TwoLoops(), {Route(0, 0, {0, 4}), Route(1, 0, {8, 12}), Route(2, 0, {0, 2})});
  LastRouteName = "2 ";
  ASSERT_TRUE(LoadCurrentMap(View, true));
  EXPECT_EQ(SelectedRow, 2);
  EXPECT_EQ(SelectedDigit, 1);
  EXPECT_TRUE(Marked(*Map, 9));
  ASSERT_TRUE(LoadCurrentMap(View, false));
  EXPECT_EQ(SelectedRow, 1);
  EXPECT_EQ(SelectedDigit, 0);
  LastRouteName = "7 ";
  ASSERT_TRUE(LoadCurrentMap(View, true));
  EXPECT_EQ(SelectedRow, 1);
}

// ---------------------------------------------------------------- the sample city

std::string DataFolder() { return KANDOR_DATA_FOLDER; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(MapLoading, AMapNamedOnTheCommandLineThatCannotBeReadIsSaidSo) {
  // Missing, a folder, and a file of other bytes: the start-up makes a new map in its place.
  std::filesystem::create_directories(Folder.Path() + "/folder.tr");
  std::ofstream(Folder.Path() + "/text.tr") << "not a map";
  for (const char* name : {"/missing.tr", "/folder.tr", "/text.tr"}) {
    const std::string named = FromUtf8(Folder.Path() + name);
    delete Map;
    Map = new TMap(platform::BackslashPath(Folder.Path() + name));
    Messages.clear();
    EXPECT_TRUE(ReportUnreadCommandLineMap(named)) << name;
    ASSERT_EQ(Messages.size(), 1u) << name;
    EXPECT_EQ(Messages[0], FromUtf8("Не удаётся прочитать карту ") + named);
  }
  Messages.clear();
  EXPECT_FALSE(ReportUnreadCommandLineMap(""));  // none was named
  Map->FileName = FromUtf8("город.tr");          // it was read
  EXPECT_FALSE(ReportUnreadCommandLineMap(FromUtf8("город.tr")));
  EXPECT_TRUE(Messages.empty());
}

TEST(SampleCity, TheShippedMapIsWhatTheGeneratorWrites) {
  const std::string shipped = ReadBytes(DataFolder() + "/Город/город.tr");
  ASSERT_FALSE(shipped.empty());
  EXPECT_TRUE(shipped == testing_support::WriteMap(sample_city::MakeSampleCity(), testing_support::TMapForm::KD4))
      << "run scripts/make-sample-city";
}

// The simulator opens a tram's doors on its right (it blinks the right indicator while they are
// open), so the furniture of the sample city's stops, kiosks, benches and the shelter, stands on the
// right of the track as the trams run it (the way its rails run), facing the track, near it but
// clear of it, of the houses and of the other placed objects; one stop has its shelter beside it.
TEST(SampleCity, TheStopFurnitureStandsWhereTheTramsOpenTheirDoors) {
  TMap map;
  map.FileName = platform::BackslashPath(DataFolder()) + FromUtf8("\\Город\\город.tr");
  ASSERT_TRUE(map.LoadFromFile());
  struct TPoint {
    double X, Y;
  };
  // Distance from p to the rail's segment, and the nearest point of it.
  auto offRail = [](const TRail& r, TPoint p, TPoint* nearest = nullptr) {
    const double dx = r.X2 - r.X1, dy = r.Y2 - r.Y1, d2 = dx * dx + dy * dy;
    const double u = d2 > 0 ? std::clamp(((p.X - r.X1) * dx + (p.Y - r.Y1) * dy) / d2, 0.0, 1.0) : 0;
    if (nearest) *nearest = {r.X1 + u * dx, r.Y1 + u * dy};
    return std::hypot(p.X - r.X1 - u * dx, p.Y - r.Y1 - u * dy);
  };
  // On the right of a direction: the map's Y runs south.
  auto right = [](double dx, double dy, double px, double py) { return dx * py - dy * px > 0; };
  const std::vector<std::string> furniture = {FromUtf8("киоск"), FromUtf8("скамья"), FromUtf8("навес")};
  int32_t pieces = 0, byAStop = 0;
  for (int32_t i = 0; i < map.RailCount; ++i) {
    const TRail& o = map.Rails[i];
    if (o.Kind() != kindObject || o.ObjectModel < 0 || o.ObjectModel >= static_cast<int32_t>(map.TypeNames.size()) ||
        std::find(furniture.begin(), furniture.end(), map.TypeNames[o.ObjectModel]) == furniture.end())
      continue;
    ++pieces;
    const std::string name = platform::ToUtf8(map.TypeNames[o.ObjectModel]) + " at " + std::to_string(o.X1) + ", " +
                             std::to_string(o.Y1);
    const double fx = o.X2 - o.X1, fy = o.Y2 - o.Y1;
    // Its line and as far again past its end: a model starts there or is centred on it.
    const TPoint at = {o.X1 + fx, o.Y1 + fy};
    const TPoint spots[] = {{static_cast<double>(o.X1), static_cast<double>(o.Y1)}, at, {o.X1 + 2 * fx, o.Y1 + 2 * fy}};
    int32_t track = -1;
    double trackDistance = 1e9;
    for (int32_t k = 0; k < map.RailCount; ++k) {
      const TRail& r = map.Rails[k];
      const uint8_t kind = r.Kind();
      for (const TPoint& p : spots) {
        const double d = offRail(r, p);
        if (kind == kindTrack) {
          EXPECT_GE(d, 4) << name << ": on the track, rail " << k;
          if (d < trackDistance) trackDistance = d, track = k;
        } else if (kind == kindArea1 || kind == kindArea2) {
          EXPECT_GE(d, 5) << name << ": in a house, rail " << k;
        } else if ((kind == kindObject && k != i) || kind == kindTrafficLight) {
          EXPECT_GE(d, 5) << name << ": at another placed object, rail " << k;
        }
      }
    }
    ASSERT_GE(track, 0) << name;
    EXPECT_LE(trackDistance, 15) << name << ": away from the track";
    const TRail& r = map.Rails[track];
    TPoint nearest;
    offRail(r, at, &nearest);
    EXPECT_TRUE(right(r.X2 - r.X1, r.Y2 - r.Y1, at.X - nearest.X, at.Y - nearest.Y))
        << name << ": left of the track, rail " << track;
    EXPECT_TRUE(right(fx, fy, nearest.X - at.X, nearest.Y - at.Y)) << name << ": turned away from the track";
    byAStop += r.Flags >= 64 && offRail(r, at) < 10;
  }
  EXPECT_EQ(pieces, 5);
  EXPECT_GE(byAStop, 1);
}

TEST_F(MapLoading, TheSampleCityLoadsWithEveryModelAndRoute) {
  ProgramFolder = platform::BackslashPath(DataFolder());
  Map = new TMap();
  Map->FileName = ProgramFolder + FromUtf8("\\Город\\город.tr");
  ASSERT_TRUE(Map->LoadFromFile());
  Map->FileName = FromUtf8("Город\\город.tr");
  MapFolder = FromUtf8("Город");
  const int32_t objects = [] {
    int32_t n = 0;
    for (int32_t i = 0; i < Map->RailCount; ++i) n += Map->Rails[i].Kind() == kindObject;
    return n;
  }();
  ASSERT_TRUE(LoadCurrentMap(View, false));
  EXPECT_EQ(ModelErrors, "");
  EXPECT_TRUE(Errors.empty());
  EXPECT_TRUE(Messages.empty());
  EXPECT_TRUE(Map->Connected);
  for (TModel* env : {EnvVest, EnvCrow, EnvLira, EnvStbe, EnvStaf, EnvSpdt}) EXPECT_NE(env, nullptr);
  // Every placed object kept its model.
  int32_t kept = 0;
  for (int32_t i = 0; i < Map->RailCount; ++i) kept += Map->Rails[i].Kind() == kindObject;
  EXPECT_EQ(kept, objects);
  EXPECT_GE(objects, 4);
  ASSERT_EQ(RouteTable.RowCount(), 4);
  int32_t total = 0, stops = 0;
  for (int d = 0; d < 3; ++d) {
    const TRoute& route = Map->Routes[d][0];
    EXPECT_GE(route.ChoiceCount, 0) << d;
    EXPECT_GE(route.TrumsPlanned, 3) << d;
    EXPECT_LE(route.TrumsPlanned, 6) << d;
    EXPECT_GT(route.StopCount, 0) << d;
    total += route.TrumsPlanned;
    stops = std::max(stops, route.StopCount);
  }
  EXPECT_EQ(TrumTotal, total);
  EXPECT_FALSE(NoTrams);
  EXPECT_EQ(RouteTable.Cell(0, 3), "3  !");
  EXPECT_GE(stops, 6);

  // What the city is there to show: stops of every class, switches, a terminus with its reversing
  // twin, two traffic lights, a raised section that ramps down at both ends, buildings, scenery.
  int32_t stopsOfClass[4] = {}, switches = 0, twins = 0, lights = 0, buildings = 0, scenery = 0;
  int32_t raisedRamps = 0;
  for (int32_t i = 0; i < Map->RailCount; ++i) {
    const TRail& r = Map->Rails[i];
    const uint8_t kind = r.Kind();
    if (kind == kindTrack) {
      ++stopsOfClass[r.Flags >> 6];
      const TRailInfo& info = *Map->RailInfo[i];
      switches += info.Next0 != info.Next1;
      twins += info.ThirdWay >= 0;
    }
    lights += kind == kindTrafficLight;
    buildings += kind == kindArea1 || kind == kindArea2;
    scenery += kind == kindSceneryLine || (kind >= 6 && kind <= 10) || kind == kindCappedLine;
    if (kind == kindRaisedSection) raisedRamps |= r.Flags & 3;
  }
  for (int c = 1; c <= 3; ++c) EXPECT_GT(stopsOfClass[c], 0) << c;
  const int32_t allStops = stopsOfClass[1] + stopsOfClass[2] + stopsOfClass[3];
  EXPECT_GE(allStops, 6);
  EXPECT_LE(allStops, 10);
  EXPECT_GE(switches, 2);
  EXPECT_GE(twins, 1);
  EXPECT_EQ(lights, 2);
  EXPECT_EQ(raisedRamps, 3);
  EXPECT_GE(buildings, 40);
  EXPECT_GE(scenery, 5);
  // Routes 1 and 2 share the loop; route 2 leaves it through the switch pair.
  std::vector<int32_t> on1, on2;
  Map->WalkRoute(0, 0, [&](int32_t rail) { on1.push_back(rail); });
  Map->WalkRoute(1, 0, [&](int32_t rail) { on2.push_back(rail); });
  std::sort(on1.begin(), on1.end());
  std::sort(on2.begin(), on2.end());
  std::vector<int32_t> shared, only2;
  std::set_intersection(on1.begin(), on1.end(), on2.begin(), on2.end(), std::back_inserter(shared));
  std::set_difference(on2.begin(), on2.end(), on1.begin(), on1.end(), std::back_inserter(only2));
  EXPECT_GT(shared.size(), on1.size() / 2);
  EXPECT_GE(only2.size(), 3u);
}

}  // namespace
