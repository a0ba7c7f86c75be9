// The simulator's windows on a real X server: the start window's controls through their callbacks,
// the loading of the sample city through the map chooser, the chooser's preview and OK, the error and
// help windows, captions, sizes and the minimap's pixels.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "data/generator/sample_city.h"
#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/gui/list_box.h"
#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/error_window.h"
#include "shell/help_game.h"
#include "shell/route_grid.h"
#include "shell/route_table.h"
#include "shell/select_map.h"
#include "shell/select_route.h"
#include "shell/start_state.h"
#include "world/map.h"
#include "world/trums.h"

// Last: the X headers under it define names (None) that other headers use.
#include <FL/Fl_Text_Display.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xutil.h>

#include "tests/support/captions_fit.h"

using platform::FromUtf8;

namespace {

// A key pressed on the keyboard as the toolkit hands it to a window (Enter with its text).
void PressKey(Fl_Window& window, int key) {
  Fl::e_keysym = key;
  Fl::e_state = 0;
  Fl::e_text = const_cast<char*>(key == FL_Enter ? "\r" : "");
  Fl::e_length = key == FL_Enter ? 1 : 0;
  Fl::handle(FL_KEYDOWN, &window);
}

// A program folder holding a copy of the shipped data and a broken map beside it.
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(KANDOR_DATA_FOLDER, Folder.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(Folder.Path() + "/Broken");
    std::ofstream(Folder.Path() + "/Broken/bad.tr") << "XX not a map";
    ProgramFolder = platform::BackslashPath(Folder.Path());
    MapFolder.clear();
    Map = new TMap();
    LastMapName.clear();
    LastRouteName.clear();
    ElectroLeftSetting = true;
    MouseControlSetting = false;
    ConfigFound = false;
    ModelErrors.clear();
    RouteTable.Reset();
    SelectedRow = 0;
    NoTrams = false;
    SelectionEnabled = false;
    SortColumn = 0;
    SortAscending = false;
    platform::SetMessageBoxHook([this](const std::string& text, const std::string&, platform::TBoxButtons,
                                       platform::TBoxIcon) {
      Messages.push_back(text);
      return platform::TBoxAnswer::Ok;
    });
    platform::SetModalHook([this](Fl_Window& window) {
      Modals.push_back(&window);
      if (OnModal) OnModal(window);
    });
    SelectRoute = new TSelectRoute;
    HelpGame = new THelpGame;
    fError = new TfError;
    SelectMap = new TSelectMap;
    SelectRoute->show();
    Fl::flush();
  }
  void TearDown() override {
    platform::SetModalHook(nullptr);
    platform::SetMessageBoxHook(nullptr);
    delete SelectRoute;
    delete HelpGame;
    delete fError;
    delete SelectMap;
    SelectRoute = nullptr;
    SelectMap = nullptr;
    HelpGame = nullptr;
    fError = nullptr;
    Fl::flush();
    FreeAllModels();
    delete Map;
    Map = nullptr;
    ProgramFolder.clear();
    MapFolder.clear();
  }
  // The chooser, when shown, selects the entry and presses OK (or Cancel for an empty entry).
  void ChooseInDialog(const std::string& entry1251) {
    OnModal = [entry1251](Fl_Window& window) {
      if (&window != SelectMap) return;
      if (!SelectMap->SelectEntry(entry1251)) {
        SelectMap->btCancelClick();
        return;
      }
      SelectMap->MapNamesClick();
      SelectMap->btOKClick();
    };
  }
  void LoadSampleCity() {
    ChooseInDialog(FromUtf8("Город\\город.tr"));
    SelectRoute->SelectMapClick();
    Fl::flush();
  }

  testing_support::TTempFolder Folder;
  std::vector<std::string> Messages;
  std::vector<Fl_Window*> Modals;
  std::function<void(Fl_Window&)> OnModal;
};

TEST_F(Windows, TheStartWindowHasItsCaptionControlsAndSettings) {
  EXPECT_EQ(platform::GetLabel(*SelectRoute), FromUtf8("Трамвай"));
  struct Control {
    Fl_Widget* widget;
    const char* caption;
    int y;
  };
  for (const Control& c : {Control{SelectRoute->Help, "Помощь (&H)", 204},
                           Control{SelectRoute->btAuthor, "О программе... (&A)", 228},
                           Control{SelectRoute->SelectMap, "Выбрать карту... (&O)", 267},
                           Control{SelectRoute->btRouteMap, "Сохранить схему линий (&S)", 291},
                           Control{SelectRoute->cbElectroLeft, "Под током - налево (&L)", 327},
                           Control{SelectRoute->cbMouseControls, "Управление мышкой (&M)", 351},
                           Control{SelectRoute->Start, "Вид сверху (&V)", 392},
                           Control{SelectRoute->StartGame, "Начать игру (&G)", 416},
                           Control{SelectRoute->btClose, "Выход (&Q)", 453}}) {
    EXPECT_EQ(platform::GetLabel(*c.widget), FromUtf8(c.caption));
    EXPECT_EQ(c.widget->y(), c.y) << c.caption;
    EXPECT_EQ(c.widget->x(), SelectRoute->w() - 200) << c.caption;
  }
  EXPECT_EQ(SelectRoute->cbElectroLeft->value(), 1);
  EXPECT_EQ(SelectRoute->cbMouseControls->value(), 0);
  EXPECT_FALSE(HelpRead);  // no configuration file was found
  EXPECT_FALSE(PreloadModels);
  const auto& widths = SelectRoute->RouteTable->ColumnWidths();
  int32_t sum = 4;
  for (int32_t w : widths) sum += w;
  EXPECT_EQ(TableWidth, sum);
  EXPECT_EQ(widths[0], 3 * TRouteGrid::TextWidth(RouteTableHeader(0)) + 10);
  EXPECT_EQ(widths[8], TRouteGrid::TextWidth(RouteTableHeader(8)) + 10);
}

