#include "shell/select_route.h"

#include <FL/Fl.H>

#include <algorithm>

#include "models/folders.h"
#include "models/library.h"
#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/error_window.h"
#include "shell/help_game.h"
#include "shell/map_list.h"
#include "shell/map_loading.h"
#include "shell/route_table.h"
#include "shell/select_map.h"
#include "shell/start_state.h"
#include "world/map.h"

using platform::FromUtf8;

TSelectRoute* SelectRoute = nullptr;

namespace {

// The form's layout: the table on the left, a column of 200 pixels on the right.
constexpr int kClientWidth = 843, kClientHeight = 525;
constexpr int kColumn = 200, kMinimap = 200, kButtonHeight = 24, kCheckHeight = 19;
constexpr int kFontSize = 12;

template <class Widget>
Widget* Make(int y, int w, int h, const char* captionUtf8) {
  auto* widget = new Widget(kClientWidth - kColumn, y, w, h);
  platform::SetLabel(*widget, FromUtf8(captionUtf8));
  widget->labelfont(platform::SansFont);
  widget->labelsize(kFontSize);
  return widget;
}

#define KANDOR_HANDLER(method) [](Fl_Widget*, void* self) { static_cast<TSelectRoute*>(self)->method(); }

}  // namespace

const std::string& AboutText() {
  static const std::string text = FromUtf8(
      "Kandor 1.0\r\n"
      "Городской трамвай: сеть линий, маршруты, расписание, вид сверху и вид из кабины.\r\n\r\n"
      "Программа и модели: разработчики Kandor, 2026.");
  return text;
}

TSelectRoute::TSelectRoute() : Fl_Double_Window(kClientWidth, kClientHeight) {
  SetCaption(StartCaption());
  RouteTable = new TRouteGrid(0, 0, kClientWidth - kColumn, kClientHeight);
  RouteTable->OnSelectCell = [this](int32_t row) { RouteTableSelectCell(1, row); };
  RouteTable->OnMouseDown = [this](int32_t x, int32_t y) { RouteTableMouseDown(x, y); };
  MapPB = new platform::TBitmapBox(kClientWidth - kColumn, 0, kMinimap, kMinimap);
  Help = Make<Fl_Button>(204, kColumn, kButtonHeight, "Помощь (&H)");
  Help->callback(KANDOR_HANDLER(HelpClick), this);
  btAuthor = Make<Fl_Button>(228, kColumn, kButtonHeight, "О программе... (&A)");
  btAuthor->callback(KANDOR_HANDLER(btAuthorClick), this);
  SelectMap = Make<Fl_Button>(267, kColumn, kButtonHeight, "Выбрать карту... (&O)");
  SelectMap->callback(KANDOR_HANDLER(SelectMapClick), this);
  btRouteMap = Make<Fl_Button>(291, kColumn, kButtonHeight, "Сохранить схему линий (&S)");
  btRouteMap->callback(KANDOR_HANDLER(btRouteMapClick), this);
  cbElectroLeft = Make<Fl_Check_Button>(327, kColumn, kCheckHeight, "Под током - налево (&L)");
  cbMouseControls = Make<Fl_Check_Button>(351, 197, kCheckHeight, "Управление мышкой (&M)");
  Start = Make<Fl_Button>(392, kColumn, kButtonHeight, "Вид сверху (&V)");
  Start->callback(KANDOR_HANDLER(StartClick), this);
  StartGame = Make<Fl_Button>(416, kColumn, kButtonHeight, "Начать игру (&G)");
  StartGame->callback(KANDOR_HANDLER(StartGameClick), this);
  btClose = Make<Fl_Button>(453, kColumn, kButtonHeight, "Выход (&Q)");
  btClose->callback(KANDOR_HANDLER(btCloseClick), this);
  end();
  for (Fl_Widget* control : {static_cast<Fl_Widget*>(MapPB), static_cast<Fl_Widget*>(Help),
                             static_cast<Fl_Widget*>(btAuthor), static_cast<Fl_Widget*>(SelectMap),
                             static_cast<Fl_Widget*>(btRouteMap), static_cast<Fl_Widget*>(cbElectroLeft),
                             static_cast<Fl_Widget*>(cbMouseControls), static_cast<Fl_Widget*>(Start),
                             static_cast<Fl_Widget*>(StartGame), static_cast<Fl_Widget*>(btClose)})
    Column.push_back({control, control->y(), control->w(), control->h()});
  // Escape and the close box ask as "Выход (&Q)" does.
  callback(KANDOR_HANDLER(btCloseClick), this);

  HelpRead = ConfigFound;
  PreloadModels = false;  // from now on models load on demand
  ::RouteTable.Reset();
  std::array<int32_t, RouteTableColumns> widths{};
  TableWidth = 4;
  for (int32_t c = 0; c < RouteTableColumns; ++c) {
    const int32_t text = TRouteGrid::TextWidth(RouteTableHeader(c));
    widths[c] = (c == 0 ? 3 * text : text) + 10;
    TableWidth += widths[c];
  }
  RouteTable->SetColumnWidths(widths);
  cbElectroLeft->value(ElectroLeftSetting);
  cbMouseControls->value(MouseControlSetting);
  resizable(this);
  resize(x(), y(), std::max(w(), TableWidth + kColumn), h());
  platform::SizeRangeOnScreen(*this, MinimumWidth(), MinimumHeight());
  platform::CentreOnScreen(*this);
}

