/*
 * Holds the route table as rows of cp1251 strings, fills it from the map's routes, caps the fleet,
 * tracks the selected route and sorts rows by a clicked column. Row 0 always holds the headers and
 * the last row is kept empty: AddToTable writes into that last row and then appends a new empty
 * one, so the grid shows RowCount() - 1 data rows. Selection and sorting work on the global
 * RouteTable together with SelectedRow, SortColumn and SortAscending. Sorting moves SelectedRow
 * along with its row, so the selection follows its route.
 */
#include "shell/route_table.h"

#include <algorithm>
#include <cstdlib>

#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/text1251.h"
#include "shell/start_state.h"
#include "world/network.h"
#include "world/trums.h"

TRouteTable RouteTable;

namespace {

// Out-of-range reads return a reference to this one static string, so Cell never returns a
// dangling reference.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

const std::array<std::string, RouteTableColumns>& Headers() {
  static const std::array<std::string, RouteTableColumns> headers = {
      platform::FromUtf8("№"),          platform::FromUtf8("Остановок"),    platform::FromUtf8("Длина (м)"),
      platform::FromUtf8("Ср. перегон"), platform::FromUtf8("Время(мин)"),   platform::FromUtf8("Ср. скорость"),
      platform::FromUtf8("Интервал"),    platform::FromUtf8("Вагонов"),      platform::FromUtf8("Нарядов")};
  return headers;
}

std::string RouteName(int32_t digit, int32_t suffix) {
  return std::string(1, RouteDigits[digit]) + RouteSuffixes[suffix];
}

constexpr int32_t kCargoSuffix = 13;  // "Г"

}  // namespace

// ---------------------------------------------------------------- the table's cells

void TRouteTable::Reset() {
  // Both rows are cleared first, so the trailing data row starts with nine empty cells.
  Rows.assign(2, {});
  Rows[0] = Headers();
}

const std::string& TRouteTable::Cell(int32_t column, int32_t row) const {
  if (column < 0 || column >= RouteTableColumns || row < 0 || row >= RowCount()) return EmptyText();
  return Rows[row][column];
}

void TRouteTable::SetCell(int32_t column, int32_t row, std::string text) {
  if (column < 0 || column >= RouteTableColumns || row < 0 || row >= RowCount()) return;
  Rows[row][column] = std::move(text);
}

void TRouteTable::SwapRows(int32_t a, int32_t b) {
  if (a < 0 || b < 0 || a >= RowCount() || b >= RowCount()) return;
  std::swap(Rows[a], Rows[b]);
}

const std::string& RouteTableHeader(int32_t column) {
  return column >= 0 && column < RouteTableColumns ? Headers()[column] : EmptyText();
}

// ---------------------------------------------------------------- filling

void AddToTable(TMap& map, TRouteTable& table, int32_t d, int32_t s) {
  TRoute& route = map.Routes[d][s];
  if (route.PointCount < 2) {
    route.TrumsPlanned = 0;
    return;
  }
  map.FindRoutePath(d, s);
  map.CalcRouteTimes(d, s);
  const double t = route.RoundTrip;
  // Walking the route for its length also notes whether it takes a third way.
  const double length = map.RouteSum(d, s, RailLength);
  // The trailing empty row takes this route, and AddRow below restores the empty row at the end.
  const int32_t row = table.RowCount() - 1;
  std::string name = RouteName(d, s);
  if (route.ThirdWayUsed) name += " <>";
  if (route.Express) name += " !";
  table.SetCell(0, row, name);
  table.AddRow();
  table.SetCell(2, row, std::to_string(platform::RoundToInt(length)));
  // The stop tables hold at most MaxStops; the route runs on what they hold.
  route.StopCount = map.CountRouteStops(d, s);
  // Cargo routes leave the stop, stretch, time and speed cells empty but still get headway, cars
  // and trams.
  if (s != kCargoSuffix) {
    // Dividing by 1500 gives minutes at 25 steps a second. For example, a round trip of 48000
    // gives 32 minutes, and with a length of 9600 the speed is 9600 / 48000 * 25 * 3.6 = 18.
    table.SetCell(4, row, std::to_string(platform::RoundToInt(t / 1500)));
    table.SetCell(5, row, t > 0 ? std::to_string(platform::RoundToInt(length / t * 25 * 3.6)) : "-");
    const double stops = map.RouteSum(d, s, RailHasStop);
    table.SetCell(1, row, std::to_string(platform::RoundToInt(stops)));
    table.SetCell(3, row, stops > 0 ? std::to_string(platform::RoundToInt(length / stops)) : "-");
  }
  // A route runs at least one tram; a headway of 0 gives one tram.
  int32_t n = route.Interval > 0 ? platform::RoundToInt(t / 1500 / route.Interval) : 1;
  // The headway is then rederived from the whole number of trams. For example, 32 minutes with
  // headway 7 gives round(4.57) = 5 trams and a new headway of round(6.4) = 6.
  if (n < 1) n = 1;
  route.TrumsPlanned = n;
  // The stored headway is at least 1 minute, even when the trams outnumber the minutes of the
  // round trip.
  route.Interval = std::max(1, platform::RoundToInt(t / 1500 / n));
  table.SetCell(6, row, std::to_string(route.Interval));
  table.SetCell(7, row, std::to_string(route.Cars));
  table.SetCell(8, row, std::to_string(n));
}