TEST_F(Windows, ResizingKeepsTheColumnOnTheRightAndTheTableFillingTheRest) {
  SelectRoute->size(1000, 640);
  Fl::flush();
  EXPECT_EQ(SelectRoute->MapPB->x(), 800);
  EXPECT_EQ(SelectRoute->MapPB->w(), 200);
  EXPECT_EQ(SelectRoute->MapPB->h(), 200);
  EXPECT_EQ(SelectRoute->btClose->x(), 800);
  EXPECT_EQ(SelectRoute->btClose->y(), 453);
  EXPECT_EQ(SelectRoute->btClose->w(), 200);
  EXPECT_EQ(SelectRoute->btClose->h(), 24);
  EXPECT_EQ(SelectRoute->cbMouseControls->w(), 197);
  EXPECT_EQ(SelectRoute->RouteTable->w(), 800);
  EXPECT_EQ(SelectRoute->RouteTable->h(), 640);
  // The limits reach the window manager as the window's size hints.
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(SelectRoute), &hints, &supplied), 0);
  ASSERT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, TableWidth + 200);
  EXPECT_EQ(hints.min_height, 500);
  EXPECT_GE(SelectRoute->RouteTable->w(), TableWidth - 4);
}

TEST_F(Windows, EveryCaptionFitsItsControl) {
  LoadSampleCity();
  for (Fl_Window* window : std::initializer_list<Fl_Window*>{SelectRoute, SelectMap, HelpGame, fError}) {
    window->show();
    Fl::flush();
    EXPECT_EQ(testing_support::CaptionsCutOff(*window), std::vector<std::string>{}) << window->label();
    if (window != SelectRoute) window->hide();
  }
}

TEST_F(Windows, HelpAndAboutAndClose) {
  SelectRoute->Help->do_callback();
  EXPECT_TRUE(HelpRead);
  ASSERT_EQ(Modals.size(), 1u);
  EXPECT_EQ(Modals[0], HelpGame);
  SelectRoute->btAuthor->do_callback();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], AboutText());
  // While a run-ahead runs, closing only asks it to stop.
  PreRunActive = true;
  StopRequested = false;
  SelectRoute->btClose->do_callback();
  EXPECT_TRUE(StopRequested);
  EXPECT_TRUE(SelectRoute->shown());
  PreRunActive = false;
  SelectRoute->btClose->do_callback();
  EXPECT_FALSE(SelectRoute->shown());
}

TEST_F(Windows, StartsRefuseUntilAMapIsLoaded) {
  OnModal = [](Fl_Window& window) {
    if (&window == SelectMap) SelectMap->btCancelClick();
  };
  SelectRoute->Start->do_callback();
  ASSERT_FALSE(Messages.empty());
  EXPECT_EQ(Messages[0], FromUtf8("Сначала выберите карту!"));
  ASSERT_EQ(Modals.size(), 1u);
  EXPECT_EQ(Modals[0], SelectMap);  // then the chooser opens
}

