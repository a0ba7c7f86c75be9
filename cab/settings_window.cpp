/*
 * Builds the pause menu as a fixed 300 × 197 window: the tram type's name on top, the display-mode
 * group with the visibility slider and frame-rate box under it on the left, the game-mode group on
 * the right, and the accept button along the bottom. TRadioGroup holds a framed group whose radio
 * buttons SetItems deletes and rebuilds, laid out column by column. The constructor fills both
 * groups once, and PrepareToShow refreshes the name, mode and visibility before each showing. The
 * button and the close box only hide the window; the caller reads the controls after it closes.
 */
#include "cab/settings_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Slider.H>

#include "cab/display.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "world/map.h"

TSettings* Settings = nullptr;

namespace {
constexpr int ItemFontSize = 11;
}

// end() closes the group at once: its buttons are added explicitly by SetItems, not by being
// created inside it.
TRadioGroup::TRadioGroup(int x, int y, int w, int h, const char* caption, int columns) : Columns(columns) {
  Group = new Fl_Group(x, y, w, h);
  Group->box(FL_ENGRAVED_FRAME);
  Group->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
  Group->labelsize(ItemFontSize);
  platform::SetLabel(*Group, platform::FromUtf8(caption));
  Group->end();
}

// Buttons fill column by column. With 11 items in the 157 × 97 display group, rows = 6, width = 74
// and rowHeight = 13, so item 7 lands in column 1, row 1. Rebuilding loses the selection, so
// callers set the index again afterwards.
void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  for (Fl_Button* b : Buttons) {
    Group->remove(b);
    delete b;
  }
  Buttons.clear();
  const int n = static_cast<int>(items.size());
  const int rows = (n + Columns - 1) / std::max(1, Columns);
  const int top = Group->y() + 14, width = (Group->w() - 8) / Columns;
  const int rowHeight = rows > 0 ? (Group->h() - 16) / rows : 0;
  for (int i = 0; i < n; ++i) {
    const int column = i / std::max(1, rows), row = i % std::max(1, rows);
    auto* b = new Fl_Round_Button(Group->x() + 4 + column * width, top + row * rowHeight, width, rowHeight);
    b->type(FL_RADIO_BUTTON);
    b->labelsize(ItemFontSize);
    b->clear_visible_focus();
    // The item texts are used as given, without the conversion the caption gets.
    platform::SetLabel(*b, items[i]);
    Group->add(b);
    Buttons.push_back(b);
  }
  Group->redraw();
}

// Returns the first button that is set, so right after SetItems it gives -1.
int TRadioGroup::ItemIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (Buttons[i]->value()) return i;
  return -1;
}

void TRadioGroup::SetItemIndex(int index) {
  // An index outside the items clears every button.
  for (int i = 0; i < Count(); ++i) Buttons[i]->value(i == index ? 1 : 0);
}

TSettings::TSettings()
    : Fl_Double_Window(300, 197),
      WH(0, 20, 157, 97, "Графический режим", 2),
      SpeedGame(160, 20, 141, 156, "Режим игры", 1) {
  platform::SetLabel(*this, platform::FromUtf8("Игра на паузе"));
  ModelName = new Fl_Box(0, 0, 297, 20);
  ModelName->box(FL_THIN_DOWN_BOX);
  ModelName->labelsize(12);
  // The group was already created inside this window while the members were initialized; add moves
  // it after ModelName in the child order.
  add(WH.Group);
  CDistWall = new Fl_Box(0, 118, 157, 18);
  CDistWall->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  CDistWall->labelsize(ItemFontSize);
  platform::SetLabel(*CDistWall, platform::FromUtf8("Видимость (100 - 2000 м):"));
  UDistWall = new Fl_Slider(0, 136, 157, 17);
  UDistWall->type(FL_HOR_NICE_SLIDER);
  UDistWall->bounds(MinVisibilityDistance, MaxVisibilityDistance);
  UDistWall->step(100);
  UDistWall->slider_size(0.06);
  // Only a starting position: PrepareToShow sets the stored distance before each showing.
  UDistWall->value(300);
  ShowDelay = new Fl_Check_Button(0, 156, 157, 20);
  ShowDelay->labelsize(ItemFontSize);
  platform::SetLabel(*ShowDelay, platform::FromUtf8("Показывать fps (&D)"));
  add(SpeedGame.Group);
  Done = new Fl_Return_Button(0, 176, 301, 20);
  Done->labelsize(12);
  platform::SetLabel(*Done, platform::FromUtf8("Принять"));
  Done->callback([](Fl_Widget* w, void*) { w->window()->hide(); });
  end();
  // The close box and Escape close the menu as the button does: both apply.
  callback([](Fl_Widget* w, void*) { w->hide(); });
  WH.SetItems(DisplayModeItems(WideScreen));
  SpeedGame.SetItems(GameSpeedItems());
  WH.SetItemIndex(WindowItem);
  SpeedGame.SetItemIndex(0);
}

void TSettings::PrepareToShow(const std::string& typeName) {
  platform::SetLabel(*ModelName, typeName);
  // In full screen, the mode nearest the stored size is ticked; otherwise the window item is.
  WH.SetItemIndex(FullScreen ? NearestDisplayMode(WideScreen, FullScreenWidth, FullScreenHeight) : WindowItem);
  UDistWall->value(VisibilityDistance);
}