// The same order as RouteSchemeNames: suffixes 0, 11 and 12 for each digit, then 1 to 10, then the
// cargo suffix 13.
std::vector<std::pair<int32_t, int32_t>> RouteTableOrder() {
  std::vector<std::pair<int32_t, int32_t>> order;
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s : {0, 11, 12}) order.emplace_back(d, s);
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 1; s <= 10; ++s) order.emplace_back(d, s);
  for (int32_t d = 0; d < RouteDigitCount; ++d) order.emplace_back(d, kCargoSuffix);
  return order;
}

bool LimitPlannedTrams(TMap& map, TRouteTable& table) {
  struct Entry {
    int32_t Row;
    TRoute* Route;
  };
  std::vector<Entry> rows;
  int64_t total = 0;
  // Only the first two characters of a name are read, so marks such as " <>" or " !" after them do
  // not matter; rows whose characters match no digit or suffix are left out of the total and the
  // cut.
  for (int32_t row = 1; row < table.RowCount(); ++row) {
    const std::string& name = table.Cell(0, row);
    if (name.size() < 2) continue;
    const size_t d = RouteDigits.find(name[0]), s = RouteSuffixes.find(name[1]);
    if (d == std::string::npos || s == std::string::npos) continue;
    TRoute& route = map.Routes[d][s];
    rows.push_back({row, &route});
    total += route.TrumsPlanned;
  }
  if (total <= MaxTrums) return false;
  int64_t left = MaxTrums;
  for (size_t k = 0; k < rows.size(); ++k) {
    TRoute& route = *rows[k].Route;
    // Each later route is owed one tram, so this one can take at most what is left minus their
    // count. With a cap of 10 and plans of 6, 5 and 4, the routes keep 6, then min(5, 10 - 6 - 1)
    // = 3, then 1.
    const int64_t stillToCome = static_cast<int64_t>(rows.size() - k - 1);  // each keeps one tram
    // When even one tram per route exceeds the cap, the lower clamp still gives each route one
    // tram.
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(route.TrumsPlanned, left - stillToCome), 1, MaxTrums));
    if (n != route.TrumsPlanned) {
      route.TrumsPlanned = n;
      // The headway is recomputed from the round trip in minutes, as AddToTable does, and only
      // changed rows are rewritten.
      route.Interval = std::max(1, platform::RoundToInt(route.RoundTrip / 1500.0 / n));
      table.SetCell(6, rows[k].Row, std::to_string(route.Interval));
      table.SetCell(8, rows[k].Row, std::to_string(n));
    }
    left -= n;
  }
  return true;
}

// ---------------------------------------------------------------- selection

int32_t FindRouteRow(const std::string& name) {
  for (int32_t row = 1; row < RouteTable.RowCount(); ++row)
    if (RouteTable.Cell(0, row) == name) return row;
  // A missing name falls back to the first data row rather than to a sentinel.
  return 1;
}

void ParseSelectedRoute() {
  const std::string& name = RouteTable.Cell(0, SelectedRow);
  // A name too short to parse leaves the previous SelectedDigit and SelectedSuffix in place;
  // unknown characters read as index 0.
  if (name.size() < 2) return;
  const size_t d = RouteDigits.find(name[0]), s = RouteSuffixes.find(name[1]);
  SelectedDigit = static_cast<uint8_t>(d == std::string::npos ? 0 : d);
  SelectedSuffix = static_cast<uint8_t>(s == std::string::npos ? 0 : s);
}

