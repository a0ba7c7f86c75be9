// The top view, the route-scheme window and the start buttons as real windows on an X server of
// their own: ticks at each speed move or freeze the trams on the screen, a click selects a tram, a
// tick that arrives during a box does nothing, the start window's controls are inactive while the
// world runs ahead, and the route scheme is drawn and saved beside the map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/trums/trum_world.h"
#include "platform/numeric.h"

#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/replace_file.h"
#include "platform/report.h"
#include "shell/error_window.h"
#include "shell/game_seam.h"
#include "shell/help_game.h"
#include "shell/route_map.h"
#include "shell/run_ahead.h"
#include "shell/select_map.h"
#include "shell/select_route.h"
#include "shell/start_state.h"
#include "shell/trum_view.h"
#include "world/route_scheme.h"

// The toolkit's drawing header comes last: it brings the window system's macros.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include "tests/support/captions_fit.h"

using namespace trum_tests;

namespace {

std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

// The loop with routes "1" and "2", n trams each, loaded as the start window leaves a map.
void LoadTwoRoutes(TTrumWorld& w, int32_t n = 1) {
  w.WriteType("T", kPlainType);
  TMapDescription d = Loop();
  d.Routes.push_back(Route({0, 4}, 1, 0));
  ASSERT_TRUE(w.Load(d, n));
  ModelErrors.clear();  // the scenery models this map lacks do not matter here
  (void)platform::TakeReports();
  TrumTotal = 2 * n;
  NoTrams = false;
  HelpRead = true;
}

// The fleet out on the loop, route "2"'s tram the user's, the top view open over the loop.
void OpenTopViewOnLoop() {
  CreateAllTrams();
  ASSERT_TRUE(RunUntil(5000, [] { return TrumsOut == TrumCount; }));
  SelectPlayerTram(1, 0);
  ASSERT_NE(PlayerTram, nullptr);
  ViewingTrums = true;
  TrumView->Speed->value(-1);  // the window's own timer must not move the world under a test
  TrumView->show();
  TrumView->btShowClick();
  // The whole loop in sight.
  TrumView->HSB->value(900);
  TrumView->VSB->value(900);
  while (!TrumView->visible()) Fl::wait(0.05);
  Fl::flush();
}

// Where each tram's first axle is: rail and run.
std::vector<std::pair<int32_t, int64_t>> Positions() {
  std::vector<std::pair<int32_t, int64_t>> p;
  for (int32_t i = 0; i < TrumCount; ++i) p.emplace_back(TrumList[i]->Axles[1].Rail, TrumList[i]->Axles[1].Run);
  return p;
}

// The map box's pixels as the screen shows them, R, G, B.
std::vector<unsigned char> ScreenOfMap() {
  // The server maps the window and asks for its picture in its own time.
  for (int i = 0; i < 10; ++i) Fl::wait(0.02);
  TrumView->PB->redraw();
  Fl::flush();
  TrumView->make_current();
  const int w = TrumView->PB->w(), h = TrumView->PB->h();
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
  fl_read_image(rgb.data(), TrumView->PB->x(), TrumView->PB->y(), w, h);
  return rgb;
}

int32_t CountColour(const std::vector<unsigned char>& rgb, unsigned char r, unsigned char g, unsigned char b) {
  int32_t n = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
  return n;
}

// Records every box instead of showing it; runs `during` while the box would be up.
struct TBoxRecorder {
  std::vector<std::string> Texts;
  std::function<void()> During;
  platform::TMessageBoxHook Saved;
  TBoxRecorder() {
    Saved = platform::SetMessageBoxHook([this](const std::string& text, const std::string&, platform::TBoxButtons,
                                               platform::TBoxIcon) {
      Texts.push_back(text);
      if (During) During();
      return platform::TBoxAnswer::Ok;
    });
  }
  ~TBoxRecorder() { platform::SetMessageBoxHook(Saved); }
};

class TopViewWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    TrumView->hide();
    TrumView->Speed->value(0);
    FreeAllTrams();
    Fl::flush();
  }
};

}  // namespace