TSelectRoute::~TSelectRoute() {
  FreeAllModels();
  // Without a map on the table (none was chosen, or it failed to load) the route chosen last is kept:
  // the header's "№" or an empty row would take its place and it would never be selected again. So
  // it is with a map named on the command line from outside the chooser's list: the remembered map
  // stays, and a route of another map would take the place of its own.
  if (RouteRemembered && SelectionEnabled && SelectedRow > 0) LastRouteName = ::RouteTable.Cell(0, SelectedRow);
  ElectroLeftSetting = cbElectroLeft->value() != 0;
  MouseControlSetting = cbMouseControls->value() != 0;
}

void TSelectRoute::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  // The toolkit has scaled every child; the column keeps its own sizes and only moves sideways.
  const int left = w - kColumn;
  for (const TPlace& place : Column) place.Control->resize(left, place.Y, place.W, place.H);
  RouteTable->resize(0, 0, left, h);
}

int TSelectRoute::MinimumWidth() const { return TableWidth + kColumn; }

void TSelectRoute::SetCaption(const std::string& caption1251) { platform::ShowCaptionNow(*this, caption1251); }

void TSelectRoute::HelpClick() {
  HelpRead = true;
  HelpGame->ShowHelp();
}

void TSelectRoute::btAuthorClick() { platform::MessageBox(AboutText(), FromUtf8("О программе")); }

void TSelectRoute::SelectMapClick() {
  const bool chosen = ChooseMap();
  // The chooser may have replaced the map object whose view the minimap shows.
  MapPB->SetBitmap(Map ? &Map->ViewBitmap : nullptr);
  if (!chosen) return;
  RouteRemembered = true;  // the chooser remembers the chosen map at exit
  LoadMap(ChosenMapName == LastMapName);
}

void TSelectRoute::LoadCommandLineMap() {
  if (!Map || Map->IsNew()) return;
  // A map of the chooser's list counts as chosen there: the chooser shows it selected, and it is
  // remembered at exit with the route chosen on it, so that the next start on the same command line
  // selects that route again. A map from elsewhere leaves the remembered map and its route alone.
  const std::string entry = MapListEntryOf(ProgramFolder, Map->FileName);
  RouteRemembered = !entry.empty();
  if (RouteRemembered) ChosenMapName = entry;
  LoadMap(RouteRemembered && entry == LastMapName);
}

bool TSelectRoute::LoadMap(bool rememberRoute) {
  TLoadingView view;
  view.SetCaption = [this](const std::string& caption) { SetCaption(caption); };
  view.DrawMinimap = [this] { ShowMinimap(); };
  view.ShowError = [](const std::string& text) { fError->ShowError(text); };
  // The steps run inside this handler: nothing may start another load or a run meanwhile.
  deactivate();
  const bool ok = LoadCurrentMap(view, rememberRoute);
  activate();
  RouteTable->Refresh();
  return ok;
}

void TSelectRoute::ShowMinimap() {
  Map->SetViewSize(kMinimap, kMinimap);
  Map->DrawView();
  MapPB->SetBitmap(&Map->ViewBitmap);
  MapPB->redraw();
}

void TSelectRoute::btCloseClick() {
  if (!FormCloseQuery()) return;
  FormClose();
  hide();
}

bool TSelectRoute::FormCloseQuery() {
  if (PreRunActive) {
    StopRequested = true;
    return false;
  }
  return true;
}

void TSelectRoute::FormClose() {
  if (Map) Map->FreeConnections();
}

void TSelectRoute::RouteTableSelectCell(int32_t, int32_t row) {
  if (!SelectRouteRow(*Map, row)) return;
  RouteTable->ShowSelection();  // the keys move the grid's current row without selecting it
  ShowMinimap();
}

void TSelectRoute::RouteTableMouseDown(int32_t x, int32_t y) {
  if (y >= 16) return;  // only the header row sorts
  SortRouteTable(HeaderColumnAt(x, RouteTable->ColumnWidths()));
  RouteTable->Refresh();
}