TEST_F(Windows, ChoosingTheSampleCityFillsTheTableAndTheMinimap) {
  LoadSampleCity();
  EXPECT_EQ(platform::GetLabel(*SelectRoute), FromUtf8("Трамвай"));
  EXPECT_EQ(Map->FileName, FromUtf8("Город\\город.tr"));
  EXPECT_EQ(MapFolder, FromUtf8("Город"));
  EXPECT_EQ(ChosenMapName, FromUtf8("Город\\город.tr"));
  EXPECT_EQ(ModelErrors, "");
  EXPECT_EQ(RouteTable.RowCount(), 4);
  EXPECT_EQ(SelectRoute->RouteTable->rows(), 3);
  EXPECT_EQ(SelectRoute->RouteTable->row_selected(0), 1);
  EXPECT_FALSE(NoTrams);
  EXPECT_TRUE(Messages.empty());
  // The minimap shows the whole map: black ground, the selected route's track in red.
  for (int k = 0; k < 20; ++k) Fl::wait(0.02);  // the window is mapped and exposed
  SelectRoute->make_current();
  const int x0 = SelectRoute->MapPB->x(), y0 = SelectRoute->MapPB->y();
  std::vector<unsigned char> rgb(200 * 200 * 3);
  fl_read_image(rgb.data(), x0, y0, 200, 200);
  int black = 0, red = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    black += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
    red += rgb[i] == 255 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
  }
  EXPECT_GT(black, 200 * 200 * 9 / 10);
  EXPECT_GT(red, 40);

  // The arrow keys move the selection, as clicks do.
  SelectRoute->RouteTable->take_focus();
  PressKey(*SelectRoute, FL_Down);
  EXPECT_EQ(SelectedRow, 2);
  EXPECT_EQ(SelectRoute->RouteTable->row_selected(1), 1);
  PressKey(*SelectRoute, FL_Up);
  EXPECT_EQ(SelectedRow, 1);
  // End and Home go to the last and the first route, and the route numbers stay in sight.
  for (const auto& [key, row] : {std::pair{FL_End, 3}, std::pair{FL_Home, 1}}) {
    PressKey(*SelectRoute, key);
    EXPECT_EQ(SelectedRow, row) << key;
    EXPECT_EQ(SelectRoute->RouteTable->row_selected(row - 1), 1) << key;
    int top, bottom, left, right;
    SelectRoute->RouteTable->visible_cells(top, bottom, left, right);
    EXPECT_EQ(left, 0) << key;
  }

  // A click on the second row selects route 2; the header "Длина (м)" sorts.
  SelectRoute->RouteTableSelectCell(1, 2);
  EXPECT_EQ(SelectedRow, 2);
  EXPECT_EQ(SelectedDigit, 1);
  const auto& w = SelectRoute->RouteTable->ColumnWidths();
  int32_t x = 0;
  for (int c = 0; c < 2; ++c) x += w[c];
  SelectRoute->RouteTableMouseDown(x + 3, 5);  // "Длина (м)": the longest route first
  EXPECT_EQ(SortColumn, 2);
  EXPECT_EQ(RouteTable.Cell(0, 1).substr(0, 1), "2");
  EXPECT_EQ(RouteTable.Cell(0, SelectedRow).substr(0, 1), "2");
  EXPECT_EQ(SelectRoute->RouteTable->row_selected(SelectedRow - 1), 1);
  SelectRoute->RouteTableMouseDown(x + 3, 20);  // below the header: no sort
  EXPECT_EQ(SortColumn, 2);

  // At exit the window stores the selected route's name and the two check boxes.
  SelectRoute->cbElectroLeft->value(0);
  SelectRoute->cbMouseControls->value(1);
  const std::string selected = RouteTable.Cell(0, SelectedRow);
  delete SelectRoute;
  SelectRoute = nullptr;
  EXPECT_EQ(LastRouteName, selected);
  EXPECT_FALSE(ElectroLeftSetting);
  EXPECT_TRUE(MouseControlSetting);
}

// The arrow keys go on from the selected route wherever a sort has moved its row, not from the row
// the keys last stood on.
TEST_F(Windows, AfterASortTheArrowKeysGoOnFromTheSelectedRoute) {
  LoadSampleCity();
  TRouteGrid& table = *SelectRoute->RouteTable;
  table.take_focus();
  auto press = [](int key) { PressKey(*SelectRoute, key); };
  auto route = [] { return RouteTable.Cell(0, SelectedRow).substr(0, 1); };
  press(FL_Down);
  press(FL_Down);
  ASSERT_EQ(route(), "3");  // the last row: 1, 2, 3 in table order
  const auto& w = table.ColumnWidths();
  int32_t x = 0;
  for (int c = 0; c < 4; ++c) x += w[c];
  SelectRoute->RouteTableMouseDown(x + 3, 5);  // "Время(мин)": the longest round trip first
  SelectRoute->RouteTableMouseDown(x + 3, 5);  // and again: the shortest first, route 3 on top
  ASSERT_EQ(SelectedRow, 1);
  ASSERT_EQ(route(), "3");
  press(FL_Down);
  EXPECT_EQ(SelectedRow, 2);
  EXPECT_EQ(route(), "1");
  EXPECT_EQ(table.row_selected(1), 1);
  press(FL_Up);
  EXPECT_EQ(SelectedRow, 1);
  EXPECT_EQ(route(), "3");
}

TEST_F(Windows, ModelErrorsBlockTheStartsInTheErrorWindow) {
  std::filesystem::remove(Folder.Path() + "/Город/Environment/lira.md");
  LoadSampleCity();
  ASSERT_NE(ModelErrors, "");
  ASSERT_FALSE(Modals.empty());
  EXPECT_EQ(Modals.back(), fError);  // shown once after the models loaded
  Modals.clear();
  SelectRoute->StartGame->do_callback();
  ASSERT_EQ(Modals.size(), 1u);
  EXPECT_EQ(Modals[0], fError);
  EXPECT_EQ(fError->ErrorText->Text(), ModelErrors);
}

