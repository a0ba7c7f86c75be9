/*
 * Runs the world ahead of play until enough trams are on the line, or until the chosen route has
 * one. While it runs, the window's caption is updated and its events are processed every
 * RunAheadEventSteps steps, so a stop request can come in. TRunScope brackets each loop: it raises
 * PreRunActive, clears StopRequested, saves the caption and sets the running state, then undoes
 * all of that however the loop returns. The same file builds the texts that report the outcomes
 * and picks the player's tram.
 */
#include "shell/run_ahead.h"

#include "platform/text1251.h"
#include "world/trums.h"

namespace {

// Marks the window as running a loop for the life of the object, whatever ends the loop.
class TRunScope {
 public:
  explicit TRunScope(const TRunAheadWindow& w) : Window(w) {
    if (Window.PreRunActive) *Window.PreRunActive = true;
    if (Window.StopRequested) *Window.StopRequested = false;
    if (Window.Caption) SavedCaption = Window.Caption();
    if (Window.SetRunning) Window.SetRunning(true);
  }
  // The caption is restored before the running state drops, whatever the return path.
  ~TRunScope() {
    if (Window.SetCaption) Window.SetCaption(SavedCaption);
    if (Window.SetRunning) Window.SetRunning(false);
    if (Window.PreRunActive) *Window.PreRunActive = false;
  }
  TRunScope(const TRunScope&) = delete;
  TRunScope& operator=(const TRunScope&) = delete;

  bool StopAsked() const { return Window.StopRequested && *Window.StopRequested; }

 private:
  const TRunAheadWindow& Window;
  std::string SavedCaption;
};

// A tram counts as pending while it is neither active nor retired; null entries never count.
bool IsPending(const TTrum* t) { return t && !t->Active && !t->Retired; }

}  // namespace

void FormatMinSec(int32_t n, std::string& text) {
  // For example, n = 125 gives "2:05"; only a seconds part from 0 to 9 gets the leading zero.
  const int32_t s = n % 60;
  text = std::to_string(n / 60) + ":" + (s >= 0 && s < 10 ? "0" : "") + std::to_string(s);
}

std::string FormatMinSec(int32_t n) {
  std::string text;
  FormatMinSec(n, text);
  return text;
}

std::string PreRunCaption(int32_t trumsOut, int32_t trumTotal, int32_t tickCount) {
  return std::to_string(trumsOut) + "/" + std::to_string(trumTotal) + platform::FromUtf8(" Игрового времени: ") +
         FormatMinSec(tickCount / 25) + platform::FromUtf8(". Нажмите ВЫХОД для сброса");
}

int32_t PendingTrums() {
  int32_t n = 0;
  for (int32_t i = 0; i < TrumCount; ++i) n += IsPending(TrumList[i]);
  return n;
}

int32_t PendingRouteTrums(int32_t digit, int32_t suffix) {
  int32_t n = 0;
  for (int32_t i = 0; i < TrumCount; ++i) {
    const TTrum* t = TrumList[i];
    n += IsPending(t) && t->RouteDigit == digit && t->RouteSuffix == suffix;
  }
  return n;
}

TRunAheadEnd PreRunWorld(const TRunAheadWindow& window) {
  TRunScope scope(window);
  if (window.TakeFocus) window.TakeFocus();
  for (;;) {
    // At least one world step runs before any check, so even a stop already requested costs one
    // step.
    WorldStep();
    if (TickCount % RunAheadEventSteps == 0) {
      if (window.SetCaption) window.SetCaption(PreRunCaption(TrumsOut, TrumTotal, TickCount));
      if (window.ProcessEvents) window.ProcessEvents();
    }
    // The stop request is checked before success, so a stop wins on the step where the target is
    // also reached.
    if (scope.StopAsked()) return TRunAheadEnd::Stopped;
    if (TrumsOut >= TrumTotal) return TRunAheadEnd::Reached;
    // The fleet cap, a fault or a route that cannot run keep the total out of reach.
    if (PendingTrums() == 0) return TRunAheadEnd::NothingMore;
  }
}

TRunAheadEnd WaitForRouteTram(const TRunAheadWindow& window, int32_t digit, int32_t suffix) {
  TRunScope scope(window);
  if (window.SetCaption) window.SetCaption(platform::FromUtf8("Ожидание появления вагона на маршруте..."));
  // For an unknown route, or when there is no Map, the loop ends after one step with NothingMore.
  const bool known = Map && digit >= 0 && digit < RouteDigitCount && suffix >= 0 && suffix < RouteSuffixCount;
  for (;;) {
    WorldStep();
    if (TickCount % RunAheadEventSteps == 0 && window.ProcessEvents) window.ProcessEvents();
    if (scope.StopAsked()) return TRunAheadEnd::Stopped;
    // Success is at least one tram of this route out on the line; the loop ends once the route has
    // no pending tram left.
    if (known && Map->Routes[digit][suffix].TrumsOut >= 1) return TRunAheadEnd::Reached;
    if (!known || PendingRouteTrums(digit, suffix) == 0) return TRunAheadEnd::NothingMore;
  }
}

void SelectPlayerTram(int32_t digit, int32_t suffix) {
  // The player tram stays null when no tram of the route is found, and the first match in
  // TrumsByDelay order is taken.
  PlayerTram = nullptr;
  for (int32_t i = 0; i < TrumCount; ++i) {
    TTrum* t = TrumsByDelay[i];
    if (t && t->RouteDigit == digit && t->RouteSuffix == suffix) {
      PlayerTram = t;
      t->Viewed = 1;
      t->UpdateGeometry();
      return;
    }
  }
}

std::string RouteName(int32_t digit, int32_t suffix) {
  std::string name;
  if (digit >= 0 && digit < static_cast<int32_t>(RouteDigits.size())) name += RouteDigits[digit];
  if (suffix >= 0 && suffix < static_cast<int32_t>(RouteSuffixes.size())) name += RouteSuffixes[suffix];
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string PreRunShortText(int32_t trumsOut, int32_t trumTotal) {
  return platform::FromUtf8("На линию вышло вагонов: ") + std::to_string(trumsOut) + platform::FromUtf8(" из ") +
         std::to_string(trumTotal) + platform::FromUtf8(".\r\nОстальные вагоны появиться не могут.");
}

std::string RouteWithoutTrumText(int32_t digit, int32_t suffix) {
  return platform::FromUtf8("На маршруте ") + RouteName(digit, suffix) +
         platform::FromUtf8(" нет вагона, который может появиться на линии.");
}

std::string NoPlayerTrumText(int32_t digit, int32_t suffix) {
  return platform::FromUtf8("На маршруте ") + RouteName(digit, suffix) +
         platform::FromUtf8(" нет вагона для игры. Выберите другой маршрут.");
}
