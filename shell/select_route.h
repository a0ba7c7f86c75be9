// The start window, the program's main window: the route table of the loaded map, a minimap with
// the selected route marked, and the buttons for help, the map chooser, the route scheme and the
// two starts. Loading a map runs here, each step announced in the caption.
#pragma once
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

#include "platform/gui/bitmap_box.h"
#include "shell/route_grid.h"

class TSelectRoute : public Fl_Double_Window {
 public:
  TSelectRoute();            // FormCreate
  ~TSelectRoute() override;  // FormDestroy: stores the remembered route and the two check boxes
  void resize(int x, int y, int w, int h) override;  // FormResize

  // Handlers, named as the controls they serve.
  void HelpClick();
  void btAuthorClick();
  void SelectMapClick();
  void btRouteMapClick();  // the route-scheme window
  void StartClick();       // the top view
  void StartGameClick();   // a game in the cab view
  void btCloseClick();
  bool FormCloseQuery();   // false while a run-ahead runs: the close only stops it
  void FormClose();
  void RouteTableSelectCell(int32_t column, int32_t row);
  void RouteTableMouseDown(int32_t x, int32_t y);

  // Runs the loading steps on the current Map (a map chosen, or the one named on the command line).
  bool LoadMap(bool rememberRoute);
  // The map named on the command line, when it was read, goes through the loading steps as the start
  // window first opens (so the start buttons never run an unconnected map), with the route chosen
  // last selected when it is the map remembered from the last run. A map of the chooser's list
  // becomes the chosen map, remembered at exit with its route.
  void LoadCommandLineMap();
  // The minimap redrawn from the map's view, with the selected route marked.
  void ShowMinimap();
  void SetCaption(const std::string& caption1251);
  // FormCanResize: never narrower than the table and the column, never lower than 500 pixels.
  int MinimumWidth() const;
  int MinimumHeight() const { return 500; }

  TRouteGrid* RouteTable;
  platform::TBitmapBox* MapPB;
  Fl_Button* Help;
  Fl_Button* btAuthor;
  Fl_Button* SelectMap;
  Fl_Button* btRouteMap;
  Fl_Check_Button* cbElectroLeft;
  Fl_Check_Button* cbMouseControls;
  Fl_Button* Start;
  Fl_Button* StartGame;
  Fl_Button* btClose;

 private:
  struct TPlace {
    Fl_Widget* Control;
    int Y, W, H;
  };
  std::vector<TPlace> Column;  // the right column's controls with their places in the form
  // The map on the table is the one remembered at exit (chosen in the chooser, or named on the
  // command line from the chooser's list): only its route is stored with it.
  bool RouteRemembered = true;
};

extern TSelectRoute* SelectRoute;

// The about text of "О программе... (&A)" (cp1251).
const std::string& AboutText();