TEST_F(Windows, TheChooserPreviewsOnlyWhatLoadsAndHandsItOver) {
  SelectMap->FormShow();
  // Nothing remembered: nothing selected, an empty preview, OK disabled.
  EXPECT_EQ(SelectMap->SelectedEntry(), "");
  EXPECT_EQ(SelectMap->PreviewMap->FileName, FromUtf8("Новая"));
  EXPECT_FALSE(SelectMap->btOK->active());
  EXPECT_EQ(SelectMap->MapNames->size(), 2);
  // A good map, then a broken one: the broken one blanks the preview and OK does nothing.
  ASSERT_TRUE(SelectMap->SelectEntry(FromUtf8("Город\\город.tr")));
  SelectMap->MapNamesClick();
  EXPECT_TRUE(SelectMap->PreviewLoaded);
  EXPECT_NE(SelectMap->MiniMap->GetBitmap(), nullptr);
  EXPECT_TRUE(SelectMap->btOK->active());
  ASSERT_TRUE(SelectMap->SelectEntry("Broken\\bad.tr"));
  SelectMap->MapNamesClick();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], FromUtf8("Не удаётся прочитать карту Broken\\bad.tr"));
  EXPECT_FALSE(SelectMap->PreviewLoaded);
  EXPECT_EQ(SelectMap->MiniMap->GetBitmap(), nullptr);
  EXPECT_FALSE(SelectMap->btOK->active());
  TMap* before = Map;
  SelectMap->btOKClick();
  EXPECT_EQ(Map, before);
  EXPECT_FALSE(SelectMap->Accepted);
  // Back to the good map: OK hands the preview over as the current map.
  ASSERT_TRUE(SelectMap->SelectEntry(FromUtf8("Город\\город.tr")));
  SelectMap->MapNamesClick();
  TMap* preview = SelectMap->PreviewMap;
  SelectMap->btOKClick();
  EXPECT_TRUE(SelectMap->Accepted);
  EXPECT_EQ(Map, preview);
  EXPECT_EQ(SelectMap->PreviewMap, nullptr);
  EXPECT_EQ(ChosenMapName, FromUtf8("Город\\город.tr"));
  EXPECT_GT(Map->RailCount, 100);
}

// A keyboard alone chooses a map: with nothing selected, Down selects the first entry (and Up does
// too), the next Down the entry after it, and Return takes the previewed map.
TEST_F(Windows, TheChooserTakesItsMapFromTheKeyboard) {
  SelectMap->show();
  SelectMap->FormShow();
  ASSERT_EQ(SelectMap->SelectedEntry(), "");
  SelectMap->MapNames->take_focus();
  auto press = [](int key) { PressKey(*SelectMap, key); };
  press(FL_Up);
  EXPECT_EQ(SelectMap->SelectedEntry(), "Broken\\bad.tr");  // the first: it does not load
  ASSERT_EQ(Messages.size(), 1u);
  SelectMap->MapNames->deselect();
  press(FL_Down);
  EXPECT_EQ(SelectMap->SelectedEntry(), "Broken\\bad.tr");
  press(FL_Down);
  EXPECT_EQ(SelectMap->SelectedEntry(), FromUtf8("Город\\город.tr"));
  EXPECT_TRUE(SelectMap->PreviewLoaded);
  EXPECT_TRUE(SelectMap->btOK->active());
  TMap* preview = SelectMap->PreviewMap;
  press(FL_Enter);
  EXPECT_TRUE(SelectMap->Accepted);
  EXPECT_EQ(Map, preview);
  SelectMap->hide();
}

TEST_F(Windows, TheChooserKeepsItsListWideAndItsPreviewSquare) {
  SelectMap->FormShow();
  SelectMap->size(300, 400);
  EXPECT_EQ(SelectMap->w(), 580);
  EXPECT_EQ(SelectMap->h(), 400);
  EXPECT_EQ(SelectMap->MiniMap->w(), 380);
  EXPECT_EQ(SelectMap->MiniMap->h(), 380);
  EXPECT_EQ(SelectMap->MapNames->w(), 200);
  EXPECT_EQ(SelectMap->btOK->y(), 380);
  EXPECT_EQ(SelectMap->btOK->w() + SelectMap->btCancel->w(), 380);
  EXPECT_EQ(SelectMap->PreviewMap->ViewWidth, 380);
  SelectMap->size(900, 100);
  EXPECT_EQ(SelectMap->h(), 220);
  SelectMap->FormHide();
}

