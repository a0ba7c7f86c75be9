#include "cab/display.h"

#include <algorithm>

#include "platform/text1251.h"
#include "world/trums.h"

const TDisplayMode DisplayModes[2][10] = {
    {{320, 200}, {320, 240}, {400, 300}, {512, 384}, {640, 400}, {640, 480}, {800, 600}, {1024, 768},
     {1280, 1024}, {1600, 1200}},
    {{320, 200}, {640, 480}, {1024, 600}, {1280, 720}, {1280, 800}, {1440, 900}, {1600, 900}, {1680, 1050},
     {1920, 1080}, {1920, 1200}},
};

std::vector<std::string> DisplayModeItems(bool wideScreen) {
  std::vector<std::string> items;
  for (const TDisplayMode& m : DisplayModes[wideScreen ? 1 : 0])
    items.push_back(std::to_string(m.Width) + "x" + std::to_string(m.Height));
  items.push_back(platform::FromUtf8("Окно"));
  return items;
}

std::vector<std::string> GameSpeedItems() {
  std::vector<std::string> items;
  for (int32_t i = 0; i < SpeedItemCount - 1; ++i)
    items.push_back(platform::FromUtf8("Автопилот x") + std::to_string(1 << i));
  items.push_back(platform::FromUtf8("ВРУЧНУЮ"));
  return items;
}

int32_t NearestDisplayMode(bool wideScreen, int32_t width, int32_t height) {
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int32_t i = 0; i < DisplayModeCount; ++i) {
    const TDisplayMode& m = DisplayModes[wideScreen ? 1 : 0][i];
    const int64_t dx = m.Width - width, dy = m.Height - height;
    const int64_t d = dx * dx + dy * dy;
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

namespace {
constexpr int32_t SmallestWidth = 320;
}

double HudScale(int32_t clientHeight) { return std::max(1.0, clientHeight / 400.0); }

TClientSize AspectLock(TClientSize client, TClientSize screen) {
  if (screen.Width <= 0 || screen.Height <= 0) return client;
  const int64_t w = int64_t{client.Height} * screen.Width / screen.Height;
  const int64_t h = int64_t{client.Width} * screen.Height / screen.Width;
  // Each side is truncated from the other, so a locked size seldom has both: shrinking the other
  // side too would take a pixel off at every lock.
  const bool atAspect = w == client.Width || h == client.Height;
  if (!atAspect) {
    if (w < client.Width) client.Width = static_cast<int32_t>(w);
    else if (h < client.Height) client.Height = static_cast<int32_t>(h);
  }
  if (client.Width < SmallestWidth) client = SmallestWindow(screen);
  return client;
}

TClientSize SmallestWindow(TClientSize screen) {
  if (screen.Width <= 0 || screen.Height <= 0) return {SmallestWidth, SmallestWidth * 3 / 4};
  return {SmallestWidth, static_cast<int32_t>(int64_t{SmallestWidth} * screen.Height / screen.Width)};
}

int32_t ApplyGameMode(int32_t speedItem, TTrum& player) {
  if (speedItem < 0 || speedItem >= ManualItem) {
    player.OnAutopilot = false;
    return 1;
  }
  player.OnAutopilot = true;
  return 1 << speedItem;
}

TVisibility VisibilityFor(int32_t metres) {
  const double d = metres;
  return {d, d, d, 4 * d};
}
