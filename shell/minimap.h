// The map's own 2-D drawing as the start window and the map chooser use it: the whole network
// scaled into the view bitmap, with marked rails (the selected route) highlighted.
#pragma once
#include "platform/bitmap.h"
#include "world/map.h"

void SetMapViewSize(TMap& map, int32_t width, int32_t height);
void DrawMapView(TMap& map);
const platform::TBitmap* MapViewBitmap(const TMap& map);
