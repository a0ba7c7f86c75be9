/*
 * Tests for the in-memory map and its helpers. The first test tables which rails RailOutOfBounds
 * rejects by kind, position, length and timing. The fixture tests show how RemoveBadRails and
 * TruncateRails renumber or drop route waypoints and reset the Connected flag, and how ClearMarks
 * clears one flag bit. Further tests cover the allowed-type helpers of a route, SplitPath and the
 * route name tables. The last test runs TrumsStartUp and TrumsShutDown, which set the program
 * folder, the screen shape and the global Map.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/files.h"
#include "platform/screen.h"
#include "platform/text1251.h"
#include "tests/support/map_writer.h"
#include "world/map.h"

using testing_support::MakeRail;

// Each kind has its own limits. A track needs 2 m, while a scenery line, raised track or raised
// section needs 4 m. Kind 7 is refused at x = 5, where a track is kept. A traffic light is refused
// if either timing is 9 or if it has no length. Rails spanning the whole 32-bit range are refused,
// so their length does not overflow into a small value.
TEST(RailOutOfBounds, DropsRailsOutsideTheWorldOrTooShort) {
  struct Case { const char* name; TRail rail; bool out; };
  const Case cases[] = {
      {"track 1 m long", MakeRail(kindTrack, 100, 100, 101, 100), true},
      {"track 2 m long", MakeRail(kindTrack, 100, 100, 102, 100), false},
      {"kind 10 of no length", MakeRail(10, 100, 100, 100, 100), false},
      {"kind 3 of no length", MakeRail(kindCappedLine, 100, 100, 100, 100), false},
      {"kind 7 at x = 5", MakeRail(7, 5, 100, 200, 100), true},
      {"track at x = 5", MakeRail(kindTrack, 5, 100, 200, 100), false},
      {"kind 6 at y = 29,990", MakeRail(6, 100, 29990, 200, 29990), true},
      {"kind 6 at y = 29,989", MakeRail(6, 100, 29989, 200, 29989), false},
      {"track at x = 30,000", MakeRail(kindTrack, 29990, 100, 30000, 100), true},
      {"track at x = 29,999", MakeRail(kindTrack, 29990, 100, 29999, 100), false},
      {"track at y = -1", MakeRail(kindTrack, 100, -1, 200, 100), true},
      {"scenery line 3 m long", MakeRail(kindSceneryLine, 100, 100, 103, 100), true},
      {"scenery line 4 m long", MakeRail(kindSceneryLine, 100, 100, 104, 100), false},
      {"raised track 3 m long", MakeRail(kindRaisedTrack, 100, 100, 103, 100), true},
      {"raised section 3 m long", MakeRail(kindRaisedSection, 100, 100, 103, 100), true},
      {"light with red 9 s", MakeRail(kindTrafficLight, 100, 100, 101, 101, 9, 20), true},
      {"light with green 9 s", MakeRail(kindTrafficLight, 100, 100, 101, 101, 20, 9), true},
      {"light of no length", MakeRail(kindTrafficLight, 100, 100, 100, 100, 20, 20), true},
      {"light 1 m long", MakeRail(kindTrafficLight, 100, 100, 101, 100, 10, 10), false},
      {"object with model -1", MakeRail(kindObject, 100, 100, 110, 100, 0, 0, -1), true},
      {"object with model 0", MakeRail(kindObject, 100, 100, 110, 100, 0, 0, 0), false},
      {"track of a huge length", MakeRail(kindTrack, 0, 0, 29999, 29999), false},
      {"track across the whole 32-bit range", MakeRail(kindTrack, -2000000000, 0, 2000000000, 0), true},
      {"kind 7 across the whole 32-bit range", MakeRail(7, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN), true},
  };
  for (const auto& c : cases) EXPECT_EQ(RailOutOfBounds(c.rail), c.out) << c.name;
}

class MapTest : public ::testing::Test {
 protected:
  std::unique_ptr<TMap> map = std::make_unique<TMap>();

  // TruncateRails sets the count first. Each rail is then a 100 m track at y = 100 + i, so a
  // rail's Y1 tells which old index it came from.
  void FillRails(int n) {
    map->TruncateRails(n);
    for (int i = 0; i < n; ++i) map->Rails[i] = MakeRail(kindTrack, 100, 100 + i, 200, 100 + i);
  }
};

TEST_F(MapTest, ANewMapIsEmpty) {
  EXPECT_EQ(map->FileName, platform::FromUtf8("Новая"));
  EXPECT_EQ(map->RailCount, 0);
  EXPECT_EQ(map->ViewX, 14800);
  EXPECT_EQ(map->Routes[5][5].Cars, 1);
  EXPECT_EQ(map->Routes[5][5].Interval, 10);
  EXPECT_EQ(map->Routes[5][5].AllowedCount, 0);
  EXPECT_EQ(map->TypeEnd(), 0);
}

// Rail 10 is removed. Its waypoint 10 goes, and waypoints after it move down one: 50 becomes 49
// and 99 becomes 98.
TEST_F(MapTest, RemovingARailRenumbersTheWaypointsAfterIt) {
  FillRails(100);
  TRoute& r = map->Routes[2][3];
  r.PointCount = 4;
  r.Waypoints = {};
  r.Waypoints[0] = 5; r.Waypoints[1] = 10; r.Waypoints[2] = 50; r.Waypoints[3] = 99;
  map->Rails[10].X1 = -20;  // outside the world
  map->Connected = true;
  map->RemoveBadRails();
  EXPECT_EQ(map->RailCount, 99);
  ASSERT_EQ(r.PointCount, 3);
  EXPECT_EQ(r.Waypoints[0], 5);
  EXPECT_EQ(r.Waypoints[1], 49);
  EXPECT_EQ(r.Waypoints[2], 98);
  EXPECT_EQ(map->Rails[10].Y1, 111);  // the old rail 11
  EXPECT_TRUE(map->Modified);
  EXPECT_FALSE(map->Connected);
}

// Connected is cleared even when no rail is removed, but Modified stays false.
TEST_F(MapTest, RemovingNothingStillInvalidatesTheNetwork) {
  FillRails(10);
  map->Connected = true;
  map->RemoveBadRails();
  EXPECT_EQ(map->RailCount, 10);
  EXPECT_FALSE(map->Modified);
  EXPECT_FALSE(map->Connected);
}

// Rails 17 to 19 go here. Waypoint 18 is dropped, 2 and 16 stay, and Connected is cleared because
// rails 18 and 19 are track.
TEST_F(MapTest, TruncatingDropsWaypointsBeyondTheEnd) {
  FillRails(20);
  map->Rails[17].KindFlags = 7;  // scenery: no effect on the network
  TRoute& r = map->Routes[0][1];
  r.PointCount = 3;
  r.Waypoints[0] = 18; r.Waypoints[1] = 2; r.Waypoints[2] = 16;
  map->Connected = true;
  map->TruncateRails(17);
  EXPECT_FALSE(map->Connected) << "rail 17..19 include track";
  ASSERT_EQ(r.PointCount, 2);
  EXPECT_EQ(r.Waypoints[0], 2);
  EXPECT_EQ(r.Waypoints[1], 16);

  map->Connected = true;
  map->Rails[16].KindFlags = 7;
  // Only rail 16 goes, and it is now scenery, so Connected stays set.
  map->TruncateRails(16);
  EXPECT_TRUE(map->Connected) << "only scenery went";
  // Rails that come back into use are empty, not the old ones.
  map->TruncateRails(18);
  EXPECT_EQ(map->Rails[17].KindFlags, 0);
}

// Only railMark is removed from the kind and flag bits.
TEST_F(MapTest, ClearMarksLeavesTheOtherFlags) {
  FillRails(3);
  map->Rails[1].KindFlags = kindTrack | railMark | railAdvance | railCapEnd;
  map->ClearMarks();
  EXPECT_EQ(map->Rails[1].KindFlags, kindTrack | railAdvance | railCapEnd);
}

// RouteSetModels takes an inclusive range and replaces the earlier set: 2 to 7 gives six types,
// and the empty range 0 to -1 leaves none. RouteDisallowModel ignores a type that is already gone
// or out of range. The range 2040 to 3000 keeps only eight types, so it is clipped at the table's
// end.
TEST(Routes, AllowedTypesByRange) {
  auto route = std::make_unique<TRoute>();
  RouteSetModels(*route, 2, 7);
  EXPECT_EQ(route->AllowedCount, 6);
  EXPECT_FALSE(route->Allowed[1]);
  EXPECT_TRUE(route->Allowed[7]);
  RouteDisallowModel(*route, 3);
  RouteDisallowModel(*route, 3);  // already gone: the count stays
  RouteDisallowModel(*route, 9000);
  EXPECT_EQ(route->AllowedCount, 5);
  RouteSetModels(*route, 0, -1);
  EXPECT_EQ(route->AllowedCount, 0);
  RouteSetModels(*route, 2040, 3000);
  EXPECT_EQ(route->AllowedCount, 8);
}

// With folderOnly true the result is everything before the last backslash. With it false the
// result is the last folder name only. It is empty when no folder precedes the file.
TEST(SplitPath, FolderAndItsLastComponent) {
  struct Case { const char* path; bool folderOnly; const char* result; };
  const Case cases[] = {
      {"C:\\Games\\Tram\\Maps1\\city.tr", false, "Maps1"},
      {"C:\\Games\\Tram\\Maps1\\city.tr", true, "C:\\Games\\Tram\\Maps1"},
      {"city.tr", true, ""},
      {"city.tr", false, ""},
      {"Maps1\\city.tr", false, "Maps1"},
      {"\\city.tr", false, ""},
      {"C:\\Games\\Tram\\Kandor", true, "C:\\Games\\Tram"},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitPath(c.path, c.folderOnly), c.result) << c.path;
}

// Suffix 0 is a blank, and the last three suffixes are Cyrillic letters, so suffix 13 is "Г".
TEST(RouteNames, DigitsAndSuffixes) {
  EXPECT_EQ(RouteDigits.size(), 9u);
  ASSERT_EQ(RouteSuffixes.size(), 14u);
  EXPECT_EQ(platform::ToUtf8(RouteSuffixes.substr(11)), "АБГ");
  EXPECT_EQ(RouteSuffixes[0], ' ');
}

// The environment variable gives the program folder, and the measured 16:9 aspect makes WideScreen
// true.
TEST(TrumsStartUp, NotesTheProgramFolderAndLoadsTheCommandLineMap) {
  testing_support::TTempFolder tmp;
  testing_support::TMapDescription d;
  d.Rails = {MakeRail(kindTrack, 100, 100, 200, 100)};
  testing_support::WriteMapFile(tmp.Path() + "/city.tr", d, testing_support::TMapForm::KD4);
  ::setenv("KANDOR_PROGRAM_FOLDER", tmp.Path().c_str(), 1);
  platform::SetScreenAspectMeasurer([] { return 16.0 / 9.0; });

  TrumsStartUp(platform::BackslashPath(tmp.Path() + "/city"));
  ::unsetenv("KANDOR_PROGRAM_FOLDER");
  platform::SetScreenAspectMeasurer(nullptr);
  ASSERT_NE(Map, nullptr);
  EXPECT_EQ(Map->RailCount, 1);
  // The folder is compared in canonical backslash form, because the temporary path may differ from
  // its canonical spelling.
  EXPECT_EQ(ProgramFolder, platform::BackslashPath(std::filesystem::canonical(tmp.Path()).string()));
  EXPECT_TRUE(WideScreen);
  EXPECT_TRUE(PreloadModels);
  TrumsShutDown();
  EXPECT_EQ(Map, nullptr);
  // PreloadModels is set by start-up and is cleared here before the next start-up.
  PreloadModels = false;

  // With no measurer installed, start-up takes the screen as 4:3.
  TrumsStartUp({});  // no map named: a new one, and a 4:3 screen
  EXPECT_EQ(Map->FileName, platform::FromUtf8("Новая"));
  EXPECT_FALSE(WideScreen);
  TrumsShutDown();
  PreloadModels = false;
}
