// "Сохранить схему линий (&S)": the route-scheme window, which is built with the top view.
#include "shell/select_route.h"

void TSelectRoute::btRouteMapClick() {}
