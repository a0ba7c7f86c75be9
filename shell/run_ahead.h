// Running the world ahead before a view opens: until every planned tram is out (a game), or until a
// tram of the chosen route has appeared (the top view), with the progress in the start window's
// caption and the window's events processed every 100 steps so that the user can stop the run.
// The window is reached only through TRunAheadWindow, so the loops run headless in tests.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class TTrum;

// What a run-ahead needs of the start window. Texts are cp1251. Empty callbacks do nothing.
struct TRunAheadWindow {
  bool* PreRunActive = nullptr;   // set while a loop steps the world
  bool* StopRequested = nullptr;  // set by the window's stop controls while events are processed
  std::function<std::string()> Caption;
  std::function<void(const std::string& caption)> SetCaption;
  std::function<void()> TakeFocus;
  // Processes pending window events (the only place where StopRequested can change).
  std::function<void()> ProcessEvents;
  // True while a loop runs: every control that could re-enter it or pull the map from under the
  // fleet is inactive, except those that stop it.
  std::function<void(bool running)> SetRunning;
};

// How a run-ahead ended.
enum class TRunAheadEnd {
  Reached,      // every planned tram is out / a tram of the route has appeared
  Stopped,      // the user stopped it
  NothingMore,  // short of the target, and no tram that has not appeared yet can still appear
};

constexpr int32_t RunAheadEventSteps = 100;  // window events are processed every this many steps

// n div 60, ":", n mod 60 with two digits.
void FormatMinSec(int32_t n, std::string& text);
std::string FormatMinSec(int32_t n);
// The caption of a game's run-ahead: out + "/" + total + " Игрового времени: " + m:ss + ". ...".
std::string PreRunCaption(int32_t trumsOut, int32_t trumTotal, int32_t tickCount);

// Trams of the fleet that have not appeared and still can: neither out nor retired by a fault.
// Trams the fleet cap left out and routes that cannot run have no tram in the fleet at all.
int32_t PendingTrums();
int32_t PendingRouteTrums(int32_t digit, int32_t suffix);

// Steps the world until TrumsOut reaches TrumTotal, the user stops, or nothing more can appear.
TRunAheadEnd PreRunWorld(const TRunAheadWindow& window);
// Steps the world until a tram of the route has appeared, the user stops, or none of the route's
// trams can appear.
TRunAheadEnd WaitForRouteTram(const TRunAheadWindow& window, int32_t digit, int32_t suffix);

// PlayerTram := the first tram of the route in TrumsByDelay order (nil when none), marked viewed
// and placed at once.
void SelectPlayerTram(int32_t digit, int32_t suffix);

// The information texts shown after a run-ahead that ended with NothingMore (cp1251).
std::string PreRunShortText(int32_t trumsOut, int32_t trumTotal);
std::string RouteWithoutTrumText(int32_t digit, int32_t suffix);
// A game cannot start without a tram of the selected route for the user.
std::string NoPlayerTrumText(int32_t digit, int32_t suffix);
// The route's two-character name (cp1251).
std::string RouteName(int32_t digit, int32_t suffix);
