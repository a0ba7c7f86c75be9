// The cab window's sizes and the pause menu's choices, as plain data and functions: the table of
// full-screen modes, the aspect lock of a window, the line width of the head-up display, and what
// closing the pause menu applies.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class TTrum;

struct TDisplayMode {
  int32_t Width, Height;
};
// [WideScreen][mode]: the 4:3 set and the wide set.
extern const TDisplayMode DisplayModes[2][10];
constexpr int32_t DisplayModeCount = 10;
constexpr int32_t WindowItem = DisplayModeCount;        // "Окно", after the ten modes
constexpr int32_t SpeedItemCount = 12;                   // "Автопилот x" 1..1024, then manual
constexpr int32_t ManualItem = SpeedItemCount - 1;       // "ВРУЧНУЮ"

// The pause menu's lists, cp1251: the ten modes of the chosen set as "640x480", then "Окно";
// "Автопилот x1" .. "Автопилот x1024", then "ВРУЧНУЮ".
std::vector<std::string> DisplayModeItems(bool wideScreen);
std::vector<std::string> GameSpeedItems();
// The mode of the set nearest to (width, height); the first of equally near ones.
int32_t NearestDisplayMode(bool wideScreen, int32_t width, int32_t height);

// max(1, client height / 400): the width of the HUD's lines and points.
double HudScale(int32_t clientHeight);

struct TClientSize {
  int32_t Width, Height;
};
// The aspect lock of a windowed cab view: the client keeps the screen's proportions (the longer
// side shrinks) and is at least SmallestWindow. A size whose one side already is the other side at
// the screen's aspect (to the whole pixel) stays as it is, so the lock of a locked size is that
// size: a window given back its own size (by a window manager, or from config.txt) does not shrink.
TClientSize AspectLock(TClientSize client, TClientSize screen);
// The smallest client the aspect lock leaves: 320 pixels wide at the screen's aspect (what the
// window tells the window manager as its minimum).
TClientSize SmallestWindow(TClientSize screen);

// Closing the pause menu with a speed item: the autopilot at 2^item, or the player drives at
// real-time speed with the last item. Returns the game speed.
int32_t ApplyGameMode(int32_t speedItem, TTrum& player);

// The scene's visibility distances for a visibility setting in metres.
struct TVisibility {
  double Track, Tree, Object, Far;
};
TVisibility VisibilityFor(int32_t metres);