TEST_F(Windows, TheChooserTakesBackASizeTooNarrowForItsList) {
  // Made narrow from outside, as a user drags a window manager's frame: the window itself comes
  // back to the width its list and square preview need, not only its contents.
  SelectMap->show();
  SelectMap->FormShow();
  for (int i = 0; i < 100 && !SelectMap->visible(); ++i) Fl::wait(0.02);
  Fl::flush();
  Display* outside = XOpenDisplay(nullptr);
  ASSERT_NE(outside, nullptr);
  XResizeWindow(outside, fl_xid(SelectMap), 400, 700);
  XSync(outside, False);
  XWindowAttributes a{};
  for (int i = 0; i < 100; ++i) {
    Fl::wait(0.02);
    XGetWindowAttributes(fl_display, fl_xid(SelectMap), &a);
    if (a.height == 700 && a.width >= 880) break;
  }
  XCloseDisplay(outside);
  EXPECT_EQ(a.height, 700);
  EXPECT_EQ(a.width, 880);
  EXPECT_EQ(SelectMap->w(), a.width);
  EXPECT_EQ(SelectMap->btCancel->x() + SelectMap->btCancel->w(), 880);
  SelectMap->FormHide();
  SelectMap->hide();
}

TEST_F(Windows, CancellingTheChooserChangesNothing) {
  MapFolder = "Before";
  TMap* before = Map;
  OnModal = [](Fl_Window& window) {
    ASSERT_TRUE(SelectMap->SelectEntry("Broken\\bad.tr"));  // a failed preview clears the map folder
    SelectMap->MapNamesClick();
    window.do_callback();  // the close box
  };
  SelectRoute->SelectMap->do_callback();
  EXPECT_EQ(Map, before);
  EXPECT_EQ(MapFolder, "Before");
  EXPECT_EQ(SelectMap->PreviewMap, nullptr);
  EXPECT_EQ(RouteTable.RowCount(), 2);
}

TEST_F(Windows, ClosingWithoutAMapKeepsTheRouteChosenLast) {
  LastRouteName = "3  !";
  delete SelectRoute;  // the program closed before any map was chosen
  SelectRoute = nullptr;
  EXPECT_EQ(LastRouteName, "3  !");
}

// A map named on the command line: one of the chooser's list counts as chosen there, so that it is
// remembered with the route chosen on it and the same command line brings that route back; a map
// from elsewhere leaves the remembered map and its route alone.
TEST_F(Windows, AMapNamedOnTheCommandLineIsRememberedWithItsRoute) {
  std::filesystem::copy(Folder.Path() + "/" + "Город", Folder.Path() + "/" + "Копия",
                        std::filesystem::copy_options::recursive);
  testing_support::TTempFolder outside;
  std::filesystem::copy(Folder.Path() + "/" + "Город", outside.Path() + "/" + "Город",
                        std::filesystem::copy_options::recursive);
  const std::string city = FromUtf8("Город\\город.tr"), copy = FromUtf8("Копия\\город.tr");
  struct Case {
    std::string map;       // as named on the command line (cp1251, backslashes)
    const char* selected;  // the route selected when the map has loaded
    std::string chosen;    // the map the chooser remembers at exit
    const char* stored;    // the route remembered at exit after row 1 was chosen
  } cases[] = {
      {ProgramFolder + "\\" + city, "3  !", city, "1 "},
      {ProgramFolder + "\\" + copy, "1 ", copy, "1 "},
      {platform::BackslashPath(outside.Path()) + "\\" + city, "1 ", city, "3  !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.map));
    delete SelectRoute;
    delete Map;
    ChosenMapName = LastMapName = city;
    LastRouteName = "3  !";
    Map = new TMap(c.map);
    SelectRoute = new TSelectRoute;
    SelectRoute->LoadCommandLineMap();
    ASSERT_TRUE(SelectionEnabled);
    EXPECT_EQ(RouteTable.Cell(0, SelectedRow), c.selected);
    EXPECT_EQ(ChosenMapName, c.chosen);
    SelectRoute->RouteTableSelectCell(0, 1);
    ASSERT_EQ(RouteTable.Cell(0, SelectedRow), "1 ");
    delete SelectRoute;
    SelectRoute = nullptr;
    EXPECT_EQ(LastRouteName, c.stored);
    SelectRoute = new TSelectRoute;  // for the next case and the fixture's end
  }
  // The same command line again: the route chosen on the copy comes back.
  delete SelectRoute;
  delete Map;
  LastMapName = ChosenMapName = copy;
  LastRouteName = "3  !";
  Map = new TMap(ProgramFolder + "\\" + copy);
  SelectRoute = new TSelectRoute;
  SelectRoute->LoadCommandLineMap();
  EXPECT_EQ(RouteTable.Cell(0, SelectedRow), "3  !");
}

TEST_F(Windows, TheRememberedMapIsPreselectedAndItsRouteReselected) {
  delete SelectMap;  // stores the chooser's (empty) choice
  LastMapName = FromUtf8("Город\\город.tr");
  LastRouteName = "3  !";
  SelectMap = new TSelectMap;  // takes the remembered map at creation
  OnModal = [](Fl_Window& window) {
    if (&window != SelectMap) return;
    EXPECT_EQ(SelectMap->SelectedEntry(), FromUtf8("Город\\город.tr"));
    EXPECT_TRUE(SelectMap->PreviewLoaded);
    SelectMap->btOKClick();
  };
  SelectRoute->SelectMapClick();
  EXPECT_EQ(RouteTable.Cell(0, SelectedRow), "3  !");
  EXPECT_EQ(SelectedDigit, 2);
  delete SelectMap;
  SelectMap = nullptr;
  EXPECT_EQ(LastMapName, FromUtf8("Город\\город.tr"));
}

TEST_F(Windows, TheErrorWindowShowsLinesWithoutWrapping) {
  fError->ShowError(FromUtf8("Первая строка\r\nвторая") + std::string(300, 'x'));
  ASSERT_EQ(Modals.size(), 1u);
  EXPECT_EQ(Modals[0], fError);
  EXPECT_EQ(platform::GetLabel(*fError), FromUtf8("Ошибка!"));
  EXPECT_EQ(fError->ErrorText->Buffer().count_lines(0, fError->ErrorText->Buffer().length()), 1);
  fError->show();
  Fl::flush();
  EXPECT_EQ(fError->ErrorText->count_lines(0, fError->ErrorText->buffer()->length(), true), 1);
  fError->hide();
  fError->ShowError("");
  EXPECT_EQ(fError->ErrorText->Text(), "");
}

TEST_F(Windows, TheHelpWindowShowsTheShippedText) {
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(HelpFilePath(), text));
  EXPECT_TRUE(HelpGame->TextLoaded);
  EXPECT_EQ(HelpGame->Memo->Text(), text);
  EXPECT_EQ(platform::GetLabel(*HelpGame), FromUtf8("Помощь"));
  HelpGame->ShowHelp();
  EXPECT_TRUE(Messages.empty());
  // The memo follows the window.
  HelpGame->size(500, 600);
  EXPECT_EQ(HelpGame->Memo->w(), 500);
  EXPECT_EQ(HelpGame->Memo->h(), 600);
}