bool SelectRouteRow(TMap& map, int32_t row) {
  if (!SelectionEnabled) return false;
  // Clearing first keeps exactly one route marked. True is returned even when the same row is
  // clicked again.
  map.ClearMarks();
  SelectedRow = row;
  ParseSelectedRoute();
  map.MarkRoute(SelectedDigit, SelectedSuffix);
  return true;
}

// ---------------------------------------------------------------- sorting

std::string RouteNameSortKey(const std::string& text) {
  if (text.size() < 2) return text;
  const char second = text[1];
  // The key makes variants sort right after their number: "1 " reads as 1, "1А" as 1.1, "1Б" as
  // 1.2, "12" as 12 and "1Г" as 100.
  if (second == ' ') return text.substr(0, 1);
  if (second == RouteSuffixes[11]) return text.substr(0, 1) + ".1";  // "А"
  if (second == RouteSuffixes[12]) return text.substr(0, 1) + ".2";  // "Б"
  if (second == RouteSuffixes[13]) return text.substr(0, 1) + "00";  // "Г"
  return text;
}

double RouteCellValue(const std::string& text) {
  // Only a plain decimal number counts: "-", empty cells and marks after a name read as their
  // leading digits or 0.
  size_t i = 0;
  while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || (i == 0 && text[i] == '-'))) ++i;
  const std::string number = text.substr(0, i);
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  return end == number.c_str() ? 0 : value;
}

bool RouteRowLess(int32_t a, int32_t b) {
  const double x = RouteCellValue(RouteNameSortKey(RouteTable.Cell(SortColumn, a)));
  const double y = RouteCellValue(RouteNameSortKey(RouteTable.Cell(SortColumn, b)));
  // Equal values are never less. When SortAscending is false, (x < y) == false holds exactly when
  // x > y, so larger values come first.
  return ((x < y) == SortAscending) && x != y;
}

void SwapRouteRows(std::vector<int32_t>& order, int32_t i, int32_t j) {
  const int32_t a = order[i], b = order[j];
  RouteTable.SwapRows(a, b);
  if (SelectedRow == a) SelectedRow = b;
  else if (SelectedRow == b) SelectedRow = a;
  std::swap(order[i], order[j]);
}

void SortRouteRows(std::vector<int32_t>& order, int32_t first, int32_t last) {
  if (first >= last) return;
  // The pivot is a row index, and only the order vector is permuted during the sort, so the pivot
  // row's value stays fixed throughout the partition.
  const int32_t pivot = order[first + platform::Random(last - first + 1)];
  int32_t i = first, j = last;
  // This is a Hoare-style partition: the scans stop at the pivot's value, so they never run past
  // first or last.
  do {
    while (RouteRowLess(order[i], pivot)) ++i;
    while (RouteRowLess(pivot, order[j])) --j;
    if (i <= j) {
      std::swap(order[i], order[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  SortRouteRows(order, first, j);
  SortRouteRows(order, i, last);
}

int32_t HeaderColumnAt(int32_t x, const std::array<int32_t, RouteTableColumns>& widths) {
  int32_t column = 0;
  while (x > 0 && column < RouteTableColumns) x -= widths[column++];
  // With widths 40 and 60, x = 50 subtracts 40 (10 is left) and then 60, giving column 1. An x at
  // or below 0 gives -1, and an x past every column gives the last column.
  return column - 1;
}

void SortRouteTable(int32_t column) {
  // A new column starts with the largest first, and a repeated click flips the direction.
  SortAscending = column == SortColumn ? !SortAscending : false;
  SortColumn = column;
  const int32_t rows = RouteTable.RowCount();
  std::vector<int32_t> order(rows);
  for (int32_t k = 0; k < rows; ++k) order[k] = k;
  // Row 0, the header, is left out of the sort and stays at position 0.
  SortRouteRows(order, 1, rows - 1);
  // The sorted order names, for each position, the row that belongs there; swaps put them there.
  for (int32_t i = 0; i < rows; ++i)
    while (order[i] != i) SwapRouteRows(order, i, order[i]);
}
