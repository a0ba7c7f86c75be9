// The route table: rows built from laid routes, the fleet limit, finding and parsing the selected
// route, and sorting by a header against a reference sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/numeric.h"
#include "platform/text1251.h"
#include "shell/route_table.h"
#include "shell/start_state.h"
#include "tests/network_fixtures.h"
#include "world/network.h"
#include "world/trums.h"

using namespace network_fixtures;
using platform::FromUtf8;
using testing_support::TRouteDescription;

namespace {

// A chamfered loop of 1 km a side with two stops; routes on it are laid and connected.
struct TLoopMap {
  // Map owns the loaded network. First is the index of the loop's first rail, which each route's
  // waypoints are shifted by.
  std::unique_ptr<TMap> Map;
  int32_t First = 0;
};

TLoopMap LoopWithRoutes(std::vector<TRouteDescription> routes, bool stops = true) {
  std::vector<TRail> rails;
  // AddPath returns the index of the first rail it appended, so the loop's rails are first to
  // first + 7.
  const int32_t first = AddPath(rails, ChamferedSquare(1000, 1000, 1000), true, kindTrack, 150);
  if (stops) {
    // A track rail whose Flags is 64 or more is a stop. The class is Flags >> 6, so these two are
    // classes 1 and 2.
    rails[first + 0].Flags = 0x40;
    rails[first + 4].Flags = 0x80;
  }
  for (auto& r : routes)
    for (auto& w : r.Waypoints) w += first;
  TLoopMap m{LoadRails(rails, routes), first};
  // Every test here expects a negative return, which is how they take the loop as fully connected.
  EXPECT_LT(m.Map->BuildConnections(), 0);
  return m;
}

TRouteDescription Route(int digit, int suffix, std::vector<int32_t> waypoints, uint8_t interval = 10) {
  TRouteDescription r;
  r.Digit = digit;
  r.Suffix = suffix;
  r.Waypoints = std::move(waypoints);
  r.Interval = interval;
  return r;
}

TEST(RouteTable, ARowHoldsTheRouteAndSettlesItsTrams) {
  TLoopMap m = LoopWithRoutes({Route(0, 0, {0, 4}, 2)});
  TRouteTable table;
  AddToTable(*m.Map, table, 0, 0);
  const TRoute& route = m.Map->Routes[0][0];
  // A fresh table holds the header and one blank row. AddToTable fills that blank row and appends
  // a new one.
  ASSERT_EQ(table.RowCount(), 3);  // header, the route, the empty row that always follows
  const double t = route.RoundTrip;
  ASSERT_GT(t, 0);
  // The planned count is the rounded round trip over 1500, divided by the headway and at least 1.
  // For example, 7.3 with headway 2 gives round(3.65) = 4 trams, and the stored headway becomes
  // round(7.3 / 4) = 2.
  const int32_t n = std::max(1, platform::RoundToInt(t / 1500 / 2));
  const double length = m.Map->RouteSum(0, 0, RailLength);
  EXPECT_EQ(table.Cell(0, 1), "1 ");
  EXPECT_EQ(table.Cell(1, 1), "2");
  EXPECT_EQ(table.Cell(2, 1), std::to_string(platform::RoundToInt(length)));
  // Column 3 is the length divided by the two stops. A route without stops shows "-" there
  // instead.
  EXPECT_EQ(table.Cell(3, 1), std::to_string(platform::RoundToInt(length / 2)));
  EXPECT_EQ(table.Cell(4, 1), std::to_string(platform::RoundToInt(t / 1500)));
  // Column 5 is derived from length over round trip, scaled by 25 * 3.6 and rounded.
  EXPECT_EQ(table.Cell(5, 1), std::to_string(platform::RoundToInt(length / t * 25 * 3.6)));
  EXPECT_EQ(route.TrumsPlanned, n);
  EXPECT_EQ(route.Interval, std::max(1, platform::RoundToInt(t / 1500 / n)));
  EXPECT_EQ(table.Cell(6, 1), std::to_string(route.Interval));
  EXPECT_EQ(table.Cell(7, 1), "1");
  EXPECT_EQ(table.Cell(8, 1), std::to_string(n));
  EXPECT_EQ(route.StopCount, 2);
  EXPECT_EQ(table.Cell(0, 2), "");
}

// A route with fewer than two waypoints gets no row, and any planned trams it had are cleared to
// zero.
TEST(RouteTable, RoutesWithoutTwoWaypointsGetNoRowAndNoTrams) {
  TLoopMap m = LoopWithRoutes({Route(0, 0, {0})});
  m.Map->Routes[0][0].TrumsPlanned = 7;
  TRouteTable table;
  AddToTable(*m.Map, table, 0, 0);
  EXPECT_EQ(table.RowCount(), 2);
  EXPECT_EQ(m.Map->Routes[0][0].TrumsPlanned, 0);
}

TEST(RouteTable, NoStopsAndCargoRoutesLeaveTheirCellsAsSaid) {
  TLoopMap m = LoopWithRoutes({Route(0, 0, {0, 4}), Route(0, 13, {0, 4})}, false);
  TRouteTable table;
  AddToTable(*m.Map, table, 0, 0);
  AddToTable(*m.Map, table, 0, 13);
  // With no stops the stop count reads "0" and the column 3 value reads "-".
  EXPECT_EQ(table.Cell(1, 1), "0");
  EXPECT_EQ(table.Cell(3, 1), "-");
  // Suffix 13 is shown as Г. For that route only columns 2 and 8 are filled; columns 1, 3, 4 and 5
  // stay empty.
  EXPECT_EQ(table.Cell(0, 2), FromUtf8("1Г"));
  for (int c : {1, 3, 4, 5}) EXPECT_EQ(table.Cell(c, 2), "") << c;
  EXPECT_NE(table.Cell(2, 2), "");
  EXPECT_NE(table.Cell(8, 2), "");
}

TEST(RouteTable, AHeadwayOfZeroRunsOneTramAndTheStoredHeadwayIsAtLeastOne) {
  // A file cannot hold a headway of 0 (it reads as 1); a route's headway can still be 0 in memory.
  TLoopMap m = LoopWithRoutes({Route(0, 0, {0, 4}), Route(1, 0, {0, 4}, 200)});
  // A headway of zero gives one tram, and the stored headway is the rounded round trip over 1500,
  // never below 1.
  m.Map->Routes[0][0].Interval = 0;
  // An express route's name gets the "  !" tail seen in the second row. Its headway of 200 also
  // leaves it one tram.
  m.Map->Routes[1][0].Express = 1;
  TRouteTable table;
  AddToTable(*m.Map, table, 0, 0);
  AddToTable(*m.Map, table, 1, 0);
  const TRoute& r0 = m.Map->Routes[0][0];
  EXPECT_EQ(r0.TrumsPlanned, 1);
  EXPECT_EQ(r0.Interval, std::max(1, platform::RoundToInt(r0.RoundTrip / 1500.0)));
  EXPECT_GE(r0.Interval, 1);
  EXPECT_EQ(m.Map->Routes[1][0].TrumsPlanned, 1);
  EXPECT_EQ(table.Cell(0, 2), "2  !");
}

// The cap is MaxTrums, 1024. Rows are kept in table order until the cap, and each later route
// keeps at least one tram.
TEST(RouteTable, TheFleetLimitCutsPlannedTramsInTableOrder) {
  TLoopMap m = LoopWithRoutes({Route(0, 0, {0, 4}), Route(1, 0, {0, 4}), Route(2, 0, {0, 4})});
  TRouteTable table;
  for (int d = 0; d < 3; ++d) AddToTable(*m.Map, table, d, 0);
  m.Map->Routes[0][0].TrumsPlanned = 900;
  m.Map->Routes[1][0].TrumsPlanned = 400;
  m.Map->Routes[2][0].TrumsPlanned = 5;
  EXPECT_TRUE(LimitPlannedTrams(*m.Map, table));
  EXPECT_EQ(m.Map->Routes[0][0].TrumsPlanned, 900);
  // 1024 − 900 = 124 remain after the first route. Holding one back for the third route leaves
  // 123.
  EXPECT_EQ(m.Map->Routes[1][0].TrumsPlanned, 123);  // one left for the third route
  EXPECT_EQ(m.Map->Routes[2][0].TrumsPlanned, 1);
  EXPECT_EQ(table.Cell(8, 2), "123");
  EXPECT_GE(m.Map->Routes[1][0].Interval, 1);
  // The cut route's headway is recomputed from its new count, and its cell is rewritten.
  EXPECT_EQ(table.Cell(6, 2), std::to_string(m.Map->Routes[1][0].Interval));
  int32_t total = 0;
  for (const auto& digit : m.Map->Routes)
    for (const TRoute& r : digit) total += r.TrumsPlanned;
  EXPECT_EQ(total, MaxTrums);
  // The total now equals the cap, so a second pass cuts nothing and returns false.
  EXPECT_FALSE(LimitPlannedTrams(*m.Map, table));
}

// ---------------------------------------------------------------- the selection

class RouteTableGlobals : public ::testing::Test {
 protected:
  void SetUp() override {
    RouteTable.Reset();
    SelectedRow = 1;
    SelectedDigit = SelectedSuffix = 0;
    SortColumn = 0;
    // SortColumn 0 with a descending flag means the first click on any other column sorts it
    // downward.
    SortAscending = false;
  }
  // Rows of names and one numeric column.
  static void Fill(const std::vector<std::string>& names, const std::vector<std::string>& column5 = {}) {
    RouteTable.Reset();
    for (size_t k = 0; k < names.size(); ++k) {
      // The last row is always the blank one, so each name goes into it before a new blank row is
      // appended.
      const int32_t row = RouteTable.RowCount() - 1;
      RouteTable.SetCell(0, row, names[k]);
      if (k < column5.size()) RouteTable.SetCell(5, row, column5[k]);
      RouteTable.AddRow();
    }
    // Drops the trailing blank row, leaving the header plus one row per name.
    RouteTable.RemoveLastRow();
  }
};

TEST_F(RouteTableGlobals, FindRouteRowMatchesTheWholeCell) {
  // With no data rows the search falls back to row 1. It does the same for a name that matches no
  // cell as a whole.
  EXPECT_EQ(FindRouteRow("1 "), 1);  // no data rows
  Fill({"1 ", FromUtf8("2А <>"), "25 !"});
  EXPECT_EQ(FindRouteRow(FromUtf8("2А <>")), 2);
  EXPECT_EQ(FindRouteRow("25 !"), 3);
  EXPECT_EQ(FindRouteRow("25"), 1);
  EXPECT_EQ(FindRouteRow(""), 1);
}

TEST_F(RouteTableGlobals, ParseSelectedRouteReadsTheNameCell) {
  Fill({FromUtf8("3Б !"), "x", "7", "9Z"});
  struct Case {
    int32_t row;
    int digit, suffix;
  };
  SelectedDigit = 5;
  SelectedSuffix = 5;
  // Each case starts from what the previous one left. "3Б !" gives digit 2 and suffix 12. "9Z"
  // gives 8 and 0, as Z is no suffix letter. After that the one-character cells and the row
  // outside the table leave 8 and 0 as they are.
  for (const Case& c : {Case{1, 2, 12}, Case{4, 8, 0}, Case{2, 8, 0} /* "x": one character, unchanged */,
                        Case{3, 8, 0}, Case{9, 8, 0} /* outside the table: unchanged */}) {
    SelectedRow = c.row;
    ParseSelectedRoute();
    EXPECT_EQ(SelectedDigit, c.digit) << c.row;
    EXPECT_EQ(SelectedSuffix, c.suffix) << c.row;
  }
}

TEST_F(RouteTableGlobals, SelectingARowMarksItsRouteOnlyWhileEnabled) {
  TLoopMap m = LoopWithRoutes({Route(0, 0, {0, 4}), Route(1, 0, {0, 2})});
  for (int d = 0; d < 2; ++d) AddToTable(*m.Map, RouteTable, d, 0);
  SelectionEnabled = false;
  // While selection is disabled the row is refused and SelectedRow stays at 1.
  EXPECT_FALSE(SelectRouteRow(*m.Map, 2));
  EXPECT_EQ(SelectedRow, 1);
  SelectionEnabled = true;
  EXPECT_TRUE(SelectRouteRow(*m.Map, 2));
  EXPECT_EQ(SelectedRow, 2);
  EXPECT_EQ(SelectedDigit, 1);
  // Route 2 runs from the first rail to First + 2, so rail First + 1 is on it and gets marked.
  EXPECT_TRUE(Marked(*m.Map, m.First + 1));
  SelectionEnabled = false;
}

TEST(RouteTableSort, NameKeysOrderTheNamesOfADigit) {
  struct Case {
    const char* name;
    double value;
  };
  // The key orders names within a digit. A blank and А/Б add tenths, and Г lifts the value to a
  // hundred times the digit. The tails " !" and " <>" are ignored, and "-" or an empty name reads
  // 0.
  for (const Case& c : {Case{"1 ", 1}, Case{"1А", 1.1}, Case{"1Б", 1.2}, Case{"10", 10}, Case{"19", 19},
                        Case{"1Г", 100}, Case{"1  !", 1}, Case{"15 <>", 15}, Case{"-", 0}, Case{"", 0},
                        Case{"12.5", 12.5}, Case{"7", 7}}) {
    EXPECT_DOUBLE_EQ(RouteCellValue(RouteNameSortKey(FromUtf8(c.name))), c.value) << c.name;
  }
}

TEST(RouteTableSort, HeaderColumnAtStepsOverTheWidths) {
  const std::array<int32_t, RouteTableColumns> w = {30, 60, 60, 60, 60, 60, 60, 60, 60};
  // Columns run from x = 1 to 30 for column 0, then 31 to 90 for column 1, and so on. x = 0 hits
  // none, and anything past the right edge gives the last column.
  EXPECT_EQ(HeaderColumnAt(0, w), -1);
  EXPECT_EQ(HeaderColumnAt(1, w), 0);
  EXPECT_EQ(HeaderColumnAt(30, w), 0);
  EXPECT_EQ(HeaderColumnAt(31, w), 1);
  EXPECT_EQ(HeaderColumnAt(100000, w), 8);
}

TEST_F(RouteTableGlobals, TheNameHeaderSortsDownThenUp) {
  Fill({"1 ", FromUtf8("1А"), FromUtf8("1Б"), "10", "15", FromUtf8("1Г"), FromUtf8("9Г"), "2 "});
  // The sort column differs from the clicked one, so the click starts a new sort, and it starts
  // downward.
  SortColumn = 3;
  SortRouteTable(0);
  std::vector<std::string> names;
  for (int32_t r = 1; r < RouteTable.RowCount(); ++r) names.push_back(RouteTable.Cell(0, r));
  const std::vector<std::string> down = {FromUtf8("9Г"), FromUtf8("1Г"), "15", "10", "2 ",
                                         FromUtf8("1Б"), FromUtf8("1А"), "1 "};
  EXPECT_EQ(names, down);
  SortRouteTable(0);
  names.clear();
  for (int32_t r = 1; r < RouteTable.RowCount(); ++r) names.push_back(RouteTable.Cell(0, r));
  EXPECT_EQ(names, std::vector<std::string>(down.rbegin(), down.rend()));
  // Sorting moves only data rows; the header cell stays as RouteTableHeader gives it.
  EXPECT_EQ(RouteTable.Cell(0, 0), RouteTableHeader(0));
}

// Random tables against a reference sort; the header stays and the selected route keeps its row.
TEST_F(RouteTableGlobals, SortingMatchesAReferenceSortAndTheSelectionFollows) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    const int rows = 1 + static_cast<int>(random() % 40);
    std::vector<std::string> names, values;
    for (int k = 0; k < rows; ++k) {
      names.push_back(std::string(1, 'r').append(std::to_string(k)));  // "r" + ... trips a false -Wrestrict
      const int v = static_cast<int>(random() % 12);
      values.push_back(v == 11 ? "-" : std::to_string(v));
    }
    Fill(names, values);
    // Picks a random data row as the selection, so the test can check that the same name is still
    // selected after each sort.
    SelectedRow = 1 + static_cast<int32_t>(random() % rows);
    const std::string selected = RouteTable.Cell(0, SelectedRow);
    for (bool ascending : {false, true}) {
      // Two clicks on the same column flip the direction, descending first and then ascending.
      SortRouteTable(5);
      ASSERT_EQ(SortAscending, ascending);
      std::vector<double> got;
      for (int32_t r = 1; r < RouteTable.RowCount(); ++r) got.push_back(RouteCellValue(RouteTable.Cell(5, r)));
      std::vector<double> expected = got;
      if (ascending) std::sort(expected.begin(), expected.end());
      else std::sort(expected.begin(), expected.end(), std::greater<>());
      ASSERT_EQ(got, expected) << trial;
      ASSERT_EQ(RouteTable.Cell(0, SelectedRow), selected) << trial;
      ASSERT_EQ(RouteTable.Cell(5, 0), RouteTableHeader(5));
      ASSERT_EQ(RouteTable.RowCount(), rows + 1);
    }
    // Resetting the column makes the next trial's first click a new sort again.
    SortColumn = 0;  // the next trial's first click sorts downwards again
  }
}

TEST(RouteTableCells, CellsOutsideTheTableReadEmptyAndAreNeverWritten) {
  TRouteTable table;
  // Writes to a column past 8 or to a row past the end are dropped.
  table.SetCell(9, 1, "x");
  table.SetCell(0, 5, "x");
  table.SetCell(-1, 0, "x");
  EXPECT_EQ(table.Cell(9, 1), "");
  EXPECT_EQ(table.Cell(0, 5), "");
  EXPECT_EQ(table.Cell(0, -1), "");
  EXPECT_EQ(table.RowCount(), 2);
  table.RemoveLastRow();
  table.RemoveLastRow();
  // A default table has the header and one blank row. Removing rows stops at the header.
  EXPECT_EQ(table.RowCount(), 1);  // the header row stays
}

}  // namespace
