// The map chooser: lists the maps below the program folder, previews the clicked one, and on OK
// hands the previewed map over as the program's Map.
#pragma once
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Return_Button.H>

#include <string>
#include <vector>

#include "platform/gui/bitmap_box.h"
#include "world/map.h"

extern std::string ChosenMapName;  // the list entry accepted last (starts as LastMapName)

class TSelectMap : public Fl_Double_Window {
 public:
  TSelectMap();   // FormCreate
  ~TSelectMap() override;  // FormDestroy: remembers the chosen map
  void resize(int x, int y, int w, int h) override;  // FormResize

  void FormShow();
  void FormHide();
  void MapNamesClick();
  void MapNamesDblClick();
  void btOKClick();
  void btCancelClick();
  // The selected entry, empty when none is selected.
  std::string SelectedEntry() const;
  // Selects the entry (by its text); false when the list has no such entry.
  bool SelectEntry(const std::string& entry1251);

  Fl_Hold_Browser* MapNames;
  platform::TBitmapBox* MiniMap;
  Fl_Return_Button* btOK;
  Fl_Button* btCancel;

  TMap* PreviewMap = nullptr;
  std::string ChosenItem;      // the entry clicked last
  bool PreviewLoaded = false;  // the preview holds the selected entry's map
  bool Accepted = false;       // closed by OK

 private:
  void UpdateButtons();
  std::vector<std::string> Entries;  // cp1251, in list order
};

extern TSelectMap* SelectMap;

// Shows the chooser; on OK the chosen map is the current Map, named by its list entry, and MapFolder
// is its folder. False when nothing was chosen (MapFolder is then as before).
bool ChooseMap();
