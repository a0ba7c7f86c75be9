// The route table: one row per route of the loaded map with its stops, length, round trip, headway
// and trams. Building a row settles how many trams the route runs and its rounded headway. The
// rows and their sorting are plain data here; the start window's grid only draws them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/map.h"

constexpr int32_t RouteTableColumns = 9;

class TRouteTable {
 public:
  TRouteTable() { Reset(); }
  // Two rows: the nine headers and one empty row.
  void Reset();
  int32_t RowCount() const { return static_cast<int32_t>(Rows.size()); }
  // Cells outside the table read as empty and are never written.
  const std::string& Cell(int32_t column, int32_t row) const;
  void SetCell(int32_t column, int32_t row, std::string text);
  void AddRow() { Rows.emplace_back(); }
  void RemoveLastRow() {
    if (Rows.size() > 1) Rows.pop_back();
  }
  void SwapRows(int32_t a, int32_t b);

 private:
  std::vector<std::array<std::string, RouteTableColumns>> Rows;
};

extern TRouteTable RouteTable;

// cp1251 header of a column: "№", "Остановок", ...
const std::string& RouteTableHeader(int32_t column);

// Adds the row of route (digit, suffix) of the map, or only zeroes its planned trams when the route
// has fewer than two way points. Lays the route again and times it.
void AddToTable(TMap& map, TRouteTable& table, int32_t digit, int32_t suffix);
// The order in which the loading fills the table: names ending in a space, "А", "Б", then "0".."9",
// then "Г", each group by digit.
std::vector<std::pair<int32_t, int32_t>> RouteTableOrder();
// The fleet holds MaxTrums trams: when the routes plan more, the planned trams are cut in table
// order (every route keeps at least one) and the rows and headways follow. True when it cut.
bool LimitPlannedTrams(TMap& map, TRouteTable& table);

// The first data row whose name cell equals name exactly; 1 when none does.
int32_t FindRouteRow(const std::string& name);
// SelectedDigit and SelectedSuffix from the name cell of SelectedRow.
void ParseSelectedRoute();
// A click on a data row: selects its route and marks it on the map (only while SelectionEnabled).
// True when the selection changed.
bool SelectRouteRow(TMap& map, int32_t row);

// Sorting by a header column.
std::string RouteNameSortKey(const std::string& text);
double RouteCellValue(const std::string& text);  // the leading number of a key, 0 when none
bool RouteRowLess(int32_t a, int32_t b);
void SwapRouteRows(std::vector<int32_t>& order, int32_t i, int32_t j);
void SortRouteRows(std::vector<int32_t>& order, int32_t first, int32_t last);
// The column a header click at x falls in (-1 at x <= 0), given the column widths.
int32_t HeaderColumnAt(int32_t x, const std::array<int32_t, RouteTableColumns>& widths);
// A click on header column: the first click orders the largest first, the next click reverses.
void SortRouteTable(int32_t column);