TEST_F(Windows, AMissingHelpTextIsReportedOnceAtStartAndLeavesAnEmptyWindow) {
  std::filesystem::remove(Folder.Path() + "/Help/HelpGame.txt");
  delete HelpGame;
  HelpGame = new THelpGame;  // as at program start
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find(FromUtf8(Folder.Path() + "/Help/HelpGame.txt")), std::string::npos) << Messages[0];
  SelectRoute->HelpClick();
  SelectRoute->HelpClick();
  EXPECT_EQ(Messages.size(), 1u);  // not again when the help is asked for
  EXPECT_EQ(Modals.size(), 2u);
  EXPECT_EQ(HelpGame->Memo->Text(), "");
}

TEST_F(Windows, TheHelpWrapsItsLinesAtTheWindowsWidth) {
  // A line of 90 characters in a window about 45 characters wide.
  std::string line;
  for (int k = 0; k < 10; ++k) line += FromUtf8("слово ") + "12 ";
  HelpGame->Memo->SetText(line + "\r\n" + FromUtf8("Короткая строка"));
  HelpGame->show();
  Fl::flush();
  TTextMemo& memo = *HelpGame->Memo;
  // Rows on the screen, both lines counted.
  const auto rowsShown = [&] { return memo.count_lines(0, memo.buffer()->length(), true); };
  const int rows = rowsShown();
  EXPECT_GE(rows, 3);  // the long line takes two rows or more
  EXPECT_FALSE(memo.HorizontalScrollBarShown());
  // Wider, the long line fits on one row; narrower, it takes more.
  HelpGame->size(1200, 354);
  Fl::flush();
  EXPECT_EQ(rowsShown(), 2);
  HelpGame->size(200, 354);
  Fl::flush();
  EXPECT_GT(rowsShown(), rows);
  EXPECT_FALSE(memo.HorizontalScrollBarShown());
  EXPECT_EQ(memo.Text(), line + "\r\n" + FromUtf8("Короткая строка"));  // the text itself is unchanged
  HelpGame->hide();
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the toolkit layer

TEST(Toolkit, ATimerTicksUntilStopped) {
  platform::TTimer timer;
  int ticks = 0;
  timer.Start(5, [&] {
    if (++ticks == 3) timer.Stop();
  });
  EXPECT_TRUE(timer.Running());
  for (int k = 0; k < 200 && timer.Running(); ++k) Fl::wait(0.01);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.Running());
  for (int k = 0; k < 5; ++k) Fl::wait(0.01);
  EXPECT_EQ(ticks, 3);
}

TEST(Toolkit, AModalWindowRunsUntilHidden) {
  Fl_Window window(100, 100);
  window.end();
  Fl::add_timeout(0.05, [](void* w) { static_cast<Fl_Window*>(w)->hide(); }, &window);
  platform::ShowModal(window);
  EXPECT_FALSE(window.shown());
  EXPECT_EQ(Fl::modal(), nullptr);
}

// The title the window system shows for a window (_NET_WM_NAME, UTF-8), read from the X server.
std::string WindowTitle(const Fl_Window& window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(fl_display, fl_xid(&window), XInternAtom(fl_display, "_NET_WM_NAME", False), 0, 1024, False,
                     XInternAtom(fl_display, "UTF8_STRING", False), &type, &format, &count, &after, &data);
  std::string title = data ? std::string(reinterpret_cast<char*>(data), count) : std::string();
  if (data) XFree(data);
  return title;
}

