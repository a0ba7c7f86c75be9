// The start window's string grid: draws the route table (its row 0 as the fixed header row) and
// passes row clicks, the keys that move the selection (Home and End to the first and last row), and
// header clicks on as the table's selection and sorting.
#pragma once
#include <FL/Fl_Table_Row.H>

#include <array>
#include <functional>

#include "shell/route_table.h"

class TRouteGrid : public Fl_Table_Row {
 public:
  TRouteGrid(int x, int y, int w, int h);
  // Rows and selection from RouteTable and SelectedRow.
  void Refresh();
  // The selected route's row shown selected and scrolled into view.
  void ShowSelection();
  void SetColumnWidths(const std::array<int32_t, RouteTableColumns>& widths);
  const std::array<int32_t, RouteTableColumns>& ColumnWidths() const { return Widths; }
  // The width of a cp1251 text in the grid's font.
  static int32_t TextWidth(const std::string& text1251);

  std::function<void(int32_t row)> OnSelectCell;         // a data row (1-based, as the table counts)
  std::function<void(int32_t x, int32_t y)> OnMouseDown;  // grid pixels

 protected:
  int handle(int event) override;
  void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;

 private:
  std::array<int32_t, RouteTableColumns> Widths{};
};