TEST_F(TopViewWindow, TicksAtEachSpeedMoveOrFreezeTheTramsOnTheScreen) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  OpenTopViewOnLoop();
  EXPECT_EQ(Map->ViewWidth, 600);
  EXPECT_EQ(Map->ViewHeight, 600);

  TrumView->Speed->value(-1);
  const int32_t ticks = TickCount;
  const auto before = Positions();
  TrumView->TimerTimer();
  EXPECT_EQ(TickCount, ticks);
  EXPECT_EQ(Positions(), before);
  // Paused, the view is still drawn: the ground, the white outlines of the trams, the panel.
  const std::vector<unsigned char> screen = ScreenOfMap();
  if (const char* dump = std::getenv("KANDOR_TOP_VIEW_DUMP")) {  // a picture for a person to look at
    std::ofstream f(dump, std::ios::binary);
    f << "P6\n" << TrumView->PB->w() << " " << TrumView->PB->h() << "\n255\n";
    f.write(reinterpret_cast<const char*>(screen.data()), static_cast<std::streamsize>(screen.size()));
  }
  EXPECT_GT(CountColour(screen, 51, 26, 0), 600 * 600 / 2);
  EXPECT_GT(CountColour(screen, 255, 255, 255), 20);
  EXPECT_EQ(platform::GetLabel(*TrumView->VRouteNumber), "2 ");
  EXPECT_EQ(platform::GetLabel(*TrumView->VBortNumber), std::to_string(PlayerTram->BoardNumber));

  TrumView->Speed->value(0);
  TrumView->TimerTimer();
  EXPECT_EQ(TickCount, ticks + 2);

  TrumView->Speed->value(10);
  TrumView->TimerTimer();
  EXPECT_EQ(TickCount, ticks + 2 + 2048);
  EXPECT_NE(Positions(), before);
}

TEST_F(TopViewWindow, AClickOnATramSelectsItAndARightClickOnAStopShowsItsPassengers) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  OpenTopViewOnLoop();
  TrumView->Speed->value(-1);
  TrumView->TimerTimer();
  TTrum* other = PlayerTram == TrumList[0] ? TrumList[1] : TrumList[0];
  PlayerTram = nullptr;
  const int px = platform::RoundToInt(other->AxlePlaces[1].X) - Map->ViewX;
  const int py = platform::RoundToInt(other->AxlePlaces[1].Y) - Map->ViewY;
  ASSERT_TRUE(px >= 0 && px < 600 && py >= 0 && py < 600) << px << "," << py;
  Fl::e_x = TrumView->PB->x() + px;
  Fl::e_y = TrumView->PB->y() + py;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  TrumView->PB->handle(FL_PUSH);
  TrumView->PB->handle(FL_RELEASE);
  // The first tram of the list on the rails under the point: this one, or one on its rails.
  ASSERT_NE(PlayerTram, nullptr);
  EXPECT_TRUE(PlayerTram == other || PlayerTram->Axles[1].Rail == other->Axles[1].Rail ||
              PlayerTram->Axles[0].Rail == other->Axles[1].Rail);
  EXPECT_FALSE(StopPassengersShown);

  // Far from every rail: the tram stays chosen.
  TTrum* chosen = PlayerTram;
  TrumView->PBMouseDown(FL_LEFT_MOUSE, 5, 5);
  EXPECT_EQ(PlayerTram, chosen);

  // The right button held over the stop (rail 2) draws the pale label with its red frame.
  const TRail& stop = Map->Rails[2];
  Map->Rails[2].Load = 40;
  const int sx = (stop.X1 + stop.X2) / 2 - Map->ViewX, sy = (stop.Y1 + stop.Y2) / 2 - Map->ViewY;
  TrumView->PBMouseDown(FL_RIGHT_MOUSE, sx, sy);
  EXPECT_TRUE(StopPassengersShown);
  TrumView->TimerTimer();
  int32_t pale = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) pale += Map->ViewBitmap.Pixel(x, y) == 0xCCFFFF;
  EXPECT_GT(pale, 100);
  TrumView->PBMouseUp(FL_RIGHT_MOUSE, sx, sy);
  EXPECT_FALSE(StopPassengersShown);
}

