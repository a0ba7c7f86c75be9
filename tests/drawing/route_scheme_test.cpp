#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "models/folders.h"
#include "platform/bmp.h"
#include "platform/replace_file.h"
#include "platform/report.h"
#include "platform/files.h"
#include "platform/text1251.h"
#include "tests/drawing/drawing_support.h"
#include "tests/network_fixtures.h"
#include "world/route_scheme.h"

using namespace drawing_support;
using namespace route_scheme;
using network_fixtures::AddPath;
using network_fixtures::ChamferedSquare;
using testing_support::TRouteDescription;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kGrey = 0xAAAAAA;

std::string Cp(const char* utf8) { return platform::FromUtf8(utf8); }

// A glyph cell compared with a picture: '#' black, '.' white, one string a row, from the cell's
// top-left corner (x - 1, y - 1).
void ExpectCell(const platform::TBitmap& b, int x0, int y0, const std::vector<std::string>& rows, const char* what) {
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      EXPECT_EQ(b.Pixel(x0 + int(c), y0 + int(r)), rows[r][c] == '#' ? kBlack : kWhite)
          << what << " at row " << r << " column " << c;
}

// Outer loop O (1000..4000), inner loop P (2000..3000) whose bottom side is a class-3 stop and whose
// right side is raised, and a cargo loop Q far off; a scenery line inside P.
struct TSchemeCity {
  std::vector<TRail> Rails;
  int32_t O = 0, P = 0, Q = 0, Scenery = 0;
};

TSchemeCity MakeSchemeCity() {
  TSchemeCity c;
  c.O = AddPath(c.Rails, ChamferedSquare(1000, 1000, 3000, 40), true, kindTrack, 200);
  c.P = AddPath(c.Rails, ChamferedSquare(2000, 2000, 1000, 40), true, kindTrack, 100);
  c.Rails[c.P].Flags = 0xC0;                       // (2040, 2000) -> (2960, 2000)
  c.Rails[c.P + 2].KindFlags = kindRaisedTrack;    // (3000, 2040) -> (3000, 2960)
  c.Q = AddPath(c.Rails, ChamferedSquare(20000, 20000, 1000, 40), true, kindTrack, 200);
  c.Scenery = static_cast<int32_t>(c.Rails.size());
  c.Rails.push_back(testing_support::MakeRail(kindSceneryLine, 2200, 2500, 2800, 2500));
  return c;
}

TRouteDescription Route(int digit, int suffix, int32_t a, int32_t b, uint8_t interval = 10, uint8_t cars = 1) {
  TRouteDescription r;
  r.Digit = digit;
  r.Suffix = suffix;
  r.Waypoints = {a, b};
  r.Interval = interval;
  r.Cars = cars;
  return r;
}

class RouteScheme : public ::testing::Test {
 protected:
  TSchemeCity city = MakeSchemeCity();
  testing_support::TTempFolder folder;
  std::unique_ptr<TMap> map;
  platform::TBitmap picture{600, 600};

  // Loads the city with the routes, lays them, and names the map file in the test's folder.
  void Load(const std::vector<TRouteDescription>& routes) {
    map = network_fixtures::LoadRails(city.Rails, routes);
    ASSERT_TRUE(map);
    ASSERT_EQ(map->BuildConnections(), -1);
    for (const auto& r : routes) {
      map->FindRoutePath(r.Digit, r.Suffix);
      ASSERT_GE(map->Routes[r.Digit][r.Suffix].ChoiceCount, 0);
    }
    map->FileName = platform::BackslashPath(folder.Path() + "/city.tr");
  }
  // The passenger routes 1, 1А and 2 on P, 3 on O, and the cargo route 1Г on Q.
  void LoadAll() {
    Load({Route(0, 0, city.P, city.P + 4), Route(0, 11, city.P, city.P + 4), Route(1, 0, city.P + 4, city.P),
          Route(2, 0, city.O, city.O + 4), Route(0, 13, city.Q, city.Q + 4)});
  }
  bool Draw(int overlay, int digit = 0, int suffix = 0) { return map->DrawRouteMap(picture, overlay, digit, suffix); }
};

}  // namespace