TEST(Toolkit, ACaptionChangedOnAShownWindowRetitlesIt) {
  Fl_Window window(100, 100);
  window.end();
  platform::SetLabel(window, FromUtf8("Трамвай"));
  window.show();
  Fl::flush();
  EXPECT_EQ(WindowTitle(window), "Трамвай");
  // As the run-ahead and the loading steps set it: through the widget, drawn at once.
  Fl_Widget& widget = window;
  platform::SetLabel(widget, FromUtf8("0/3 Игрового времени: 0:04. Нажмите ВЫХОД для сброса"));
  Fl::flush();
  EXPECT_EQ(WindowTitle(window), "0/3 Игрового времени: 0:04. Нажмите ВЫХОД для сброса");
  platform::ShowCaptionNow(window, FromUtf8("Загрузка моделей..."));
  EXPECT_EQ(WindowTitle(window), "Загрузка моделей...");
  window.hide();
}

// A window's WM_NAME as a window manager that reads it decodes it (STRING as Latin-1, COMPOUND_TEXT
// by its charsets), in UTF-8, and the property's type.
std::pair<std::string, std::string> OlderName(const Fl_Window& window) {
  XTextProperty property{};
  if (!XGetWMName(fl_display, fl_xid(&window), &property)) return {};
  char** list = nullptr;
  int count = 0;
  std::string text;
  if (Xutf8TextPropertyToTextList(fl_display, &property, &list, &count) >= Success && count > 0) text = list[0];
  if (list) XFreeStringList(list);
  char* type = XGetAtomName(fl_display, property.encoding);
  const std::string typeName = type ? type : "";
  if (type) XFree(type);
  XFree(property.value);
  return {text, typeName};
}

TEST(Toolkit, WindowManagersThatReadTheOlderNameReadTheCaption) {
  platform::NameWindows("kandor");
  Fl_Window window(100, 100);
  window.end();
  platform::SetLabel(window, FromUtf8("Трамвай"));
  window.show();
  // The names are written when the window maps and whenever the caption changes: wait for each.
  auto settle = [&](const std::string& wanted) {
    for (int i = 0; i < 100 && OlderName(window).first != wanted; ++i) Fl::wait(0.02);
    return OlderName(window);
  };
  EXPECT_EQ(settle("Трамвай"), std::make_pair(std::string("Трамвай"), std::string("COMPOUND_TEXT")));
  platform::SetLabel(window, FromUtf8("Загрузка моделей..."));
  EXPECT_EQ(settle("Загрузка моделей..."), std::make_pair(std::string("Загрузка моделей..."), std::string("COMPOUND_TEXT")));
  platform::SetLabel(window, "Map 1");  // Latin-1 holds it: a plain STRING, as the toolkit wrote it
  EXPECT_EQ(settle("Map 1"), std::make_pair(std::string("Map 1"), std::string("STRING")));
  EXPECT_EQ(WindowTitle(window), "Map 1");
  XClassHint hint{};
  ASSERT_TRUE(XGetClassHint(fl_display, fl_xid(&window), &hint));
  EXPECT_STREQ(hint.res_name, "kandor");
  EXPECT_STREQ(hint.res_class, "Kandor");
  XFree(hint.res_name);
  XFree(hint.res_class);
  window.hide();
}

TEST(Toolkit, HomeEndAndThePageKeysMoveAListsSelection) {
  // As in a list box: the selection moves, the list scrolls to show it, and the list tells of it.
  Fl_Window window(200, 200);
  platform::TListBox list(0, 0, 200, 200);
  window.end();
  for (int i = 1; i <= 40; ++i) list.add(("map" + std::to_string(i)).c_str());
  int told = 0;
  list.callback([](Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &told);
  window.show();
  for (int i = 0; i < 100 && !list.displayed(1); ++i) Fl::wait(0.02);  // drawn once
  list.take_focus();
  int page = 0;
  for (int i = 1; i <= list.size() && list.displayed(i); ++i) ++page;
  ASSERT_GT(page, 3);
  ASSERT_LT(page, 40);
  struct Step {
    int key, line;
  };
  for (const Step& step : {Step{FL_End, 40}, Step{FL_Home, 1}, Step{FL_Page_Down, page}, Step{FL_Page_Down, 2 * page - 1},
                           Step{FL_Page_Up, page}, Step{FL_Down, page + 1}, Step{FL_End, 40}, Step{FL_Page_Down, 40}}) {
    const int before = told, was = list.value();
    PressKey(window, step.key);
    Fl::flush();  // the list works out what it shows as it draws
    EXPECT_EQ(list.value(), step.line) << step.key;
    EXPECT_TRUE(list.displayed(step.line)) << step.key;
    EXPECT_EQ(told - before, step.line != was ? 1 : 0) << step.key;
  }
  window.hide();
}

int ServerErrors = 0;

TEST(Toolkit, EventsLeftForAClosedWindowBringNoServerErrors) {
  // As a game opens: the start window's caption changes and the window is closed before the notices
  // of its mapping and of the new caption are read.
  platform::NameWindows("kandor");
  fl_open_display();
  XSync(fl_display, False);
  auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) { return ++ServerErrors, 0; });
  for (const bool mappedFirst : {false, true}) {
    Fl_Window window(100, 100);
    window.end();
    platform::SetLabel(window, FromUtf8("Трамвай"));
    window.show();
    if (mappedFirst) {
      for (int i = 0; i < 100 && OlderName(window).first != "Трамвай"; ++i) Fl::wait(0.02);
      platform::SetLabel(window, FromUtf8("Вид из кабины"));
      Fl::flush();
    }
    window.hide();
    for (int i = 0; i < 10; ++i) Fl::wait(0.02);
  }
  XSync(fl_display, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(ServerErrors, 0);
}

