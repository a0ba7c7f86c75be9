// Reading map files: one small city written in every form, and a table of damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/files.h"
#include "platform/text1251.h"
#include "tests/support/map_writer.h"
#include "world/map.h"

using namespace testing_support;
using platform::FromUtf8;

namespace {

// Seven rails, three routes and a sparse type table; every field some form treats apart.
TMapDescription SmallCity() {
  TMapDescription m;
  m.HeaderValue = 77;
  // Rail arguments are the kind, the two ends, then Param, Flags and ObjectModel. Rail 6 has flags
  // 0x40 | 5, which every form must read back as 0x45. The object's Param 3 differs from its model
  // 5, so a form that confuses them shows it.
  m.Rails = {
      MakeRail(kindTrack, 100, 100, 200, 100, 3),
      MakeRail(kindTrack, 200, 100, 300, 150),
      MakeRail(kindSceneryLine, 1000, 1000, 1100, 1000, 2),
      MakeRail(kindObject, 2000, 2000, 2010, 2000, 3, 0, 5),
      MakeRail(kindTrafficLight, 300, 150, 302, 152, 20, 30),
      MakeRail(kindArea1, 500, 500, 520, 500),
      MakeRail(kindTrack, 300, 150, 400, 150, 0, 0x40 | 5),
  };
  // The type indices skip 3 and 4, and index 5 lies above the table's count of four names.
  m.Types = {{0, FromUtf8("КТМ-5")}, {1, "T3"}, {2, FromUtf8("ЛМ-99")}, {5, "Far"}};
  TRouteDescription a;
  // The allowed types 2, 9, 40 and 300 probe each form's capacity. A 32-bit set keeps 2 and 9, a
  // 256-bit set adds 40, and only an index list keeps 300.
  a.Digit = 0; a.Suffix = 0; a.Waypoints = {0, 1, 6}; a.Cars = 3; a.Express = 2; a.Interval = 8;
  a.Allowed = {2, 9, 40, 300};
  a.Reserved = 9;
  TRouteDescription g;  // suffix 13, "Г": only versions 2-4 store it
  g.Digit = 8; g.Suffix = 13; g.Waypoints = {1, 0}; g.Allowed = {1};
  TRouteDescription b;
  // Route b is read back at Routes[4][12]: the route table is indexed by digit, then suffix.
  b.Digit = 4; b.Suffix = 12; b.Waypoints = {6, 0}; b.Interval = 15; b.Allowed = {0};
  m.Routes = {a, g, b};
  return m;
}

class MapFileTest : public ::testing::Test {
 protected:
  // Writes the bytes as a file and loads it into a fresh map object.
  bool Load(const std::string& bytes, const std::string& name = "city.tr") {
    // Every Load writes the same file name again, so each load reads only the bytes just given.
    const std::string path = tmp.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    // The map takes its file name in backslash form.
    map->FileName = platform::BackslashPath(path);
    return map->LoadFromFile();
  }
  bool Load(const TMapDescription& d, TMapForm form) { return Load(WriteMap(d, form)); }

  // The state of a new TMap: the default name, no rails, no types, version 0 and no route points.
  // A load that fails partway must leave exactly this, not the previous map.
  void ExpectNewMap() {
    EXPECT_EQ(map->FileName, FromUtf8("Новая"));
    EXPECT_EQ(map->RailCount, 0);
    EXPECT_EQ(map->TypeCount, 0);
    EXPECT_EQ(map->Version, 0);
    for (const auto& digit : map->Routes)
      for (const auto& route : digit) ASSERT_EQ(route.PointCount, 0);
  }

  TTempFolder tmp;
  // Each test gets one map that is reused by all of its Loads, so the tests can check that every
  // load starts afresh.
  std::unique_ptr<TMap> map = std::make_unique<TMap>();
};

// Route digit 0, suffix 0, which is route a of SmallCity.
const TRoute& RouteA(const TMap& m) { return m.Routes[0][0]; }

}  // namespace