TEST_F(TopViewWindow, ButtonsShowTheTramAndTheSlowestAndTheStatistics) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  OpenTopViewOnLoop();
  TrumView->HSB->value(0);
  TrumView->btShow->do_callback();
  EXPECT_EQ(TrumView->HSB->value(), std::clamp(platform::RoundToInt(PlayerTram->BodyFrames[0].Origin.X) - 300, 0, 30000));
  TrumView->btShowSlowest->do_callback();
  EXPECT_EQ(PlayerTram, TrumsByDelay[0]);

  TBoxRecorder boxes;
  int32_t ticksDuringBox = -1;
  boxes.During = [&] {
    const int32_t t = TickCount;
    TrumView->TimerTimer();  // the toolkit's loop inside a box fires the timer
    ticksDuringBox = TickCount - t;
  };
  TrumView->RouteInfo->do_callback();
  ASSERT_EQ(boxes.Texts.size(), 1u);
  std::string statistics;
  RouteStatistics(statistics);
  EXPECT_EQ(boxes.Texts[0], statistics);
  EXPECT_EQ(ticksDuringBox, 0);
  EXPECT_FALSE(TrumView->Ticker.Busy());
}

TEST_F(TopViewWindow, EveryCaptionFitsItsControl) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  OpenTopViewOnLoop();
  TrumView->wait_for_expose();  // the captions take their sizes as they are drawn
  Fl::flush();
  EXPECT_EQ(testing_support::CaptionsCutOff(*TrumView), std::vector<std::string>{});
  // Also the tram's figures as they change, the longest schedule caption among them.
  ASSERT_NE(PlayerTram, nullptr);
  for (int8_t state = -2; state <= 2; ++state) {
    PlayerTram->ScheduleState = state;
    TrumView->ShowInfo();
    TrumView->redraw();
    Fl::flush();
    EXPECT_EQ(testing_support::CaptionsCutOff(*TrumView), std::vector<std::string>{}) << int{state};
  }
}

// Escape as the toolkit hands it to the window: its press, then its release.
void EscapeTo(Fl_Window& window, int event) {
  Fl::e_keysym = FL_Escape;
  Fl::e_text = const_cast<char*>("\x1b");
  Fl::e_length = 1;
  window.handle(event);
}

TEST_F(TopViewWindow, EscapeClosesItWhenLetGoButNotAfterClosingABoxOverIt) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  OpenTopViewOnLoop();
  // A box over the view took the press and closed; the release comes to the view.
  platform::EscapeClosedABox();
  EscapeTo(*TrumView, FL_KEYUP);
  EXPECT_TRUE(TrumView->shown());
  // Pressed in the view, the key closes it when it is let go, not before.
  EscapeTo(*TrumView, FL_SHORTCUT);
  EXPECT_TRUE(TrumView->shown());
  EscapeTo(*TrumView, FL_KEYUP);
  EXPECT_FALSE(TrumView->shown());
  // A box that took a press whose release went elsewhere: the view's own press and release close it.
  TrumView->show();
  platform::EscapeClosedABox();
  EscapeTo(*TrumView, FL_SHORTCUT);
  EscapeTo(*TrumView, FL_KEYUP);
  EXPECT_FALSE(TrumView->shown());
}

TEST_F(TopViewWindow, ResizingGivesTheMapTheRoomAndTheViewItsSize) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  OpenTopViewOnLoop();
  TrumView->size(1000, 700);
  EXPECT_EQ(TrumView->PB->w(), 810);
  EXPECT_EQ(TrumView->PB->h(), 680);
  EXPECT_EQ(TrumView->VSB->x(), 980);
  EXPECT_EQ(TrumView->HSB->y(), 680);
  EXPECT_EQ(TrumView->btShow->x(), 0);
  EXPECT_EQ(TrumView->btShow->y(), 439);
  EXPECT_EQ(Map->ViewWidth, 810);
  EXPECT_EQ(Map->ViewHeight, 680);
  TrumView->TimerTimer();
  TrumView->size(790, 620);
}