TEST(RouteGlyphs, DigitsAreDrawnPixelExactAcrossAndDown) {
  struct Case {
    const char* text;
    bool vertical;
    std::vector<std::string> cell;  // from (x - 1, y - 1)
  } cases[] = {
      {"8", false, {".....", ".###.", ".#.#.", ".###.", ".#.#.", ".###.", "....."}},
      {"1", false, {"...", ".#.", ".#.", ".#.", ".#.", ".#.", "..."}},
      {",", false, {"...", "...", "...", "...", "...", ".#.", ".#."}},
      {"'", false, {"...", ".#.", ".#.", ".#.", "...", "...", "..."}},
      {"\xC0", false, {".....", ".###.", ".#.#.", ".###.", ".#.#.", ".#.#.", "....."}},  // А
      {"\xC3", false, {".....", ".#...", ".#...", ".#.#.", ".#.#.", ".#.#.", "....."}},  // Г: mask 0x32
      {"2", true, {".......", ".###.#.", ".#.#.#.", ".#.###.", "......."}},
      {" ", false, {"...", "...", "...", "...", "...", "...", "..."}},
  };
  for (const auto& c : cases) {
    platform::TBitmap b(20, 20);
    int x = 5, y = 5;
    DrawRouteDigit(b, x, y, static_cast<unsigned char>(c.text[0]), c.vertical);
    ExpectCell(b, 4, 4, c.cell, c.text);
    const int advance = int(c.cell[0].size()) - 1;  // width + 1
    EXPECT_EQ(c.vertical ? y : x, 5 + (c.vertical ? int(c.cell.size()) - 1 : advance)) << c.text;
    EXPECT_EQ(c.vertical ? x : y, 5) << c.text;
  }
  // A character without a glyph draws nothing and takes no room.
  platform::TBitmap b(20, 20);
  int x = 5, y = 5;
  DrawRouteDigit(b, x, y, 'Z', false);
  EXPECT_EQ(x, 5);
  EXPECT_TRUE(PixelsNot(b, kBlack).empty());
}

TEST(RouteGlyphs, LabelWidthsCountEachCharacterAndItsGap) {
  EXPECT_EQ(TextWidthUnits(Cp("1'А,2")), 14);
  EXPECT_EQ(TextWidthUnits("5,00"), 14);
  EXPECT_EQ(TextWidthUnits(""), 0);
  EXPECT_EQ(TextWidthUnits(" 1"), 4);
}

TEST(RouteLabels, HeadwaysAndCapacityAreWrittenAsTheSchemeShowsThem) {
  struct Case {
    double value;
    const char* headway;
    const char* capacity;
  } cases[] = {
      {0.2, "5,00", "0"}, {0.4, "2,30", "0"}, {0.8, "1,15", "0"}, {2, "0,30", "2"},
      {1200.7, "0,00", "1200"}, {0, "", ""},
  };
  for (const auto& c : cases) {
    TScheme a, b;
    a.Labels.push_back({});
    a.Labels[0].Value = c.value;
    b = a;
    FormatIntervalLabels(a);
    FormatCapacityLabels(b);
    EXPECT_EQ(a.Labels[0].Text, c.headway) << c.value;
    EXPECT_EQ(b.Labels[0].Text, c.capacity) << c.value;
  }
}

TEST(RouteLabels, ALabelOverlappedByAnEarlierOneIsHidden) {
  auto label = [](int x, int y, const char* text, bool vertical) {
    TLabel l;
    l.X = x;
    l.Y = y;
    l.Text = text;
    l.Vertical = vertical;
    return l;
  };
  struct Case {
    const char* name;
    TLabel second;
    bool hidden;
  } cases[] = {
      {"the same place", label(100, 100, "12", false), true},
      {"across, 8 px off", label(108, 100, "12", false), true},    // 2*8 < 6 + 6 + 6
      {"across, 9 px off", label(109, 100, "12", false), false},
      {"down, 10 px off", label(100, 110, "12", false), true},    // 2*10 < 6 + 6 + 10
      {"down, 11 px off", label(100, 111, "12", false), false},
      {"a vertical one 10 px off", label(110, 100, "12", true), true},  // 2*10 < 6 + 6 + 4 + 6
      {"a vertical one 11 px off", label(111, 100, "12", true), false},
      {"a vertical one 8 px below", label(100, 108, "12", true), true},  // 2*8 < 6 + 6 - 4 + 10
      {"a vertical one 9 px below", label(100, 109, "12", true), false},
  };
  for (const auto& c : cases) {
    TScheme s;
    s.Labels = {label(100, 100, "12", false), c.second};
    PlaceLabels(s);
    EXPECT_EQ(s.Labels[0].W, 6) << c.name;
    EXPECT_EQ(s.Labels[1].W == 0, c.hidden) << c.name;
  }
}