// ---------------------------------------------------------------- the forms

TEST_F(MapFileTest, EveryFormLoadsTheSameCity) {
  // Every form must agree on the fields it stores in common.
  for (TMapForm form : {TMapForm::TR, TMapForm::KD0, TMapForm::KD1, TMapForm::KD2, TMapForm::KD3, TMapForm::KD4}) {
    SCOPED_TRACE(FormVersion(form));
    ASSERT_TRUE(Load(SmallCity(), form));
    EXPECT_EQ(map->RailCount, 7);
    EXPECT_EQ(map->Rails[1].X2, 300);
    EXPECT_EQ(map->Rails[1].Y2, 150);
    EXPECT_EQ(map->Rails[0].Param, 3);
    EXPECT_EQ(map->Rails[4].Flags, 30);
    EXPECT_EQ(map->Rails[6].Flags, 0x45);
    const TRoute& a = RouteA(*map);
    ASSERT_EQ(a.PointCount, 3);
    EXPECT_EQ(a.Waypoints[2], 6);
    EXPECT_EQ(a.Cars, 3);
    EXPECT_EQ(a.Interval, 8);
    EXPECT_EQ(a.Reserved, 9);
    EXPECT_EQ(map->Routes[4][12].Interval, 15);
    // A freshly loaded map is not marked modified.
    EXPECT_FALSE(map->Modified);
    // The view position stays at the new-map value 14800 after a load.
    EXPECT_EQ(map->ViewX, 14800);
  }
}

