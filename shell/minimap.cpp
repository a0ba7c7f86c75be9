#include "shell/minimap.h"

#include <map>
#include <memory>

// Until the map draws itself, its view is a black picture of the view's size.
namespace {
std::map<const TMap*, std::unique_ptr<platform::TBitmap>>& Views() {
  static std::map<const TMap*, std::unique_ptr<platform::TBitmap>> views;
  return views;
}
platform::TBitmap& ViewOf(const TMap& map) {
  auto& slot = Views()[&map];
  if (!slot) slot = std::make_unique<platform::TBitmap>();
  return *slot;
}
}  // namespace

void SetMapViewSize(TMap& map, int32_t width, int32_t height) {
  map.ViewWidth = width;
  map.ViewHeight = height;
  ViewOf(map).SetSize(width, height);
}

void DrawMapView(TMap& map) { ViewOf(map).Fill(0); }

const platform::TBitmap* MapViewBitmap(const TMap& map) { return &ViewOf(map); }
