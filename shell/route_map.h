// The route-scheme window: the 600 x 600 scheme of every passenger route of the loaded map (saved
// beside the map file each time it is drawn), with a choice of overlay and of one route.
#pragma once
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Round_Button.H>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/gui/bitmap_box.h"

class TMap;

// The names of the routes that have more than one waypoint, in the route table's order (each digit
// with the suffixes " ", "А", "Б"; then each digit with "0".."9"; then each digit with "Г"), cp1251.
std::vector<std::string> RouteSchemeNames(const TMap& map);
// The digit and suffix indexes of a route name (each 0 when its character is not found or the
// name is shorter than two characters).
void ParseRouteName(const std::string& name1251, int32_t& digit, int32_t& suffix);

class TRouteMap : public Fl_Double_Window {
 public:
  static constexpr int OverlayCount = 6;  // "Ничего" .. "Маршрут №:"

  TRouteMap();
  ~TRouteMap() override;
  int handle(int event) override;  // Escape closes this window only
  void show() override;             // the keyboard focus moves into the window

  // The scheme drawn once with route (0, 0), the route list filled, the window shown modally.
  void ShowScheme();
  void ReDrawClick();
  void RadioGroupClick() { ReDrawClick(); }
  void ComboBoxChange() { ReDrawClick(); }
  int32_t Overlay() const;  // the index of the selected radio item
  void SelectOverlay(int32_t index);
  std::string RouteText() const;  // the combo box's text, cp1251

  platform::TBitmapBox* Image;
  Fl_Group* RadioGroup;
  std::array<Fl_Round_Button*, OverlayCount> Overlays{};
  Fl_Choice* ComboBox;
  platform::TBitmap Picture{600, 600};
  bool LastWritten = false;  // the last drawing saved its picture beside the map

 private:
  void Draw(int32_t digit, int32_t suffix);
};

extern TRouteMap* RouteMap;
