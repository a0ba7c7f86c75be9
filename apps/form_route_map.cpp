// The route-scheme window, made once at start.
#include "apps/later_forms.h"
#include "shell/route_map.h"

void CreateRouteMapForm() { RouteMap = new TRouteMap; }
