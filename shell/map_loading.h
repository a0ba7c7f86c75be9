// Preparing a chosen map for a run, step by step, each step announced in the start window's
// caption: models, rail connections, routes, stop loads and speeds, the route table. Runs without
// a display: the window passes in how the steps are shown.
#pragma once
#include <functional>
#include <string>

struct TLoadingView {
  std::function<void(const std::string& caption1251)> SetCaption;  // shown at once
  std::function<void()> DrawMinimap;  // the minimap redrawn from the map's view
  std::function<void(const std::string& text1251)> ShowError;  // the error window
};

// The start window's caption when nothing runs: "Трамвай".
const std::string& StartCaption();

// Loads the current Map. True when the map is ready to run. On any stop the table is left with its
// headers and one empty row, nothing is selectable and no tram is planned (NoTrams).
// rememberRoute: the map of the previous run was chosen again, so its route is selected again.
bool LoadCurrentMap(const TLoadingView& view, bool rememberRoute);

// A map named on the command line that could not be read (the start-up made a new map in its
// place) is said so, as the map chooser says it of a file it cannot read. False when there was
// nothing to say.
bool ReportUnreadCommandLineMap(const std::string& named1251);
