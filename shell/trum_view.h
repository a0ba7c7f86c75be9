// The top view: the whole running network from above, drawn around the scrolled position every 80
// ms while the world advances by a power of two of steps, with the figures of one tram (clicked on
// the map or chosen by the buttons) and the waiting passengers of a stop under the right button.
#pragma once
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Slider.H>

#include <functional>

#include "platform/gui/bitmap_box.h"
#include "platform/gui/toolkit.h"
#include "shell/top_view_logic.h"

// The map box: shows the view bitmap and passes the mouse on.
class TTrumViewMap : public platform::TBitmapBox {
 public:
  TTrumViewMap(int x, int y, int w, int h) : platform::TBitmapBox(x, y, w, h) {}
  std::function<void(int button, int x, int y)> OnMouseDown, OnMouseUp;
  int handle(int event) override;
};

class TTrumView : public Fl_Double_Window {
 public:
  TTrumView();
  ~TTrumView() override;
  void resize(int x, int y, int w, int h) override;  // FormResize
  void show() override;                              // FormShow: the view sized to the map box
  void hide() override;
  int handle(int event) override;  // Escape closes this window only

  void TimerTimer();
  void ShowInfo();
  void ShowPassCount();
  void PBMouseDown(int button, int x, int y);  // button: 1 left, 2 middle, 3 right
  void PBMouseUp(int button, int x, int y);
  void btShowClick();
  void btShowSlowestClick();
  void RouteInfoClick();
  // Shows the window modally; returns when it is closed (the timer runs only while it is open).
  void ShowModal();

  TTrumViewMap* PB;
  Fl_Scrollbar* HSB;
  Fl_Scrollbar* VSB;
  Fl_Button* RouteInfo;
  Fl_Slider* Speed;
  Fl_Box* ViewSpeed;
  Fl_Button* btShow;
  Fl_Button* btShowSlowest;
  Fl_Box *CInfo, *CBortNumber, *VBortNumber, *CPrioruty, *VPriority, *CModel, *VModel, *CRouteNumber,
      *VRouteNumber, *CDTime, *VDTime, *CMaxDTime, *VMaxDTime, *CSpeed, *VSpeed, *CDSpeed, *VDSpeed, *CController,
      *VController, *CDoors, *CVagons, *VVagons, *CPassengers, *VPassengers;
  int32_t ClickX = 0, ClickY = 0;
  TTopViewTicker Ticker;

 private:
  TTopViewFrame Frame;
  platform::TTimer Timer;
};

extern TTrumView* TrumView;