TEST(RouteLabels, PicturesGoBesideTheMapFileNamedUpToTheFirstDotOfItsName) {
  struct Case {
    const char* map;
    const char* picture;
  } cases[] = {
      {"\\home\\u\\Maps1\\city.tr", "\\home\\u\\Maps1\\city.bmp"},
      {"\\home\\u\\Maps.old\\city.tr", "\\home\\u\\Maps.old\\city.bmp"},
      {"\\home\\u\\Maps1\\a.b.tr", "\\home\\u\\Maps1\\a.bmp"},
      {"Maps1\\city.tr", "\\prog\\Maps1\\city.bmp"},
      {"..\\maps\\city.tr", "\\prog\\..\\maps\\city.bmp"},
      {"\\home\\u\\Maps1\\city", "\\home\\u\\Maps1\\city.bmp"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PicturePath(c.map, "\\prog"), c.picture) << c.map;
}

TEST_F(RouteScheme, NamesOfTheRoutesOnARailAreJoinedByDigit) {
  LoadAll();
  TScheme s;
  s.Overlay = overlayRouteNames;
  s.RailValue.assign(map->RailCount, 0);
  s.RailLabel.assign(map->RailCount, -1);
  s.Labels.resize(2);
  s.RailLabel[city.P] = 0;
  s.RailLabel[city.O] = 1;
  for (auto [d, k] : std::vector<std::pair<int, int>>{{0, 0}, {0, 11}, {1, 0}, {2, 0}})
    CollectRouteLabels(*map, s, d, k);
  EXPECT_EQ(s.Labels[0].Text, Cp("1'А,2"));
  EXPECT_EQ(s.Labels[1].Text, "3");
  for (int32_t i = 0; i < map->RailCount; ++i) EXPECT_FALSE(map->Rails[i].KindFlags & railMark) << i;
}

TEST_F(RouteScheme, ThePlainNetworkIsFramedByThePassengerRoutes) {
  LoadAll();
  EXPECT_TRUE(Draw(overlayNetwork));
  // Frame 1000..4000 both ways: scale 0.2, offsets 1000.
  EXPECT_EQ(picture.Pixel(300, 350), GroundColour);
  EXPECT_EQ(picture.Pixel(200, 300), kBlack);   // P's left side, x 2000
  EXPECT_EQ(picture.Pixel(201, 300), GroundColour);
  EXPECT_EQ(picture.Pixel(0, 300), kBlack);     // O's left side, x 1000
  EXPECT_EQ(picture.Pixel(300, 0), kBlack);     // O's bottom side
  EXPECT_EQ(picture.Pixel(300, 500), GroundColour);
  EXPECT_EQ(picture.Pixel(250, 300), kGrey);    // the scenery line
  // The class-3 stop: a white disc of 400 m round its middle (300, 200), the track over it.
  EXPECT_EQ(picture.Pixel(300, 240), kWhite);
  EXPECT_EQ(picture.Pixel(300, 200), kBlack);
  EXPECT_EQ(picture.Pixel(300, 279), kWhite);
  EXPECT_EQ(picture.Pixel(300, 281), GroundColour);
  // No labels with this overlay.
  EXPECT_EQ(picture.Pixel(296, 195), kWhite);
  EXPECT_EQ(picture.Pixel(300, 195), kWhite);
  // The cargo loop is out of the frame; marks are left clear.
  for (int32_t i = 0; i < map->RailCount; ++i) EXPECT_FALSE(map->Rails[i].KindFlags & railMark) << i;
}

TEST_F(RouteScheme, CargoRoutesNeverShow) {
  // Only the cargo loop has a route: nothing is marked, and the whole 30 km world is drawn at 0.02.
  Load({Route(0, 13, city.Q, city.Q + 4)});
  EXPECT_TRUE(Draw(overlayNetwork));
  EXPECT_EQ(picture.Pixel(20 + 10, 20), kGrey);   // O's bottom side, (1040, 1000) * 0.02
  EXPECT_EQ(picture.Pixel(400, 410), kGrey);      // Q's left side, x 20000
  EXPECT_TRUE(PixelsOf(picture, kBlack).empty());
}

TEST_F(RouteScheme, RouteNamesAreLabelledInSevenSegmentDigits) {
  LoadAll();
  EXPECT_TRUE(Draw(overlayRouteNames));
  // The stop's label, down the picture (its rail runs across): 6 x 14 px centred on (300, 200).
  platform::TBitmap expected(600, 600);
  expected.Fill(GroundColour);
  DrawRouteLabel(expected, 297, 193, Cp("1'А,2"), true);
  EXPECT_EQ(PixelsOf(picture, kBlack, 296, 192, 303, 207), PixelsOf(expected, kBlack, 296, 192, 303, 207));
  EXPECT_EQ(PixelsOf(picture, kWhite, 296, 192, 303, 207).size() + PixelsOf(picture, kBlack, 296, 192, 303, 207).size(),
            7u * 15u);
  // The raised rail's label, across (its rail runs down): centred on (400, 300).
  platform::TBitmap across(600, 600);
  across.Fill(GroundColour);
  DrawRouteLabel(across, 393, 297, Cp("1'А,2"), false);
  EXPECT_EQ(PixelsOf(picture, kBlack, 392, 296, 408, 303), PixelsOf(across, kBlack, 392, 296, 408, 303));
}

TEST_F(RouteScheme, HeadwaysColourTheLinesAndLabelTheStops) {
  // Routes 1 and 2 on P every 10 minutes, route 3 on O every 10.
  Load({Route(0, 0, city.P, city.P + 4), Route(1, 0, city.P + 4, city.P), Route(2, 0, city.O, city.O + 4)});
  EXPECT_TRUE(Draw(overlayHeadways));
  // v = 0.2 * 512 = 102.4: 0x00FF00 - 102 * 255; lines 5 px wide.
  EXPECT_EQ(picture.Pixel(300, 400), 0x009966u);   // P's top side
  EXPECT_EQ(picture.Pixel(300, 402), 0x009966u);
  EXPECT_EQ(picture.Pixel(300, 403), GroundColour);
  EXPECT_EQ(picture.Pixel(300, 1), 0x00CC33u);     // O: v = 51.2
  // The stop's label reads 5,00.
  platform::TBitmap expected(600, 600);
  expected.Fill(GroundColour);
  DrawRouteLabel(expected, 297, 193, "5,00", true);
  EXPECT_EQ(PixelsOf(picture, kBlack, 280, 180, 320, 220), PixelsOf(expected, kBlack, 280, 180, 320, 220));
}

TEST_F(RouteScheme, AHeadwayOfZeroCountsAsOneMinute) {
  Load({Route(0, 0, city.P, city.P + 4), Route(2, 0, city.O, city.O + 4)});
  map->Routes[0][0].Interval = 0;
  EXPECT_TRUE(Draw(overlayHeadways));
  EXPECT_EQ(picture.Pixel(300, 400), 0x0000FFu);  // v = 512, held at 255: pure red
  platform::TBitmap expected(600, 600);
  expected.Fill(GroundColour);
  DrawRouteLabel(expected, 297, 194, "1,00", true);  // 12 px long
  EXPECT_EQ(PixelsOf(picture, kBlack, 280, 180, 320, 220), PixelsOf(expected, kBlack, 280, 180, 320, 220));
  EXPECT_TRUE(Draw(overlayCapacity));
  platform::TBitmap capacity(600, 600);
  capacity.Fill(GroundColour);
  DrawRouteLabel(capacity, 297, 192, "6000", true);  // 16 px long
  EXPECT_EQ(PixelsOf(picture, kBlack, 280, 180, 320, 220), PixelsOf(capacity, kBlack, 280, 180, 320, 220));
}

TEST_F(RouteScheme, CapacityAddsPassengersAnHour) {
  Load({Route(0, 0, city.P, city.P + 4, 10, 2), Route(1, 0, city.P + 4, city.P, 5, 1), Route(2, 0, city.O, city.O + 4)});
  EXPECT_TRUE(Draw(overlayCapacity));
  // 2 cars every 10 minutes + 1 car every 5: 1200 + 1200 = 2400; v = 2400 * 0.04 = 96.
  EXPECT_EQ(picture.Pixel(300, 400), static_cast<uint32_t>(0x00FF00 - 96 * 255));
  platform::TBitmap expected(600, 600);
  expected.Fill(GroundColour);
  DrawRouteLabel(expected, 297, 192, "2400", true);
  EXPECT_EQ(PixelsOf(picture, kBlack, 280, 180, 320, 220), PixelsOf(expected, kBlack, 280, 180, 320, 220));
}

TEST_F(RouteScheme, QualityAndOneRouteOverlays) {
  LoadAll();
  EXPECT_TRUE(Draw(overlayQuality));
  EXPECT_EQ(picture.Pixel(300, 400), 0x00649Bu);  // P: Param 100 gives red 155, green 100
  EXPECT_EQ(picture.Pixel(300, 398), 0x00649Bu);
  EXPECT_EQ(picture.Pixel(300, 1), 0x00C837u);    // O: Param 200
  EXPECT_EQ(picture.Pixel(296, 195), kWhite);     // no labels: the stop's disc
  EXPECT_TRUE(Draw(overlayOneRoute, 2, 0));        // route 3, on O
  EXPECT_EQ(picture.Pixel(300, 1), 0x000088u);
  EXPECT_EQ(picture.Pixel(300, 2), 0x000088u);
  EXPECT_EQ(picture.Pixel(300, 400), kBlack);     // P in the network's black, 1 px
  EXPECT_EQ(picture.Pixel(300, 401), GroundColour);
}

TEST_F(RouteScheme, ThePictureIsWrittenBesideTheMapFile) {
  LoadAll();
  std::filesystem::create_directories(folder.Path() + "/Maps.old");
  map->FileName = platform::BackslashPath(folder.Path() + "/Maps.old/a.b.tr");
  ASSERT_TRUE(Draw(overlayRouteNames));
  platform::TBmpImage image;
  ASSERT_TRUE(platform::ReadBmp(platform::BackslashPath(folder.Path() + "/Maps.old/a.bmp"), image));
  EXPECT_EQ(image.Width, 600);
  EXPECT_EQ(image.Height, 600);
  EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/Maps.old/a.bmp"), 54u + 600u * 1800u);
  for (int y = 0; y < 600; y += 7)
    for (int x = 0; x < 600; x += 5) ASSERT_EQ(image.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
  // A relative map name is taken from the program folder.
  const std::string savedFolder = ProgramFolder;
  ProgramFolder = platform::BackslashPath(folder.Path());
  std::filesystem::create_directories(folder.Path() + "/Maps1");
  map->FileName = "Maps1\\city.tr";
  EXPECT_TRUE(Draw(overlayNetwork));
  ProgramFolder = savedFolder;
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/Maps1/city.bmp"));
  // A folder that cannot be written to is reported.
  map->FileName = platform::BackslashPath(folder.Path() + "/missing/city.tr");
  EXPECT_FALSE(Draw(overlayNetwork));
  EXPECT_EQ(platform::TakeReports().size(), 1u);
}

namespace {

// A write that stops half-way, as on a full disk.
bool HalfWrite(int fd, const char* data, size_t n) {
  return ::write(fd, data, n / 2) >= 0 && false;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(platform::BackslashPath(path), bytes)) << path;
  return bytes;
}

}  // namespace

TEST_F(RouteScheme, AWriteThatFailsKeepsTheOldPictureAndIsReported) {
  LoadAll();
  platform::TakeReports();
  ASSERT_TRUE(Draw(overlayNetwork));
  const std::string path = folder.Path() + "/city.bmp";
  const std::string old = FileBytes(path);
  platform::SetReplaceFileWriter(HalfWrite);
  EXPECT_FALSE(Draw(overlayRouteNames));
  platform::SetReplaceFileWriter(nullptr);
  EXPECT_EQ(FileBytes(path), old);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary left behind
  const std::vector<platform::TReport> reports = platform::TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Kind, platform::TReportKind::Error);
  EXPECT_EQ(reports[0].Text, Cp("Не удалось записать схему линий в файл ") + platform::FromUtf8(path));
  // The next write that works replaces the picture.
  EXPECT_TRUE(Draw(overlayRouteNames));
  EXPECT_NE(FileBytes(path), old);
  EXPECT_TRUE(platform::TakeReports().empty());
}