TEST(StartWindow, ControlsAreInactiveWhileTheWorldRunsAheadAndExitOnlyStopsIt) {
  TTrumWorld w;
  LoadTwoRoutes(w, 3);  // six trams on one loop: they come out one by one
  SelectRoute->show();
  bool cabViewShown = false;
  TGameSeam saved = GameSeam;
  GameSeam = {};
  GameSeam.RunCabView = [&] { cabViewShown = true; };
  struct TSeen {
    bool startGame = true, selectMap = true, help = true, routeMap = true, start = false, exit = false;
    int32_t ticks = 0;
  } seen;
  bool looked = false;
  Fl::add_timeout(0, [](void* p) {
    auto* look = static_cast<std::pair<TSeen*, bool*>*>(p);
    TSeen& s = *look->first;
    s.startGame = SelectRoute->StartGame->active();
    s.selectMap = SelectRoute->SelectMap->active();
    s.help = SelectRoute->Help->active();
    s.routeMap = SelectRoute->btRouteMap->active();
    s.start = SelectRoute->Start->active();
    s.exit = SelectRoute->btClose->active();
    s.ticks = TickCount;
    *look->second = true;
    SelectRoute->StartGameClick();  // ignored
    SelectRoute->btCloseClick();    // stops the run, does not close
  }, new std::pair<TSeen*, bool*>(&seen, &looked));
  const std::string caption = platform::GetLabel(*SelectRoute);
  SelectRoute->StartGameClick();
  EXPECT_TRUE(looked);
  EXPECT_FALSE(seen.startGame);
  EXPECT_FALSE(seen.selectMap);
  EXPECT_FALSE(seen.help);
  EXPECT_FALSE(seen.routeMap);
  EXPECT_TRUE(seen.start);
  EXPECT_TRUE(seen.exit);
  EXPECT_EQ(seen.ticks, 100);
  EXPECT_FALSE(cabViewShown);
  EXPECT_TRUE(SelectRoute->shown());
  EXPECT_TRUE(SelectRoute->SelectMap->active());
  EXPECT_TRUE(SelectRoute->StartGame->active());
  EXPECT_EQ(platform::GetLabel(*SelectRoute), caption);
  EXPECT_EQ(TrumCount, 0);
  EXPECT_FALSE(PreRunActive);
  GameSeam = saved;
}

TEST(StartWindow, TheTopViewStartsOnTheSelectedRouteAndTheStartWindowStaysBehind) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  SelectRoute->show();
  int32_t shownDigit = -1, hsb = -1, centred = -2;
  platform::TModalHook saved = platform::SetModalHook([&](Fl_Window& window) {
    if (&window != TrumView || !PlayerTram) return;
    shownDigit = PlayerTram->RouteDigit;
    hsb = TrumView->HSB->value();
    centred = std::clamp(platform::RoundToInt(PlayerTram->BodyFrames[0].Origin.X) - 300, 0, 30000);
  });
  SelectRoute->StartClick();
  platform::SetModalHook(saved);
  EXPECT_EQ(shownDigit, SelectedDigit);
  EXPECT_EQ(hsb, centred);
  EXPECT_EQ(PlayerTram, nullptr);
  EXPECT_EQ(TrumCount, 0);
  EXPECT_EQ(Map->ViewWidth, 200);  // the minimap again
}

TEST(RouteSchemeWindow, DrawsTheSchemeAndSavesItBesideTheMap) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  const std::string picture = route_scheme::PicturePath(Map->FileName, ProgramFolder);
  std::vector<std::string> items;
  int32_t overlay = -1;
  bool routeDrawn = false;
  platform::TModalHook saved = platform::SetModalHook([&](Fl_Window& window) {
    if (&window != RouteMap) return;
    for (int i = 0; i < RouteMap->ComboBox->size() - 1; ++i)
      items.push_back(platform::FromUtf8(RouteMap->ComboBox->menu()[i].label()));
    overlay = RouteMap->Overlay();
    // "Маршрут №:" and the route "2": the scheme is drawn again for it.
    RouteMap->SelectOverlay(5);
    RouteMap->Overlays[5]->do_callback();
    RouteMap->ComboBox->value(1);
    std::filesystem::remove(platform::LinuxPath(picture));
    RouteMap->ComboBox->do_callback();
    routeDrawn = RouteMap->LastWritten && std::filesystem::exists(platform::LinuxPath(picture));
  });
  SelectRoute->btRouteMapClick();
  platform::SetModalHook(saved);
  EXPECT_EQ(items, (std::vector<std::string>{"1 ", "2 "}));
  EXPECT_EQ(overlay, 1);
  EXPECT_TRUE(routeDrawn);
  // The chosen route in dark red.
  int32_t red = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 600; ++x) red += RouteMap->Picture.Pixel(x, y) == 0x000088;
  EXPECT_GT(red, 100);
  RouteMap->SelectOverlay(1);
}

