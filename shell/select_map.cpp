#include "shell/select_map.h"

#include <FL/Fl.H>

#include <algorithm>

#include "models/folders.h"
#include "models/library.h"
#include "platform/gui/list_box.h"
#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/map_list.h"

using platform::FromUtf8;

std::string ChosenMapName;
TSelectMap* SelectMap = nullptr;

TSelectMap::TSelectMap() : Fl_Double_Window(688, 446) {
  platform::SetLabel(*this, FromUtf8("Выберите карту:"));
  MapNames = new platform::TListBox(0, 0, 262, 446);
  MapNames->textfont(platform::MonoFont);
  MapNames->textsize(11);
  MapNames->format_char(0);  // a name that begins with '@' is shown as it stands
  MapNames->callback([](Fl_Widget*, void* self) {
    auto* form = static_cast<TSelectMap*>(self);
    if (Fl::event_clicks() > 0 && (Fl::event() == FL_PUSH || Fl::event() == FL_RELEASE)) form->MapNamesDblClick();
    else form->MapNamesClick();
  }, this);
  MapNames->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE_ALWAYS);
  MiniMap = new platform::TBitmapBox(262, 0, 426, 426);
  btOK = new Fl_Return_Button(262, 426, 213, 20);
  platform::SetLabel(*btOK, FromUtf8("Выбрать"));
  btOK->callback([](Fl_Widget*, void* self) { static_cast<TSelectMap*>(self)->btOKClick(); }, this);
  btCancel = new Fl_Button(475, 426, 213, 20);
  platform::SetLabel(*btCancel, FromUtf8("Отмена"));
  btCancel->callback([](Fl_Widget*, void* self) { static_cast<TSelectMap*>(self)->btCancelClick(); }, this);
  end();
  size_range(400, 220);
  resizable(this);
  // Escape and the close box cancel.
  callback([](Fl_Widget*, void* self) { static_cast<TSelectMap*>(self)->btCancelClick(); }, this);
  ChosenMapName = LastMapName;
  resize(x(), y(), w(), h());
}

TSelectMap::~TSelectMap() {
  LastMapName = ChosenMapName;
  delete PreviewMap;
}

void TSelectMap::resize(int x, int y, int w, int h) {
  // FormCanResize: at least 220 high, and wider than high by 180, so the list keeps 200 pixels.
  const int fitH = std::max(h, 220), fitW = std::max(w, fitH + 180);
  // A size the window manager gave is taken first: the toolkit passes on to the window system only
  // a change made after it, so the window itself is then made the size that fits (it kept the size
  // given, with the buttons and the preview laid out beyond its edge).
  if (fitW != w || fitH != h) Fl_Double_Window::resize(x, y, w, h);
  w = fitW;
  h = fitH;
  Fl_Double_Window::resize(x, y, w, h);
  const int s = std::max(h - 20, 1);
  MapNames->resize(0, 0, std::max(w - s, 1), h);
  btOK->resize(w - s, s, s / 2, 20);
  btCancel->resize(w - s + s / 2, s, (s + 1) / 2, 20);
  MiniMap->resize(w - s, 0, s, s);
  if (PreviewMap) {
    PreviewMap->SetViewSize(s, s);
    if (PreviewLoaded) PreviewMap->DrawView();
    MiniMap->SetBitmap(PreviewLoaded ? &PreviewMap->ViewBitmap : nullptr);
  }
}

void TSelectMap::FormShow() {
  Accepted = false;
  delete PreviewMap;
  PreviewMap = new TMap();  // empty: the preview never re-reads the command-line map
  PreviewLoaded = false;
  MiniMap->SetBitmap(nullptr);
  Entries = ListMaps(ProgramFolder);
  MapNames->clear();
  for (const std::string& entry : Entries) MapNames->add(platform::ToUtf8(entry).c_str());
  SelectEntry(ChosenMapName);
  const int s = std::max(h() - 20, 1);
  PreviewMap->SetViewSize(s, s);
  MapNamesClick();
}

void TSelectMap::FormHide() {
  delete PreviewMap;
  PreviewMap = nullptr;
  PreviewLoaded = false;
  MiniMap->SetBitmap(nullptr);
}

std::string TSelectMap::SelectedEntry() const {
  const int line = MapNames->value();
  return line >= 1 && line <= static_cast<int>(Entries.size()) ? Entries[line - 1] : std::string();
}

bool TSelectMap::SelectEntry(const std::string& entry1251) {
  for (size_t i = 0; i < Entries.size(); ++i)
    if (Entries[i] == entry1251) {
      MapNames->value(static_cast<int>(i) + 1);
      return true;
    }
  MapNames->value(0);
  return false;
}

void TSelectMap::MapNamesClick() {
  const std::string entry = SelectedEntry();
  if (entry.empty() || !PreviewMap) {
    UpdateButtons();
    return;
  }
  if (entry == ChosenItem && PreviewLoaded) return;  // the release of the click that loaded it
  ChosenItem = entry;
  PreviewMap->FileName = ProgramFolder + "\\" + entry;
  PreviewLoaded = PreviewMap->LoadFromFile();
  if (PreviewLoaded) {
    // The view frame that the whole-map drawing outlines falls outside the picture.
    PreviewMap->ViewX = PreviewMap->ViewY = -3000;
    PreviewMap->DrawView();
    MiniMap->SetBitmap(&PreviewMap->ViewBitmap);
  } else {
    // Nothing of an earlier preview may pass for this map.
    PreviewMap->New();
    MiniMap->SetBitmap(nullptr);
    UpdateButtons();
    platform::MessageBox(FromUtf8("Не удаётся прочитать карту ") + entry, FromUtf8("Выберите карту:"),
                         platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
  }
  UpdateButtons();
  redraw();
}

void TSelectMap::MapNamesDblClick() {
  MapNamesClick();
  btOKClick();
}

void TSelectMap::btOKClick() {
  if (!PreviewMap || !PreviewLoaded || SelectedEntry().empty() || SelectedEntry() != ChosenItem) return;
  delete Map;
  Map = PreviewMap;
  PreviewMap = nullptr;
  PreviewLoaded = false;
  MiniMap->SetBitmap(nullptr);
  ChosenMapName = ChosenItem;
  Accepted = true;
  hide();
}

void TSelectMap::btCancelClick() {
  Accepted = false;
  hide();
}

void TSelectMap::UpdateButtons() {
  if (PreviewLoaded && !SelectedEntry().empty()) btOK->activate();
  else btOK->deactivate();
}

bool ChooseMap() {
  // Opening the chooser may change MapFolder (a preview that fails leaves a new map).
  const std::string folder = MapFolder;
  SelectMap->FormShow();
  platform::ShowModal(*SelectMap);
  const bool accepted = SelectMap->Accepted;
  SelectMap->FormHide();
  if (!accepted) {
    MapFolder = folder;
    return false;
  }
  FreeAllModels();
  if (!Map || Map->IsNew()) return false;
  Map->FileName = SelectMap->ChosenItem;
  MapFolder = SplitPath(Map->FileName, false);
  return true;
}
