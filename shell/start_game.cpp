// The two start buttons: the top view and a game in the cab view. The steps live in run_start.cpp;
// here the start window lends them its caption, its state, its controls and its event loop.
#include <FL/Fl.H>

#include "platform/gui/toolkit.h"
#include "shell/error_window.h"
#include "shell/route_table.h"
#include "shell/run_start.h"
#include "shell/select_route.h"
#include "shell/start_state.h"
#include "shell/trum_view.h"

namespace {

TStartWindowSide StartSide(TSelectRoute& w) {
  TStartWindowSide s;
  s.RunAhead.PreRunActive = &PreRunActive;
  s.RunAhead.StopRequested = &StopRequested;
  s.RunAhead.Caption = [&w] { return platform::GetLabel(w); };
  s.RunAhead.SetCaption = [&w](const std::string& caption) { w.SetCaption(caption); };
  s.RunAhead.TakeFocus = [&w] { w.take_focus(); };
  s.RunAhead.ProcessEvents = [] { Fl::check(); };
  // While the world runs ahead only "Вид сверху" and "Выход" (which stop it) answer: the map, the
  // scheme, the help and the route choice would change or open things under the running fleet.
  s.RunAhead.SetRunning = [&w](bool running) {
    for (Fl_Widget* c : {static_cast<Fl_Widget*>(w.RouteTable), static_cast<Fl_Widget*>(w.Help),
                         static_cast<Fl_Widget*>(w.btAuthor), static_cast<Fl_Widget*>(w.SelectMap),
                         static_cast<Fl_Widget*>(w.btRouteMap), static_cast<Fl_Widget*>(w.cbElectroLeft),
                         static_cast<Fl_Widget*>(w.cbMouseControls), static_cast<Fl_Widget*>(w.StartGame)})
      running ? c->deactivate() : c->activate();
  };
  s.HelpRead = &HelpRead;
  s.NoTrams = &NoTrams;
  s.ElectroLeftTicked = [&w] { return w.cbElectroLeft->value() != 0; };
  s.SelectedRoute = [](int32_t& digit, int32_t& suffix) {
    ParseSelectedRoute();
    digit = SelectedDigit;
    suffix = SelectedSuffix;
  };
  s.SelectMap = [&w] { w.SelectMapClick(); };
  s.ShowHelp = [&w] { w.HelpClick(); };
  s.ShowError = [](const std::string& text) { fError->ShowError(text); };
  s.ShowTopView = [] {
    if (!TrumView) return;
    TrumView->btShowClick();
    TrumView->ShowModal();
  };
  s.ShowMinimap = [&w] { w.ShowMinimap(); };
  s.SetVisible = [&w](bool visible) { visible ? w.show() : w.hide(); };
  return s;
}

}  // namespace

void TSelectRoute::StartClick() { ::StartTopView(StartSide(*this)); }

void TSelectRoute::StartGameClick() { ::StartGame(StartSide(*this)); }