// A picture that cannot be saved is said in a box at the drawing that failed, and the old picture
// stays; the window opens all the same.
TEST(RouteSchemeWindow, APictureThatCannotBeSavedIsSaid) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  const std::string picture = platform::LinuxPath(route_scheme::PicturePath(Map->FileName, ProgramFolder));
  platform::TakeReports();
  TBoxRecorder boxes;
  bool opened = false;
  platform::TModalHook saved = platform::SetModalHook([&](Fl_Window& window) {
    if (&window != RouteMap) return;
    opened = true;
    EXPECT_FALSE(RouteMap->LastWritten);
    platform::SetReplaceFileWriter(nullptr);
    RouteMap->SelectOverlay(0);
    RouteMap->Overlays[0]->do_callback();  // this drawing is saved
    EXPECT_TRUE(RouteMap->LastWritten);
  });
  platform::SetReplaceFileWriter([](int, const char*, size_t) { return false; });
  SelectRoute->btRouteMapClick();
  platform::SetReplaceFileWriter(nullptr);
  platform::SetModalHook(saved);
  EXPECT_TRUE(opened);
  EXPECT_EQ(boxes.Texts, (std::vector<std::string>{U("Не удалось записать схему линий в файл ") +
                                                   platform::FromUtf8(picture)}));
  EXPECT_TRUE(std::filesystem::exists(picture));
  RouteMap->SelectOverlay(1);
}

TEST(RouteSchemeWindow, IsNotOpenedOnAHalfLoadedMap) {
  TTrumWorld w;
  LoadTwoRoutes(w);
  Map->FreeConnections();  // the loading stopped before the routes
  TBoxRecorder boxes;
  std::vector<Fl_Window*> opened;
  platform::TModalHook saved = platform::SetModalHook([&](Fl_Window& window) { opened.push_back(&window); });
  SelectRoute->btRouteMapClick();
  platform::SetModalHook(saved);
  EXPECT_EQ(boxes.Texts, (std::vector<std::string>{U("Сначала выберите карту!")}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], SelectMap);  // the map chooser instead
}

TEST(RouteScheme, NamesAndTheirParsing) {
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  TMapDescription d = Loop();
  d.Routes = {Route({0, 4}, 2, 0), Route({0, 4}, 0, 11), Route({0, 4}, 0, 5), Route({0, 4}, 1, 1)};
  ASSERT_TRUE(w.Load(d));
  w.M().Routes[3][0].PointCount = 1;  // one waypoint: never listed
  EXPECT_EQ(RouteSchemeNames(w.M()),
            (std::vector<std::string>{U("1А"), "3 ", "14", "20"}));
  int32_t digit = -1, suffix = -1;
  ParseRouteName(U("1А"), digit, suffix);
  EXPECT_EQ(digit, 0);
  EXPECT_EQ(suffix, 11);
  ParseRouteName("x", digit, suffix);
  EXPECT_EQ(digit, 0);
  EXPECT_EQ(suffix, 0);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ModelsStartUp();
  // A box no test expects must not wait for a user who is not there.
  const auto unexpected = [](const std::string& text, const std::string&, platform::TBoxButtons, platform::TBoxIcon) {
    ADD_FAILURE() << "unexpected box: " << platform::ToUtf8(text);
    return platform::TBoxAnswer::Ok;
  };
  platform::SetMessageBoxHook(unexpected);
  SelectRoute = new TSelectRoute;
  RouteMap = new TRouteMap;
  TrumView = new TTrumView;
  // No program folder here, so no help text: the help window says so once, as it is made.
  platform::SetMessageBoxHook([](const std::string&, const std::string&, platform::TBoxButtons, platform::TBoxIcon) {
    return platform::TBoxAnswer::Ok;
  });
  HelpGame = new THelpGame;
  platform::SetMessageBoxHook(unexpected);
  fError = new TfError;
  SelectMap = new TSelectMap;
  const int result = RUN_ALL_TESTS();
  delete TrumView;
  delete RouteMap;
  delete SelectMap;
  delete fError;
  delete HelpGame;
  SelectRoute->hide();
  ModelsShutDown();
  return result;
}
