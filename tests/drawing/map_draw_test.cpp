/*
 * Checks how a map draws its rails: SetViewSize sizing the view bitmap and scale, DrawAll's top
 * view with its labels, DrawView's whole-map picture with the top view's frame, and MarkRailAt
 * marking and unmarking by distance. Each map is built from rails set directly, and each test
 * reads the result back by probing pixels by colour; colours are written with red in the low byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/text1251.h"
#include "tests/drawing/drawing_support.h"
#include "tests/network_fixtures.h"
#include "tests/support/map_writer.h"
#include "world/map.h"

using namespace drawing_support;
using testing_support::MakeRail;

namespace {

// kGround is what DrawAll leaves where nothing is drawn; pixels DrawView does not paint stay
// kBlack.
constexpr uint32_t kGround = 0x001A33, kWhite = 0xFFFFFF, kBlack = 0;

// A 100 x 100 top view whose corner is the map point (1000, 1000); the rails lie below the labels.
std::unique_ptr<TMap> TopView(const std::vector<TRail>& rails) {
  auto map = MapOfRails(rails);
  map->SetViewSize(100, 100);
  map->ViewX = 1000;
  map->ViewY = 1000;
  return map;
}

// A rail across the view at pixel row 50, from pixel x 10 to 90.
TRail Across(uint8_t kindFlags, uint8_t param = 0, uint8_t flags = 0, uint8_t load = 0, int32_t object = 0) {
  // Map x 1010 to 1090 at y 1050 land on pixels 10 to 90 of row 50, so the top view draws one
  // pixel a metre from (ViewX, ViewY).
  TRail r = MakeRail(kindFlags & 0x0F, 1010, 1050, 1090, 1050, param, flags, object);
  // MakeRail gets only the low four bits as the kind; the full byte, mark and advance bits
  // included, is written back here.
  r.KindFlags = kindFlags;
  r.Load = load;
  return r;
}

}  // namespace

// The expected scale is the smaller side over 30000: 200 gives 1/150, 600 x 400 gives 400/30000,
// and 0 x -7 is raised to 1 x 1 for 1/30000.
TEST(ViewSize, SetsTheScaleAndAClearedBitmapOfAtLeastOnePixel) {
  struct Case {
    int w, h;
    int bw, bh;
    double scale;
  } cases[] = {
      {200, 200, 200, 200, 1.0 / 150}, {600, 400, 600, 400, 400.0 / 30000}, {0, -7, 1, 1, 1.0 / 30000},
  };
  for (const auto& c : cases) {
    TMap map;
    // The white pixel set beforehand must be gone afterwards, so the resize clears the bitmap as
    // well as sizing it.
    map.ViewBitmap.SetPixel(0, 0, kWhite);
    map.SetViewSize(c.w, c.h);
    EXPECT_EQ(map.ViewWidth, c.bw);
    EXPECT_EQ(map.ViewHeight, c.bh);
    EXPECT_EQ(map.ViewBitmap.Width(), c.bw);
    EXPECT_EQ(map.ViewBitmap.Height(), c.bh);
    EXPECT_DOUBLE_EQ(map.Scale, c.scale);
    EXPECT_EQ(PixelsNot(map.ViewBitmap, kBlack).size(), 0u);
  }
  // A fresh map's picture bitmap is 600 x 600 before any resize.
  TMap map;
  EXPECT_EQ(map.PictureBitmap.Width(), 600);
  EXPECT_EQ(map.PictureBitmap.Height(), 600);
}

// Each rail kind and flag: its colour, the rows it covers at x = 20 and a few probes of its marks.
TEST(DrawAll, EveryRailKindIsDrawnAsItsTableSays) {
  // M marks a rail and F sets its advance flag; both sit above the four kind bits Across passes to
  // MakeRail.
  constexpr uint8_t M = railMark, F = railAdvance;
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  // For kinds 0 to 3 the colour comes from the rail: in 0x1E140A, red 10 is param, green 20 is
  // flags and blue 30 is Load.
  struct Case {
    const char* name;
    TRail rail;
    uint32_t colour;        // at (20, 50)... unless the rows below say otherwise
    std::vector<int> rows;  // rows of column 20 in `colour`
    std::vector<Probe> probes;
  } cases[] = {
      {"kind 0", Across(0, 10, 20, 30), 0x1E140A, {50}, {}},
      {"kind 1", Across(1, 10, 20, 30), 0x1E140A, {49, 50}, {}},
      {"kind 2", Across(2, 10, 20, 30), 0x1E140A, Range(49, 51), {}},
      {"kind 2 flagged", Across(2 | F, 10, 20, 30), 0x1E140A, Range(48, 51), {}},
      {"kind 2 marked", Across(2 | M, 10, 20, 30), 0x1E140A, Range(47, 53), {}},
      {"kind 3: a black line on top", Across(3, 10, 20, 30), 0x1E140A, {49, 51}, {{20, 50, kBlack}}},
      {"kind 3 marked", Across(3 | M, 10, 20, 30), 0x1E140A, {47, 48, 51, 52, 53}, {{20, 49, kBlack}, {20, 50, kBlack}}},
      {"kind 3 with caps", Across(3 | railCapStart | railCapEnd, 10, 20, 30), 0x1E140A, {49, 51}, {{20, 50, kBlack}}},
      {"track", Across(kindTrack, 200), 0xC8C855, {50}, {{44, 53, 0xC8C855}, {47, 51, 0xC8C855}, {45, 47, 0xC8C855}, {44, 47, kGround}, {45, 51, kGround}}},
      {"track flagged", Across(kindTrack | F, 200), 0xC8C8FF, {50}, {}},
      {"track marked", Across(kindTrack | M, 0), 0x000055, Range(48, 51), {}},
      {"stop class 1: no mark", Across(kindTrack, 0, 0x40), 0x000055, {50}, {{75, 50, 0x000055}, {80, 48, kGround}}},
      {"stop class 2: one ring", Across(kindTrack, 0, 0x80), 0x000055, {50},
       {{75, 50, 0x008888}, {84, 50, 0x008888}, {80, 45, 0x008888}, {80, 48, kBlack}, {74, 48, kGround}}},
      {"stop class 3: two rings", Across(kindTrack, 0, 0xC0), 0x000055, {50},
       {{71, 48, 0x008888}, {77, 48, 0x008888}, {80, 41, 0x008888}, {80, 46, kBlack}, {74, 48, kBlack}, {80, 48, kBlack}}},
      {"scenery 0, dotted", Across(kindSceneryLine, 0), 0x00FF77, {}, {{10, 50, 0x00FF77}, {13, 50, kGround}, {16, 50, 0x00FF77}}},
      {"scenery 1", Across(kindSceneryLine, 1), 0x00FF00, {}, {{10, 50, 0x00FF00}}},
      {"scenery 2", Across(kindSceneryLine, 2), 0x007700, {}, {{10, 50, 0x007700}}},
      {"scenery of no known sub-type", Across(kindSceneryLine, 7), 0x00FF77, {}, {{10, 50, 0x00FF77}}},
      {"scenery marked", Across(kindSceneryLine | M, 1), 0x00FF00, Range(49, 51), {{10, 50, kBlack}, {13, 50, 0x00FF00}}},
      {"kind 6, dashed", Across(6), 0x888888, {50}, {{27, 50, 0x888888}, {28, 50, kGround}, {34, 50, 0x888888}}},
      {"kind 7", Across(7), kWhite, {50}, {}},
      {"kind 8", Across(8), 0x008800, {50}, {}},
      {"kind 8 marked", Across(8 | M), 0x008800, {49, 51}, {{20, 50, kBlack}, {30, 50, 0x008800}}},
      {"kind 9 marked keeps its colour", Across(9 | M), 0x008800, Range(49, 51), {{30, 50, 0x008800}}},
      {"kind 10", Across(10), 0x00FFFF, {50}, {}},
      {"raised track", Across(kindRaisedTrack, 100), 0x646455, {50}, {{20, 48, 0x404040}, {20, 52, 0x404040}, {20, 49, kGround}}},
      {"raised track marked", Across(kindRaisedTrack | M, 100), 0x646455, Range(48, 51), {{20, 46, 0x404040}, {20, 53, 0x404040}}},
      {"raised section", Across(kindRaisedSection), 0x333333, {48, 52}, {{20, 50, kGround}}},
      {"traffic light", Across(kindTrafficLight, 10, 20, 5), 0x0000FF, {50},
       {{8, 50, 0x0000FF}, {12, 50, 0x0000FF}, {10, 48, 0x0000FF}, {10, 55, kGround}, {30, 50, kGround}}},
      {"traffic light marked: phase bars", Across(kindTrafficLight | M, 10, 20, 5), 0x0000FF, {49, 51},
       {{20, 50, kBlack}, {2, 55, 0x0000FF}, {20, 55, 0x00FF00}, {29, 55, 0x00FF00}, {30, 55, kGround},
        {5, 58, 0xFFDDDD}, {5, 60, kGround}}},
      {"linked rail", Across(kindLinkedRail), 0x0088FF, {50}, {{8, 50, 0x0088FF}}},
      {"object: circle right of its middle", Across(kindObject), 0xFF8888, {50},
       {{48, 55, 0xFF8888}, {50, 57, 0xFF8888}, {50, 55, kGround}, {50, 45, kGround}}},
  };
  for (const auto& c : cases) {
    auto map = TopView({c.rail});
    // The map gets exactly one light phase, equal to the rail's Load.
    map->LightPhase.assign(1, c.rail.Load);
    map->DrawAll();
    const auto& b = map->ViewBitmap;
    // An empty rows list skips the column check, as for scenery lines whose pattern is probed
    // instead.
    if (!c.rows.empty()) {
      EXPECT_EQ(RowsAt(b, 20, c.colour), c.rows) << c.name;
    }
    for (const auto& p : c.probes)
      EXPECT_EQ(b.Pixel(p.x, p.y), p.colour) << c.name << " at " << p.x << "," << p.y;
    // Nothing of the rail strays into the labels' rows.
    EXPECT_EQ(PixelsNot(b, kGround, 0, 0, 100, 40), PixelsOf(b, kWhite, 0, 0, 100, 40)) << c.name;
  }
}

TEST(DrawAll, MarkedObjectsNameTheirModelAndSurviveAnIndexOutOfRange) {
  // Object 3 has a type name, 5000 lies beyond the names and -1 is negative; only the negative
  // index writes no label.
  for (int32_t object : {3, 5000, -1}) {
    auto map = TopView({Across(kindObject | railMark, 0, 0, 0, object)});
    map->TypeNames[3] = platform::FromUtf8("Дом");
    map->DrawAll();
    const auto text = PixelsOf(map->ViewBitmap, kWhite, 40, 45, 100, 70);
    if (object < 0) {
      EXPECT_TRUE(text.empty());
      continue;
    }
    platform::TBitmap expected(100, 100);
    expected.SetFontColour(kWhite);
    // The label, the index and a space followed by the type name where one is set, stands at the
    // rail's middle, pixel (50, 50); only the window around it is compared.
    expected.TextOut(50, 50, object == 3 ? "3 " + map->TypeNames[3] : "5000 ");
    EXPECT_EQ(text, PixelsOf(expected, kWhite, 40, 45, 100, 70)) << object;
  }
}

TEST(DrawAll, RailsOfNoLengthAreADotWithoutChevronStopOrSideLines) {
  for (uint8_t kind : {kindTrack, kindRaisedTrack, kindRaisedSection}) {
    // One point at map (1050, 1060), pixel (50, 60), carrying the flags of a class 3 stop.
    TRail r = MakeRail(kind, 1050, 1060, 1050, 1060, 0, 0xC0);  // a class 3 stop
    auto map = TopView({r});
    map->DrawAll();
    // Starting at row 45 leaves out the labels, so only the rail's own pixels are collected.
    const auto drawn = PixelsNot(map->ViewBitmap, kGround, 0, 45, 100, 100);
    // A raised section draws only side lines, which a rail of no length lacks, so nothing is
    // expected.
    if (kind == kindRaisedSection) {
      EXPECT_TRUE(drawn.empty());
    } else {
      EXPECT_EQ(drawn, Pixels({{50, 60}})) << int(kind);
      EXPECT_EQ(map->ViewBitmap.Pixel(50, 60), 0x000055u);
    }
  }
}

TEST(DrawAll, SideLinesStandBesideSteepAndFlatRails) {
  // Steep: the offset is 2 px across x and (dx * 2) / (y1 - y2) along y.
  auto map = TopView({MakeRail(kindRaisedSection, 1040, 1050, 1050, 1090)});
  map->DrawAll();
  // From (40, 50) to (50, 90): ox = 2, oy = (10 * 2) / -40 = 0.
  EXPECT_EQ(map->ViewBitmap.Pixel(42, 50), 0x333333u);
  EXPECT_EQ(map->ViewBitmap.Pixel(38, 50), 0x333333u);
  EXPECT_EQ(map->ViewBitmap.Pixel(40, 50), kGround);
}

TEST(DrawAll, RailsWhollyOffOneSideOfTheViewAreSkipped) {
  // A wide line just left of the view would reach into column 0; it is skipped by its ends.
  const TRail left = MakeRail(2, 999, 1010, 999, 1090, 1, 1, 1);
  // From pixel -10 to 10 in row 30: one end lies inside, so it is drawn clipped, in 0x000202 from
  // param 2 and flags 2.
  const TRail crossing = MakeRail(2, 990, 1030, 1010, 1030, 2, 2, 2);
  // Row 101 is just below the view; marked track spans rows y - 2 to y + 1 (48 to 51 in the
  // table), so drawn it would reach row 99.
  const TRail below = MakeRail(kindTrack | railMark, 1010, 1101, 1090, 1101);
  auto map = TopView({left, crossing, below});
  // The full kind byte with its mark is stored directly, as Across does after MakeRail.
  map->Rails[2].KindFlags = kindTrack | railMark;
  map->DrawAll();
  const auto& b = map->ViewBitmap;
  EXPECT_EQ(b.Pixel(0, 50), kGround);
  EXPECT_EQ(b.Pixel(0, 30), 0x000202u);
  EXPECT_EQ(b.Pixel(9, 30), 0x000202u);
  EXPECT_EQ(b.Pixel(50, 99), kGround);
  // Moving the view one metre brings the first rail in.
  map->ViewX = 998;
  map->DrawAll();
  // At ViewX 998 map x 999 is pixel 1; 0x000101 is param 1 and flags 1 with Load 0.
  EXPECT_EQ(map->ViewBitmap.Pixel(1, 50), 0x000101u);
}

TEST(DrawAll, LabelsCountTheRailsAndSumTheMarkedOnes) {
  // Rails 0 and 1 are marked, 30 m and 40 m long, so the expected labels give 3 rails, 2 marked
  // and 70.00 m.
  const std::vector<TRail> rails = {MakeRail(kindTrack | railMark, 1010, 1060, 1040, 1060),
                                    MakeRail(kindTrack | railMark, 1010, 1080, 1010, 1120),
                                    MakeRail(kindTrack, 1010, 1090, 1090, 1090)};
  auto map = TopView(rails);
  map->DrawAll();
  platform::TBitmap expected(100, 100);
  expected.SetFontColour(kWhite);
  expected.TextOut(5, 5, platform::FromUtf8("Лин: 3"));
  expected.TextOut(5, 15, platform::FromUtf8("Выд: 2"));
  expected.TextOut(5, 25, platform::FromUtf8("Длн: 70.00"));
  EXPECT_EQ(PixelsOf(map->ViewBitmap, kWhite, 0, 0, 100, 40), PixelsOf(expected, kWhite, 0, 0, 100, 40));
  // The expected rows 15 to 39 must hold text, so the comparison above cannot pass on two blank
  // areas.
  EXPECT_FALSE(PixelsOf(expected, kWhite, 0, 15, 100, 40).empty());
  // With nothing marked only the count is written.
  map->ClearMarks();
  map->DrawAll();
  // From row 18 down, where the second and third labels stand, nothing is written.
  EXPECT_TRUE(PixelsOf(map->ViewBitmap, kWhite, 0, 18, 100, 40).empty());
}

// The radius label reads the connection records of the rails that end at the view's corner and
// changes nothing in them.
TEST(DrawAll, TheRadiusLabelReadsTheRecordsOfRailsEndingAtTheCorner) {
  // The radius is Fillet over the curve: 10 / 0.25 gives 40.0 and 10 / 0.5 gives 20.0, while a
  // curve of 0 shows a dash; a dead end or too many successors writes no label.
  struct Case {
    const char* name;
    int32_t next0, next1;
    double fillet, curve0, curve1;
    const char* text;  // empty: no label
  } cases[] = {
      {"straight on", 1, 1, 10, 0, 0, "Рад: -; "},
      {"a curve", 1, 1, 10, 0.25, 0.25, "Рад: 40.0; "},
      {"a switch", 1, 2, 10, 0.5, 0, "Рад: 20.0 - -; "},
      {"a dead end", nextNone, nextNone, 10, 0, 0, ""},
      {"too many successors", nextTooMany, nextTooMany, 10, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // Rail 0 ends at the corner (1000, 1000); rail 1 is a scenery line ending there too, with no record.
    auto map = TopView({MakeRail(kindTrack, 900, 1000, 1000, 1000), MakeRail(kindSceneryLine, 1000, 900, 1000, 1000),
                        MakeRail(kindTrack, 1000, 1000, 1100, 1000)});
    std::swap(map->Rails[0], map->Rails[1]);  // the rail with a record is the last one ending there
    // A single record, attached to rail 1 only.
    map->RailInfoPool.assign(1, TRailInfo{});
    TRailInfo& info = map->RailInfoPool[0];
    map->RailInfo[1] = &info;
    info.Next0 = c.next0;
    info.Next1 = c.next1;
    info.Fillet = c.fillet;
    info.Curve0 = c.curve0;
    info.Curve1 = c.curve1;
    map->DrawAll();
    EXPECT_EQ(info.Next0, c.next0) << c.name;
    EXPECT_EQ(info.Next1, c.next1) << c.name;
    EXPECT_EQ(info.Fillet, c.fillet) << c.name;
    EXPECT_EQ(info.Curve0, c.curve0) << c.name;
    platform::TBitmap expected(100, 100);
    expected.SetFontColour(kWhite);
    expected.TextOut(5, 35, platform::FromUtf8(c.text));
    // Only rows 35 to 49, where the radius label stands, are compared.
    EXPECT_EQ(PixelsOf(map->ViewBitmap, kWhite, 0, 35, 100, 50), PixelsOf(expected, kWhite, 0, 35, 100, 50)) << c.name;
  }
}

TEST(DrawView, ScalesTheWholeMapAndDrawsMarkedTrackOnTop) {
  // At a 300-pixel view the scale is 0.01, so map x 1000 to 5000 lands on pixels 10 to 50 and map
  // y 5000 on row 50; ViewX and ViewY do not shift the rails.
  const std::vector<TRail> rails = {
      MakeRail(kindTrack | railMark, 1000, 5000, 5000, 5000),  // marked, drawn last
      MakeRail(kindTrack, 1000, 5000, 5000, 5000),             // the same place, unmarked
      MakeRail(0, 1000, 7000, 5000, 7000, 200, 100, 50),
      MakeRail(kindSceneryLine, 1000, 8000, 5000, 8000),
      MakeRail(9, 1000, 9000, 5000, 9000),
      MakeRail(kindRaisedSection, 1000, 10000, 5000, 10000),
      MakeRail(kindTrafficLight, 1000, 11000, 5000, 11000),
      MakeRail(kindObject, 1000, 12000, 5000, 12000),
      MakeRail(kindRaisedTrack, 1000, 13000, 5000, 13000),
  };
  auto map = MapOfRails(rails);
  // Here the kind 0 colour is halved: param 200, flags 100 and Load 50 give 0x193264, red 100,
  // green 50, blue 25.
  map->Rails[2].Load = 50;
  map->SetViewSize(300, 300);
  map->ViewX = -1000;
  map->ViewY = -3000;
  map->DrawView();
  const auto& b = map->ViewBitmap;
  struct Probe {
    int y;
    uint32_t colour;
  } probes[] = {{50, 0x0000FF}, {70, 0x193264}, {80, 0x00AA00}, {90, 0x00FF00},
                {100, 0x888888}, {110, kBlack}, {120, kBlack}, {130, kWhite}};
  // Probing x 10 and 49 samples both ends of each row's rail; row 50 must show the marked track's
  // red over the unmarked one.
  for (const auto& p : probes) {
    EXPECT_EQ(b.Pixel(10, p.y), p.colour) << p.y;
    EXPECT_EQ(b.Pixel(49, p.y), p.colour) << p.y;
    EXPECT_EQ(b.Pixel(50, p.y), kBlack) << p.y;  // the last point is left out
  }
  // The kind 9 rail in row 90 is drawn in the frame's green; the frame, at (-10, -30), falls off
  // the bitmap, so no such pixel appears above row 85.
  EXPECT_TRUE(PixelsOf(b, 0x00FF00, 0, 0, 300, 85).empty());  // the frame lies outside
}

TEST(DrawView, FramesTheTopViewsWindow) {
  auto map = MapOfRails({});
  map->SetViewSize(300, 300);
  map->ViewX = 10000;
  map->ViewY = 20000;
  map->DrawView();
  // (100, 200) to (round(10300 * 0.01), round(20300 * 0.01)) = (103, 203), outline only.
  const auto frame = PixelsOf(map->ViewBitmap, 0x00FF00);
  // Outline only: the middle pixel (101, 201) is not in the set.
  EXPECT_EQ(frame, Pixels({{100, 200}, {101, 200}, {102, 200}, {100, 201}, {102, 201}, {100, 202}, {101, 202}, {102, 202}}));
}

TEST(DrawView, ARouteMarkedLiesRedOverTheWhiteNetwork) {
  using namespace network_fixtures;
  const TMiniCity city = MakeMiniCity();
  auto map = LoadRails(city.Rails);
  ASSERT_TRUE(map);
  // The rails are connected, routed between two waypoints of loop A and marked, in that order,
  // before drawing; -1 is the result the test requires of BuildConnections.
  ASSERT_EQ(map->BuildConnections(), -1);
  TRoute& route = map->Routes[0][0];
  route.PointCount = 2;
  route.Waypoints[0] = city.A[0];
  route.Waypoints[1] = city.A[6];
  map->FindRoutePath(0, 0);
  map->MarkRoute(0, 0);
  map->SetViewSize(3000, 3000);  // 0.1 px a metre
  map->ViewX = -1000;
  map->ViewY = -3000;
  map->DrawView();
  const auto& b = map->ViewBitmap;
  // Loop A's far side (x 1600) is on the route; loop C's far side (x 2100) is not.
  EXPECT_EQ(b.Pixel(160, 120), 0x0000FFu);
  EXPECT_EQ(b.Pixel(210, 160), kWhite);
  // Loop C's top side crosses A there, unmarked: the route lies on top.
  EXPECT_EQ(b.Pixel(170, 130), kWhite);
  EXPECT_EQ(b.Pixel(160, 130), 0x0000FFu);
}

TEST(MarkRailAt, MarksTheNearestRailsWithinFiveMetresOneByOne) {
  // From (50, 11) the distances are 1, 2, 4, 5 and 1 m; each call marks the nearest unmarked rail
  // closer than 5 m, ties going to the lower index, so the calls mark 0, 4, 1, 2 and the fifth
  // finds none.
  auto map = MapOfRails({
      MakeRail(kindTrack, 0, 10, 100, 10),  // 0: 1 m from (50, 11)
      MakeRail(kindTrack, 0, 13, 100, 13),  // 1: 2 m
      MakeRail(kindTrack, 0, 7, 100, 7),    // 2: 4 m
      MakeRail(kindTrack, 0, 16, 100, 16),  // 3: 5 m, not near enough
      MakeRail(kindTrack, 0, 10, 100, 10),  // 4: as near as rail 0, a higher index
  });
  map->ViewX = 0;
  map->ViewY = 0;
  std::vector<int32_t> order;
  for (int call = 0; call < 5; ++call) {
    map->MarkRailAt(50, 11);
    for (int32_t i = 0; i < 5; ++i)
      if ((map->Rails[i].KindFlags & railMark) &&
          std::find(order.begin(), order.end(), i) == order.end())
        order.push_back(i);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{0, 4, 1, 2}));
  EXPECT_EQ(map->MarkMode, 2);
  // Picking a marked rail with the mode reset unmarks, nearest first, skipping unmarked rails.
  map->MarkMode = 0;
  map->MarkRailAt(50, 11);
  // Picking a marked rail with MarkMode 0 switches to unmarking, mode 3, and unmarks the tie
  // winner, rail 0.
  EXPECT_EQ(map->MarkMode, 3);
  EXPECT_FALSE(map->Rails[0].KindFlags & railMark);
  EXPECT_TRUE(map->Rails[4].KindFlags & railMark);
  map->MarkRailAt(50, 11);
  EXPECT_FALSE(map->Rails[4].KindFlags & railMark);
  EXPECT_TRUE(map->Rails[1].KindFlags & railMark);
  // After three unmarking calls rails 0, 4 and 1 are clear again.
  map->MarkRailAt(50, 11);
  EXPECT_FALSE(map->Rails[1].KindFlags & railMark);
  EXPECT_FALSE(map->Rails[0].KindFlags & railMark);
}

TEST(MarkRailAt, TheViewOffsetCountsAndFarRailsAreLeftAlone) {
  auto map = MapOfRails({
      MakeRail(kindTrack, 1000, 1007, 1007, 1000),  // 4.95 m from (1000, 1000)
      MakeRail(kindTrack, 1000, 1009, 1009, 1000),  // 6.4 m
  });
  // View (990, 995) plus pixel (10, 5) is map (1000, 1000); the rails lie on x + y = 2007 and
  // 2009, 7 / √2 ≈ 4.95 m and 9 / √2 ≈ 6.36 m from it.
  map->ViewX = 990;
  map->ViewY = 995;
  map->MarkRailAt(10, 5);
  EXPECT_TRUE(map->Rails[0].KindFlags & railMark);
  map->MarkRailAt(10, 5);
  // The second call finds nothing near enough, so rail 1 stays unmarked and MarkMode stays 2.
  EXPECT_FALSE(map->Rails[1].KindFlags & railMark);
  EXPECT_EQ(map->MarkMode, 2);
  auto empty = MapOfRails({MakeRail(kindTrack, 1000, 1009, 1009, 1000)});
  empty->ViewX = 990;
  empty->ViewY = 995;
  // With no rail in reach, a fresh map's MarkMode stays 0.
  empty->MarkRailAt(10, 5);
  EXPECT_EQ(empty->MarkMode, 0);
}