TEST_F(MapFileTest, FormsDifferWhereTheyStoreDifferentFields) {
  struct Case {
    TMapForm form;
    int version;
    uint8_t sceneryParam;     // kind-5 sub-type
    int32_t objectModel;      // kind 15
    int allowedCount;         // of {2, 9, 40, 300}
    uint8_t express;
    bool suffix13;            // route "9Г" read
    int typeCount;
    const char* type2;
  };
  // Only KD3 and KD4 keep the scenery Param 2. In KD0 to KD3 the object's model comes out as 3,
  // its Param, and only KD4 keeps 5. TR reads six allowed types whatever was written. Suffix 13
  // survives from KD2 on. TR to KD1 give eight types, whose name 2 is not the one written.
  const Case cases[] = {
      {TMapForm::TR, 0, 0, 0, 6, 0, false, 8, "КТМ-5М3"},
      {TMapForm::KD0, 0, 0, 3, 2, 2, false, 8, "КТМ-5М3"},
      {TMapForm::KD1, 1, 0, 3, 2, 2, false, 8, "КТМ-5М3"},
      {TMapForm::KD2, 2, 0, 3, 3, 2, true, 4, "ЛМ-99"},
      {TMapForm::KD3, 3, 2, 3, 3, 2, true, 4, "ЛМ-99"},
      {TMapForm::KD4, 4, 2, 5, 4, 2, true, 4, "ЛМ-99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormVersion(c.form));
    ASSERT_TRUE(Load(SmallCity(), c.form));
    EXPECT_EQ(map->Version, c.version);
    // TR keeps no header value, so it reads as 0.
    EXPECT_EQ(map->HeaderValue, c.form == TMapForm::TR ? 0 : 77);
    EXPECT_EQ(map->Rails[2].Param, c.sceneryParam);
    EXPECT_EQ(map->Rails[3].ObjectModel, c.objectModel);
    EXPECT_EQ(RouteA(*map).AllowedCount, c.allowedCount);
    EXPECT_EQ(RouteA(*map).Express, c.express);
    EXPECT_EQ(map->Routes[8][13].PointCount, c.suffix13 ? 2 : 0);
    EXPECT_EQ(map->TypeCount, c.typeCount);
    EXPECT_EQ(map->TypeNames[2], FromUtf8(c.type2));
  }
}

TEST_F(MapFileTest, AllowedTypesFollowTheFormsCapacity) {
  ASSERT_TRUE(Load(SmallCity(), TMapForm::TR));
  // From TR, route a allows types 2 to 7 (six in all), not the four that were written.
  for (int t = 0; t < 10; ++t) EXPECT_EQ(RouteA(*map).Allowed[t], t >= 2 && t <= 7) << t;
  ASSERT_TRUE(Load(SmallCity(), TMapForm::KD1));  // a 32-bit set: 40 and 300 cannot be stored
  EXPECT_TRUE(RouteA(*map).Allowed[2] && RouteA(*map).Allowed[9]);
  EXPECT_FALSE(RouteA(*map).Allowed[40] || RouteA(*map).Allowed[300]);
  ASSERT_TRUE(Load(SmallCity(), TMapForm::KD3));  // a 256-bit set
  EXPECT_TRUE(RouteA(*map).Allowed[40]);
  EXPECT_FALSE(RouteA(*map).Allowed[300]);
  ASSERT_TRUE(Load(SmallCity(), TMapForm::KD4));  // an index list
  EXPECT_TRUE(RouteA(*map).Allowed[300]);
  // A type listed twice counts once.
  TMapDescription d = SmallCity();
  // Reading {7, 7, 7, 8} gives the set {7, 8}, so AllowedCount is 2.
  d.Routes[0].Allowed = {7, 7, 7, 8};
  ASSERT_TRUE(Load(d, TMapForm::KD4));
  EXPECT_EQ(RouteA(*map).AllowedCount, 2);
}

// TypeEnd is one past the highest named type. In KD3 name 5 exists, so it is 6.
TEST_F(MapFileTest, SparseTypeTablesReachTheirHighestName) {
  ASSERT_TRUE(Load(SmallCity(), TMapForm::KD3));
  EXPECT_EQ(map->TypeCount, 4);
  EXPECT_EQ(map->TypeNames[5], "Far");
  EXPECT_TRUE(map->TypeNames[3].empty());
  EXPECT_EQ(map->TypeEnd(), 6);
  // Version 4 stores a name only below its type count.
  ASSERT_TRUE(Load(SmallCity(), TMapForm::KD4));
  EXPECT_TRUE(map->TypeNames[5].empty());
  // KD4 keeps names 0, 1 and 2 below the count of four, and drops name 5, so TypeEnd is 3.
  EXPECT_EQ(map->TypeEnd(), 3);
}

// In TR and KD2 a coordinate of -3 is read back as -3, not as a large unsigned value, so the rail
// falls outside the world and is dropped.
TEST_F(MapFileTest, SixteenBitCoordinatesAreSigned) {
  TMapDescription d;
  d.Rails = {MakeRail(kindTrack, 100, 100, 200, 100), MakeRail(kindTrack, -3, 100, 200, 100)};
  for (TMapForm form : {TMapForm::TR, TMapForm::KD2}) {
    ASSERT_TRUE(Load(d, form));
    EXPECT_EQ(map->RailCount, 1) << "the rail at x = -3 lies outside the world";
  }
}

// The first rail spans ±2e9 and the third spans the whole 32-bit range. Both are dropped, and the
// ordinary rail becomes rail 0.
TEST_F(MapFileTest, RailsFarOutsideTheWorldAreDroppedWhateverTheirLength) {
  TMapDescription d;
  d.Rails = {MakeRail(kindTrack, -2000000000, 0, 2000000000, 0), MakeRail(kindTrack, 100, 100, 200, 100),
             MakeRail(kindSceneryLine, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX)};
  ASSERT_TRUE(Load(d, TMapForm::KD4));
  ASSERT_EQ(map->RailCount, 1);
  EXPECT_EQ(map->Rails[0].X1, 100);
}

// A second load must clear whatever the first load or the caller left: routes, express, version,
// header value, TrumsPlanned and the type table.
TEST_F(MapFileTest, EachLoadStartsFromANewMap) {
  ASSERT_TRUE(Load(SmallCity(), TMapForm::KD4));
  ASSERT_EQ(map->Routes[8][13].PointCount, 2);
  ASSERT_EQ(RouteA(*map).Express, 2);
  map->Routes[3][3].TrumsPlanned = 5;
  ASSERT_TRUE(Load(SmallCity(), TMapForm::TR));
  EXPECT_EQ(map->Routes[8][13].PointCount, 0);  // the older form has no suffix 13
  EXPECT_EQ(RouteA(*map).Express, 0);
  EXPECT_EQ(map->Version, 0);
  EXPECT_EQ(map->HeaderValue, 0);
  EXPECT_EQ(map->Routes[3][3].TrumsPlanned, 0);
  EXPECT_EQ(map->TypeNames[2], FromUtf8("КТМ-5М3"));
  EXPECT_EQ(map->TypeEnd(), 8);
}

// A file that cannot be opened keeps the loaded map as it was. By contrast, a file that opens but
// is damaged resets the map to a new one.
TEST_F(MapFileTest, AFileThatCannotBeOpenedChangesNothing) {
  ASSERT_TRUE(Load(SmallCity(), TMapForm::KD4));
  const std::string loaded = map->FileName;
  map->FileName = platform::BackslashPath(tmp.Path() + "/missing.tr");
  EXPECT_FALSE(map->LoadFromFile());
  EXPECT_EQ(map->RailCount, 7);
  EXPECT_EQ(RouteA(*map).PointCount, 3);
}

// ---------------------------------------------------------------- damaged files

TEST_F(MapFileTest, AFileCutShortInAnySectionIsRefusedWhole) {
  for (TMapForm form : {TMapForm::TR, TMapForm::KD0, TMapForm::KD1, TMapForm::KD2, TMapForm::KD3, TMapForm::KD4}) {
    // WriteMap fills in the byte offsets where each section starts.
    TMapSections at;
    const std::string bytes = WriteMap(SmallCity(), form, &at);
    // The cuts fall inside the header, just before and inside the rails, just inside the types,
    // twice inside the routes, and one byte short of the end.
    for (size_t cut : {size_t{1}, at.Rails - 1, at.Rails + 2, at.Rails + 9, at.Types + 1, at.Routes + 1,
                       at.Routes + 40, at.End - 1}) {
      SCOPED_TRACE(testing::Message() << "form " << FormVersion(form) << " cut at " << cut);
      // A full map is loaded first, so a failed load that kept old data would show.
      ASSERT_TRUE(Load(SmallCity(), TMapForm::KD4));  // something to lose
      EXPECT_FALSE(Load(bytes.substr(0, cut)));
      ExpectNewMap();
    }
    // The uncut bytes still load, so the cut alone made each earlier load fail.
    ASSERT_TRUE(Load(bytes)) << FormVersion(form);
  }
}

TEST_F(MapFileTest, DamagedFilesAreRefusedOrClipped) {
  using Mutate = std::function<void(TMapDescription&)>;
  using Check = std::function<void(const TMap&)>;
  struct Case {
    const char* name;
    TMapForm form;
    Mutate mutate;
    Check check;  // empty: the load must fail
  };
  // Cases without a check must be refused outright. The others are read with bad values dropped or
  // clipped into range.
  const Case cases[] = {
      {"version 5", TMapForm::KD4, [](TMapDescription& d) { d.VersionOverride = 5; }, {}},
      {"version -1", TMapForm::KD4, [](TMapDescription& d) { d.VersionOverride = -1; }, {}},
      {"magic XX", TMapForm::KD4, [](TMapDescription& d) { d.Magic = "XX"; }, {}},
      {"rail count -1", TMapForm::KD4, [](TMapDescription& d) { d.RailCountOverride = -1; }, {}},
      {"262,145 rails", TMapForm::KD4,
       [](TMapDescription& d) { d.Rails.resize(MaxRails + 1, MakeRail(kindTrack, 10, 10, 20, 10)); }, {}},
      {"40 waypoints", TMapForm::KD4,
       [](TMapDescription& d) { d.Routes[0].Waypoints.assign(40, 1); }, {}},
      {"point count above the waypoints", TMapForm::KD4,
       [](TMapDescription& d) { d.Routes[0].PointCountOverride = 200; }, {}},
      {"type count 5000", TMapForm::KD4, [](TMapDescription& d) { d.TypeCountOverride = 5000; }, {}},
      {"type count -2", TMapForm::KD4, [](TMapDescription& d) { d.TypeCountOverride = -2; }, {}},
      {"type index 3000", TMapForm::KD4, [](TMapDescription& d) { d.Types.push_back({3000, "x"}); }, {}},
      {"type index -1", TMapForm::KD4, [](TMapDescription& d) { d.Types.push_back({-1, "x"}); }, {}},
      {"allowed index 3000", TMapForm::KD4, [](TMapDescription& d) { d.Routes[1].Allowed = {3000}; }, {}},
      {"allowed index -7", TMapForm::KD4, [](TMapDescription& d) { d.Routes[1].Allowed = {-7}; }, {}},
      {"waypoints -5 and 70,000", TMapForm::KD4,
       [](TMapDescription& d) { d.Routes[0].Waypoints = {0, -5, 1, 70000, 6}; },
       [](const TMap& m) {
         // -5 and 70,000 are dropped from {0, -5, 1, 70000, 6}, leaving {0, 1, 6}.
         ASSERT_EQ(RouteA(m).PointCount, 3);
         EXPECT_EQ(RouteA(m).Waypoints[1], 1);
         EXPECT_EQ(RouteA(m).Waypoints[2], 6);
       }},
      {"16-bit waypoint beyond the rails", TMapForm::KD2,
       [](TMapDescription& d) { d.Routes[0].Waypoints = {60000, 1}; },
       [](const TMap& m) {
         // Against seven rails, waypoint 60,000 is dropped and only waypoint 1 remains.
         ASSERT_EQ(RouteA(m).PointCount, 1);
         EXPECT_EQ(RouteA(m).Waypoints[0], 1);
       }},
      {"object model 3000", TMapForm::KD4,
       [](TMapDescription& d) { d.Rails[3].ObjectModel = 3000; },
       [](const TMap& m) {
         EXPECT_EQ(m.RailCount, 6);  // the object is dropped, the rails after it move up
         // Waypoint 6 becomes 5 once rail 3 is gone.
         EXPECT_EQ(RouteA(m).Waypoints[2], 5);
       }},
      {"interval 0", TMapForm::KD4, [](TMapDescription& d) { d.Routes[0].Interval = 0; },
       [](const TMap& m) { EXPECT_EQ(RouteA(m).Interval, 1); }},
      {"cars 0", TMapForm::KD4, [](TMapDescription& d) { d.Routes[0].Cars = 0; },
       [](const TMap& m) { EXPECT_EQ(RouteA(m).Cars, 1); }},
      {"cars 15", TMapForm::KD4, [](TMapDescription& d) { d.Routes[0].Cars = 15; },
       [](const TMap& m) {
         // Fifteen cars are clipped to 14, and the express value is unaffected.
         EXPECT_EQ(RouteA(m).Cars, 14);
         EXPECT_EQ(RouteA(m).Express, 2);
       }},
      {"cars 200 in the older form", TMapForm::TR, [](TMapDescription& d) { d.Routes[0].Cars = 200; },
       [](const TMap& m) { EXPECT_EQ(RouteA(m).Cars, 14); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMapDescription d = SmallCity();
    c.mutate(d);
    // A full map is loaded first, so a refused load must reset it to a new map.
    ASSERT_TRUE(Load(SmallCity(), TMapForm::KD4));
    const bool ok = Load(d, c.form);
    // An empty check means the load must fail.
    if (c.check) {
      ASSERT_TRUE(ok);
      c.check(*map);
    } else {
      EXPECT_FALSE(ok);
      ExpectNewMap();
    }
  }
}

// ---------------------------------------------------------------- the map named on the command line

TEST_F(MapFileTest, TheCommandLineNamesTheMap) {
  std::ofstream(tmp.Path() + "/city.tr", std::ios::binary) << WriteMap(SmallCity(), TMapForm::KD4);
  std::ofstream(tmp.Path() + "/city.map", std::ios::binary) << WriteMap(SmallCity(), TMapForm::KD1);
  const std::string base = platform::BackslashPath(tmp.Path());

  // A name without an extension finds city.tr, the KD4 file, so the version is 4.
  TMap plain(base + "\\city");
  EXPECT_EQ(plain.FileName, base + "\\city.tr");
  EXPECT_EQ(plain.Version, 4);
  // MapFolder holds the last folder name of the loaded file's path.
  EXPECT_EQ(MapFolder, SplitPath(base + "\\city.tr", false));

  // A name with an extension is loaded as given, here the KD1 file.
  TMap other(base + "\\city.map");
  EXPECT_EQ(other.FileName, base + "\\city.map");
  EXPECT_EQ(other.Version, 1);

  // When no file matches, the map is a new one and MapFolder is emptied.
  TMap missing(base + "\\nowhere");
  EXPECT_EQ(missing.FileName, FromUtf8("Новая"));
  EXPECT_TRUE(MapFolder.empty());
}

// ---------------------------------------------------------------- random damage

// Whatever bytes a file holds, a load either fails cleanly or leaves a map whose every count and
// index lies inside its tables.
TEST_F(MapFileTest, RandomlyDamagedFilesLeaveAConsistentMap) {
  // A linear congruential generator with a fixed seed, so every run damages the same bytes.
  uint32_t seed = 20261212;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  int loaded = 0, refused = 0;
  for (TMapForm form : {TMapForm::TR, TMapForm::KD1, TMapForm::KD2, TMapForm::KD3, TMapForm::KD4}) {
    const std::string good = WriteMap(SmallCity(), form);
    for (int round = 0; round < 300; ++round) {
      std::string bytes = good;
      // One to four bytes are overwritten with the generator's top byte.
      const int damage = 1 + next() % 4;
      for (int k = 0; k < damage; ++k) bytes[next() % bytes.size()] = static_cast<char>(next() >> 24);
      // A quarter of the rounds also truncate the file to a random shorter length.
      if (next() % 4 == 0) bytes.resize(next() % bytes.size());
      SCOPED_TRACE(testing::Message() << "form " << FormVersion(form) << " round " << round);
      (Load(bytes) ? loaded : refused)++;
      // These limits must hold whether the load succeeded or not.
      ASSERT_GE(map->RailCount, 0);
      ASSERT_LE(map->RailCount, MaxRails);
      ASSERT_GE(map->TypeCount, 0);
      ASSERT_LE(map->TypeCount, MaxTypes);
      for (int32_t i = 0; i < map->RailCount; ++i) {
        ASSERT_FALSE(RailOutOfBounds(map->Rails[i]));
        if (map->Rails[i].Kind() == kindObject) {
          ASSERT_LT(map->Rails[i].ObjectModel, MaxTypes);
        }
      }
      for (const auto& digit : map->Routes) {
        for (const auto& route : digit) {
          ASSERT_GE(route.PointCount, 0);
          ASSERT_LE(route.PointCount, MaxWaypoints);
          for (int32_t p = 0; p < route.PointCount; ++p) {
            ASSERT_GE(route.Waypoints[p], 0);
            ASSERT_LT(route.Waypoints[p], map->RailCount);
          }
          ASSERT_GE(route.Cars, 1);
          ASSERT_LE(route.Cars, MaxCars);
          ASSERT_GE(route.Interval, 1);
          int allowed = 0;
          for (bool a : route.Allowed) allowed += a;
          // AllowedCount must equal the number of set flags.
          ASSERT_EQ(route.AllowedCount, allowed);
        }
      }
    }
  }
  // Over 1,500 rounds, both outcomes must occur often.
  EXPECT_GT(loaded, 100);  // the damage hits values as well as structure
  EXPECT_GT(refused, 100);
}
