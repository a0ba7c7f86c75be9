// "Сохранить схему линий (&S)": the route-scheme window on the loaded map.
#include "platform/gui/message_box.h"
#include "platform/text1251.h"
#include "shell/route_map.h"
#include "shell/run_start.h"
#include "shell/select_route.h"
#include "shell/start_state.h"

void TSelectRoute::btRouteMapClick() {
  // A map whose loading stopped half-way would show the scheme of the map before it.
  if (!MapReadyToRun(NoTrams)) {
    platform::MessageBox(platform::FromUtf8("Сначала выберите карту!"), platform::FromUtf8("Трамвай"));
    SelectMapClick();
    return;
  }
  if (RouteMap) RouteMap->ShowScheme();
}
