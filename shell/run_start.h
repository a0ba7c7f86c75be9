// The two starts of the start window, step by step: the top view ("Вид сверху") and a game ("Начать
// игру"). Each checks what it needs, creates the fleet, runs the world ahead, chooses the user's
// tram, shows its window modally and frees the fleet afterwards. The start window is reached only
// through TStartWindowSide and the cab view only through GameSeam, so both starts run headless.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "shell/run_ahead.h"

// What the starts need of the start window. Texts are cp1251. Empty callbacks do nothing.
struct TStartWindowSide {
  TRunAheadWindow RunAhead;  // its PreRunActive and StopRequested are the window's
  bool* HelpRead = nullptr;
  bool* NoTrams = nullptr;
  std::function<bool()> ElectroLeftTicked;
  // ParseSelectedRoute, then the selected route's digit and suffix indexes.
  std::function<void(int32_t& digit, int32_t& suffix)> SelectedRoute;
  std::function<void()> SelectMap;       // the map chooser and the loading steps
  std::function<void()> ShowHelp;        // HelpClick: HelpRead set, the help window shown
  std::function<void(const std::string& text)> ShowError;  // the error window
  // Centres the top view on PlayerTram and shows it modally; returns when it closes.
  std::function<void()> ShowTopView;
  std::function<void()> ShowMinimap;  // draws the whole map into the view bitmap and shows it
  std::function<void(bool visible)> SetVisible;
};

// "Вид сверху (&V)".
void StartTopView(const TStartWindowSide& window);
// "Начать игру (&G)".
void StartGame(const TStartWindowSide& window);

// The map is one a run can start on: a real, fully loaded map with planned trams.
bool MapReadyToRun(bool noTrams);
