// The pause menu "Игра на паузе": the driven tram type, the display mode (ten full-screen sizes or
// a window), the game mode (the autopilot at 1 to 1024 times real speed, or manual driving), the
// visibility distance and the frame-rate display. The cab view shows it modally and applies it
// when it closes, by its button or its close box alike.
#pragma once
#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

class Fl_Box;
class Fl_Button;
class Fl_Check_Button;
class Fl_Group;
class Fl_Slider;

// A captioned group of radio buttons whose items are set at run time.
class TRadioGroup {
 public:
  TRadioGroup(int x, int y, int w, int h, const char* caption, int columns);
  void SetItems(const std::vector<std::string>& items1251);
  int ItemIndex() const;  // -1 when none is set
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(Buttons.size()); }
  Fl_Group* Group = nullptr;
  std::vector<Fl_Button*> Buttons;

 private:
  int Columns;
};

class TSettings : public Fl_Double_Window {
 public:
  TSettings();
  // The menu's contents as it opens: the type's name, the mode nearest to the stored full-screen
  // size (or "Окно"), the visibility.
  void PrepareToShow(const std::string& typeName1251);

  Fl_Box* ModelName;
  TRadioGroup WH;
  Fl_Box* CDistWall;
  Fl_Slider* UDistWall;
  Fl_Check_Button* ShowDelay;
  TRadioGroup SpeedGame;
  Fl_Button* Done;
};

extern TSettings* Settings;