// Every label of the widgets of a window, depth first.
void CollectLabels(const Fl_Widget& widget, std::vector<std::string>& labels) {
  if (widget.label()) labels.push_back(widget.label());
  if (const Fl_Group* group = const_cast<Fl_Widget&>(widget).as_group())
    for (int i = 0; i < group->children(); ++i) CollectLabels(*group->child(i), labels);
}

TEST(Toolkit, AMessageBoxGetsItsLinesWithoutCarriageReturns) {
  struct TCase {
    const char* text;  // as the core writes it (cp1251 with CR LF), here in UTF-8
    const char* shown;
  };
  for (const TCase& c : {TCase{"Ошибка с рельсами!\r\nПроверьте карту в редакторе",
                               "Ошибка с рельсами!\nПроверьте карту в редакторе"},
                         TCase{"Не удаётся проложить маршрут номер 1А\r\nПроверьте карту в редакторе.",
                               "Не удаётся проложить маршрут номер 1А\nПроверьте карту в редакторе."},
                         TCase{"a\rb\n\r\nc 100%\r", "a\nb\n\nc 100%\n"}}) {
    std::vector<std::string> labels;
    // The box runs its own loop: a timeout reads its labels and closes it.
    Fl::add_timeout(0.05, [](void* seen) {
      if (Fl_Window* box = Fl::first_window()) {
        CollectLabels(*box, *static_cast<std::vector<std::string>*>(seen));
        box->hide();
      }
    }, &labels);
    EXPECT_EQ(platform::MessageBox(FromUtf8(c.text), FromUtf8("Трамвай")), platform::TBoxAnswer::Ok);
    EXPECT_NE(std::find(labels.begin(), labels.end(), c.shown), labels.end()) << c.text;
    for (const std::string& label : labels) EXPECT_EQ(label.find('\r'), std::string::npos) << label;
  }
}

// A text taller than the screen (the statistics of a map with a hundred routes) is shown whole in a
// box that fits the screen, its button within reach.
TEST(Toolkit, AMessageTallerThanTheScreenFitsItWithItsButton) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += FromUtf8("Маршрут ") + std::to_string(i) + ": 4 (5)\r\n";
  struct TSeen {
    int x = 0, y = 0, w = 0, h = 0, buttonBottom = 0, lines = 0;
    bool ok = false;
  } seen;
  Fl::add_timeout(0.1, [](void* data) {
    auto& s = *static_cast<TSeen*>(data);
    Fl_Window* box = Fl::first_window();
    if (!box) return;
    s.x = box->x(), s.y = box->y(), s.w = box->w(), s.h = box->h();
    for (int i = 0; i < box->children(); ++i) {
      Fl_Widget* child = box->child(i);
      if (auto* display = dynamic_cast<Fl_Text_Display*>(child); display && display->buffer())
        s.lines = display->buffer()->count_lines(0, display->buffer()->length());
      if (child->label() && std::string(child->label()) == "OK") {
        s.ok = true;
        s.buttonBottom = child->y() + child->h();
        child->do_callback();
      }
    }
  }, &seen);
  EXPECT_EQ(platform::MessageBox(text, FromUtf8("Трамвай")), platform::TBoxAnswer::Ok);
  EXPECT_GT(seen.h, 0);
  EXPECT_GE(seen.y, 0);
  EXPECT_LE(seen.y + seen.h, Fl::h());
  EXPECT_LE(seen.x + seen.w, Fl::w());
  EXPECT_TRUE(seen.ok);
  EXPECT_LE(seen.buttonBottom, seen.h);
  EXPECT_EQ(seen.lines, 300);  // the whole text, CR LF made line feeds
}

TEST(Toolkit, LabelsAreUtf8CopiesOfCp1251Texts) {
  Fl_Window window(100, 100);
  const std::string text = FromUtf8("Выбрать карту... (&O) 100%");
  platform::SetLabel(window, text);
  EXPECT_STREQ(window.label(), "Выбрать карту... (&O) 100%");
  EXPECT_EQ(platform::GetLabel(window), text);
}

}  // namespace
