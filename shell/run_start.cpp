#include "shell/run_start.h"

#include <exception>

#include "models/compiler.h"
#include "platform/gui/message_box.h"
#include "platform/text1251.h"
#include "shell/game_seam.h"
#include "shell/top_view_logic.h"
#include "world/trums.h"

namespace {

void Inform(const std::string& text1251) {
  platform::MessageBox(text1251, platform::FromUtf8("Трамвай"), platform::TBoxButtons::Ok,
                       platform::TBoxIcon::Information);
}

// Runs fn; a fault that escapes it is shown instead of unwinding through the toolkit's loop.
template <typename Fn>
void Guarded(const char* what, Fn fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    platform::MessageBox(std::string("Error in ") + what + "!\r\n" + e.what(), "Error", platform::TBoxButtons::Ok,
                         platform::TBoxIcon::Error);
  }
}

// The check both starts make before creating a fleet, and again once it is made: the trams read
// their bogies' and joints' models as they are made, and errors in those block a start as the
// map's own do, the first start as every later one. False when the start is refused.
bool ReadyToStart(const TStartWindowSide& w) {
  if (!ModelErrors.empty()) {
    if (w.ShowError) w.ShowError(ModelErrors);
    return false;
  }
  return true;
}

bool MapChosen(const TStartWindowSide& w) {
  if (MapReadyToRun(w.NoTrams && *w.NoTrams)) return true;
  Inform(platform::FromUtf8("Сначала выберите карту!"));
  if (w.SelectMap) w.SelectMap();
  return false;
}

bool CabViewVisible() { return GameSeam.CabViewVisible && GameSeam.CabViewVisible(); }

bool Ticked(const std::function<bool()>& f) { return f && f(); }

// Frees the fleet and forgets the user's tram however a run ends.
class TFleetScope {
 public:
  explicit TFleetScope(std::function<void()> after) : After(std::move(after)) {}
  ~TFleetScope() {
    PlayerTram = nullptr;
    GameRunning = false;
    ViewingTrums = false;
    if (After) After();
    FreeAllTrams();
  }
  TFleetScope(const TFleetScope&) = delete;
  TFleetScope& operator=(const TFleetScope&) = delete;

 private:
  std::function<void()> After;
};

}  // namespace

bool MapReadyToRun(bool noTrams) {
  // A map whose loading stopped half-way has no connection table: no fleet can run on it.
  return Map && !Map->IsNew() && !noTrams && Map->Connected;
}

void StartTopView(const TStartWindowSide& w) {
  if (w.RunAhead.PreRunActive && *w.RunAhead.PreRunActive) {
    if (w.RunAhead.StopRequested) *w.RunAhead.StopRequested = true;  // the button stops the run
    return;
  }
  if (!ReadyToStart(w) || !MapChosen(w) || CabViewVisible()) return;

  int32_t digit = 0, suffix = 0;
  if (w.SelectedRoute) w.SelectedRoute(digit, suffix);
  ElectroLeft = Ticked(w.ElectroLeftTicked);
  {
    TFleetScope fleet([&] {
      Map->ClearMarks();
      Map->ViewX = Map->ViewY = -1000;
      Map->MarkRoute(digit, suffix);
      if (w.ShowMinimap) w.ShowMinimap();
    });
    Guarded("StartTopView", [&] {
      CreateAllTrams();
      if (!ReadyToStart(w)) return;
      PlayerTram = nullptr;
      Map->ClearMarks();
      StopPassengersShown = false;
      const TRunAheadEnd end = WaitForRouteTram(w.RunAhead, digit, suffix);
      if (end == TRunAheadEnd::Stopped) return;
      if (end == TRunAheadEnd::NothingMore) Inform(RouteWithoutTrumText(digit, suffix));
      SelectPlayerTram(digit, suffix);
      ViewingTrums = true;
      WorldStep();
      if (w.ShowTopView) w.ShowTopView();
    });
  }
}

void StartGame(const TStartWindowSide& w) {
  if (w.RunAhead.PreRunActive && *w.RunAhead.PreRunActive) return;
  if (!ReadyToStart(w)) return;
  if (w.HelpRead && !*w.HelpRead) {
    Inform(platform::FromUtf8("Перед первой игрой рекомендуется прочитать инструкцию!"));
    if (w.ShowHelp) w.ShowHelp();
    return;
  }
  if (!MapChosen(w) || CabViewVisible()) return;
  int32_t digit = 0, suffix = 0;
  if (w.SelectedRoute) w.SelectedRoute(digit, suffix);
  if (suffix == 13) return;  // cargo routes are not driven

  if (GameSeam.PrepareGameMenus) GameSeam.PrepareGameMenus(WideScreen);
  ElectroLeft = Ticked(w.ElectroLeftTicked);
  TFleetScope fleet([&] {
    if (w.SetVisible) w.SetVisible(true);
  });
  Guarded("StartGame", [&] {
    CreateAllTrams();
    if (!ReadyToStart(w)) return;
    if (GameSeam.MarkRailEnds) GameSeam.MarkRailEnds();
    GameRunning = false;
    const TRunAheadEnd end = PreRunWorld(w.RunAhead);
    if (end == TRunAheadEnd::Stopped) return;
    SelectPlayerTram(digit, suffix);
    if (!PlayerTram) {
      Inform(NoPlayerTrumText(digit, suffix));
      return;
    }
    if (end == TRunAheadEnd::NothingMore) Inform(PreRunShortText(TrumsOut, TrumTotal));
    WorldStep();
    if (GameSeam.PrepareCabView) GameSeam.PrepareCabView();
    if (w.SetVisible) w.SetVisible(false);
    GameRunning = true;
    ViewingTrums = true;
    if (GameSeam.OpenGameSound) GameSeam.OpenGameSound(PlayerTram);
    // The sound closes and the start window comes back whatever ends the game.
    struct TSoundScope {
      ~TSoundScope() {
        if (GameSeam.CloseGameSound) GameSeam.CloseGameSound();
      }
    } sound;
    if (GameSeam.RunCabView) GameSeam.RunCabView();
  });
}
