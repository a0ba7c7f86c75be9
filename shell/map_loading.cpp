/*
 * Loads the current map for the start window in a fixed order: models, rail connections, route
 * paths, speed limits, then the route table and tram count. Progress and errors go through the
 * view's optional callbacks, and each failing step resets the start state through Stop.
 */
#include "shell/map_loading.h"

#include "models/library.h"
#include "platform/gui/message_box.h"
#include "platform/report.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/route_table.h"
#include "shell/start_state.h"
#include "world/map.h"
#include "world/map_models.h"
#include "world/trums.h"

using platform::FromUtf8;

namespace {

void Caption(const TLoadingView& view, const std::string& text) {
  if (view.SetCaption) view.SetCaption(text);
}

// The model loading posts its errors as a report; they go to the error window.
void ShowReports(const TLoadingView& view) {
  // Errors go to the error window when the view has one; information, and errors without it, go to
  // a message box.
  for (const platform::TReport& report : platform::TakeReports()) {
    if (report.Kind == platform::TReportKind::Error && view.ShowError) view.ShowError(report.Text);
    else platform::MessageBox(report.Text, report.Caption);
  }
}

// A load that stops leaves nothing that a start could run.
bool Stop(const TLoadingView& view) {
  // Clears what a start reads and returns false, so a failing step can end with return Stop(view).
  NoTrams = true;
  SelectionEnabled = false;
  SelectedRow = 1;
  TrumTotal = 0;
  Caption(view, StartCaption());
  return false;
}

}  // namespace

const std::string& StartCaption() {
  static const std::string caption = FromUtf8("Трамвай");
  return caption;
}

bool ReportUnreadCommandLineMap(const std::string& named) {
  // Reports only when a name was given and Map exists and reports IsNew(); the result says whether
  // a box was shown.
  if (named.empty() || !Map || !Map->IsNew()) return false;
  platform::MessageBox(platform::FromUtf8("Не удаётся прочитать карту ") + named, StartCaption(),
                       platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
  return true;
}

bool LoadCurrentMap(const TLoadingView& view, bool rememberRoute) {
  TMap& map = *Map;
  // The start state is cleared before anything loads, so a stop at any later step leaves no table
  // or selection from an earlier map.
  map.FreeConnections();
  RouteTable.Reset();
  SelectedRow = 1;
  SelectionEnabled = false;
  NoTrams = true;

  // The view frame that the drawing outlines falls outside the minimap.
  map.ViewX = -1000;
  map.ViewY = -1000;
  if (view.DrawMinimap) view.DrawMinimap();

  Caption(view, FromUtf8("Составление таблицы связей между рельсами..."));
  TrumTotal = 0;
  FreeAllModels();

  Caption(view, FromUtf8("Загрузка моделей..."));
  map.LoadModels(view.SetCaption);
  map.RemoveMissingObjects();
  ShowReports(view);

  // Any result of zero or more counts as a rail error.
  if (map.BuildConnections(view.SetCaption) >= 0) {
    platform::MessageBox(FromUtf8("Ошибка с рельсами!\r\nПроверьте карту в редакторе"), StartCaption(),
                         platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
    return Stop(view);
  }

  Caption(view, FromUtf8("Прокладка маршрутов..."));
  std::string errors;
  for (int32_t d = 0; d < RouteDigitCount; ++d)
    for (int32_t s = 0; s < RouteSuffixCount; ++s) {
      TRoute& route = map.Routes[d][s];
      // Routes with at most one point are skipped; after the search a negative ChoiceCount marks a
      // route that could not be laid, and all such routes go into one box.
      if (route.PointCount <= 1) continue;
      map.FindRoutePath(d, s);
      if (route.ChoiceCount < 0)
        errors += FromUtf8("Не удаётся проложить маршрут номер ") + RouteDigits[d] + RouteSuffixes[s] + "\r\n";
    }
  if (!errors.empty()) {
    platform::MessageBox(errors + FromUtf8("Проверьте карту в редакторе."), StartCaption(), platform::TBoxButtons::Ok,
                         platform::TBoxIcon::Error);
    return Stop(view);
  }

  map.CalcStopIntensity();
  Caption(view, FromUtf8("Установка безопасных скоростей..."));
  map.CalcSpeedLimits();

  const std::string filling = FromUtf8("Вывод таблицы маршрутов...");
  Caption(view, filling);
  for (const auto& [d, s] : RouteTableOrder()) {
    AddToTable(map, RouteTable, d, s);
    Caption(view, filling + " (" + RouteDigits[d] + RouteSuffixes[s] + ")");
  }
  if (RouteTable.RowCount() > 2) RouteTable.RemoveLastRow();
  if (LimitPlannedTrams(map, RouteTable))
    platform::MessageBox(FromUtf8("Маршруты планируют больше 1024 вагонов: число нарядов уменьшено до 1024."),
                         StartCaption());

  // With rememberRoute the row comes from the route saved in the config; otherwise the first row
  // is taken.
  SelectedRow = rememberRoute ? FindRouteRow(LastRouteName) : 1;
  SelectionEnabled = true;
  ParseSelectedRoute();
  map.ClearMarks();
  map.MarkRoute(SelectedDigit, SelectedSuffix);
  if (view.DrawMinimap) view.DrawMinimap();

  Caption(view, StartCaption());
  TrumTotal = 0;
  // Say two routes plan 3 and 0 trams: TrumTotal is 3 and the load succeeds, while a total of 0
  // leaves NoTrams set and returns false.
  for (const auto& digit : map.Routes)
    for (const TRoute& route : digit) TrumTotal += route.TrumsPlanned;
  NoTrams = TrumTotal == 0;
  return !NoTrams;
}