// A map whose own name is that of its picture (x.bmp, or X.BMP, which the picture's name finds as
// Windows would) keeps its file: the picture is not written and the failure is reported.
TEST_F(RouteScheme, AMapNamedLikeItsPictureIsNeverWrittenOver) {
  LoadAll();
  platform::TakeReports();
  for (const char* name : {"x.bmp", "X.BMP"}) {
    const std::string mapPath = folder.Path() + "/" + name;
    ASSERT_TRUE(platform::WriteWholeFile(platform::BackslashPath(mapPath), "map bytes"));
    map->FileName = platform::BackslashPath(mapPath);
    EXPECT_FALSE(Draw(overlayNetwork)) << name;
    EXPECT_EQ(FileBytes(mapPath), "map bytes") << name;
    EXPECT_EQ(platform::TakeReports().size(), 1u) << name;
    std::filesystem::remove(mapPath);
  }
}

TEST_F(RouteScheme, ANewOrUnconnectedMapClearsThePictureAndWritesNothing) {
  LoadAll();
  picture.Fill(0x123456);
  map->Connected = false;
  EXPECT_FALSE(Draw(overlayNetwork));
  EXPECT_EQ(PixelsNot(picture, GroundColour).size(), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/city.bmp"));
  TMap fresh;
  picture.Fill(0x123456);
  EXPECT_EQ(fresh.FileName, Cp("Новая"));
  EXPECT_FALSE(fresh.DrawRouteMap(picture, overlayNetwork, 0, 0));
  EXPECT_EQ(PixelsNot(picture, GroundColour).size(), 0u);
}
