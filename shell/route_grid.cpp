#include "shell/route_grid.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/start_state.h"

namespace {
constexpr int kRowHeight = 16;
constexpr int kFontSize = 12;
}  // namespace

TRouteGrid::TRouteGrid(int x, int y, int w, int h) : Fl_Table_Row(x, y, w, h) {
  type(SELECT_SINGLE);
  col_header(1);
  col_header_height(kRowHeight);
  row_header(0);
  row_height_all(kRowHeight);
  cols(RouteTableColumns);
  col_resize(0);
  row_resize(0);
  selection_color(FL_SELECTION_COLOR);
  color(FL_BACKGROUND2_COLOR);
  when(FL_WHEN_CHANGED);
  callback([](Fl_Widget* w, void*) {
    auto* grid = static_cast<TRouteGrid*>(w);
    if (grid->callback_context() == CONTEXT_CELL && grid->OnSelectCell) grid->OnSelectCell(grid->callback_row() + 1);
  });
  end();
  Refresh();
}

int32_t TRouteGrid::TextWidth(const std::string& text1251) {
  fl_font(platform::SansFont, kFontSize);
  return static_cast<int32_t>(fl_width(platform::ToUtf8(text1251).c_str()));
}

void TRouteGrid::SetColumnWidths(const std::array<int32_t, RouteTableColumns>& widths) {
  Widths = widths;
  for (int c = 0; c < RouteTableColumns; ++c) col_width(c, widths[c]);
}

void TRouteGrid::Refresh() {
  rows(std::max(RouteTable.RowCount() - 1, 0));
  row_height_all(kRowHeight);  // rows added since take the toolkit's default height otherwise
  ShowSelection();
}

void TRouteGrid::ShowSelection() {
  select_all_rows(0);
  if (SelectionEnabled && SelectedRow >= 1 && SelectedRow < RouteTable.RowCount()) {
    const int row = SelectedRow - 1;
    select_row(row, 1);
    // The keys go on from here: the table's own cursor would stay on the row the keys last stood
    // on, which a sort has given to another route.
    set_selection(row, 0, row, 0);
    int top, bottom, left, right;
    visible_cells(top, bottom, left, right);
    if (row < top) row_position(row);
    else if (row > bottom) row_position(std::max(0, row - (bottom - top)));
  }
  redraw();
}

int TRouteGrid::handle(int event) {
  // A click brings the keys to the table, wherever they went before.
  if (event == FL_PUSH && Fl::focus() != this) take_focus();
  if (event == FL_PUSH && OnMouseDown) {
    // Grid pixels: the header row spans y 0..15 of the grid's client area.
    const int gx = Fl::event_x() - x() - Fl::box_dx(box());
    const int gy = Fl::event_y() - y() - Fl::box_dy(box());
    if (gy < kRowHeight) {
      OnMouseDown(gx, gy);
      return 1;
    }
  }
  // Home and End go to the first and the last route, as in any list of rows; the table's own keys
  // would go to the first and last column and scroll the route numbers out of sight.
  if (event == FL_KEYBOARD && (Fl::event_key() == FL_Home || Fl::event_key() == FL_End) &&
      !Fl::event_state(FL_ALT | FL_META) && rows() > 0) {
    if (OnSelectCell) OnSelectCell(Fl::event_key() == FL_Home ? 1 : rows());
    return 1;
  }
  return Fl_Table_Row::handle(event);
}

void TRouteGrid::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) {
  switch (context) {
    case CONTEXT_STARTPAGE: fl_font(platform::SansFont, kFontSize); return;
    case CONTEXT_COL_HEADER: {
      fl_push_clip(x, y, w, h);
      fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
      fl_color(FL_FOREGROUND_COLOR);
      fl_font(platform::SansFont, kFontSize);
      fl_draw(platform::ToUtf8(RouteTable.Cell(column, 0)).c_str(), x + 3, y, w - 3, h, FL_ALIGN_LEFT, nullptr, 0);
      fl_pop_clip();
      return;
    }
    case CONTEXT_CELL: {
      fl_push_clip(x, y, w, h);
      const bool selected = row_selected(row) == 1;
      fl_color(selected ? selection_color() : FL_BACKGROUND2_COLOR);
      fl_rectf(x, y, w, h);
      fl_color(selected ? fl_contrast(FL_FOREGROUND_COLOR, selection_color()) : FL_FOREGROUND_COLOR);
      fl_font(platform::SansFont, kFontSize);
      fl_draw(platform::ToUtf8(RouteTable.Cell(column, row + 1)).c_str(), x + 3, y, w - 3, h, FL_ALIGN_LEFT,
              nullptr, 0);
      fl_pop_clip();
      return;
    }
    default: return;
  }
}
