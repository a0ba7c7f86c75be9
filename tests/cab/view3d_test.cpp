// The cab view window on a display of its own: frames only while a game runs, the pause menu, the
// keys that must not close it, screenshots, full screen and the aspect lock, and the end of a game
// by an accident. A scripted timer drives the window from inside its own modal loop.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Slider.H>
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cab/display.h"
#include "cab/game.h"
#include "cab/settings_window.h"
#include "cab/view3d.h"
#include "models/folders.h"
#include "platform/bmp.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/game_seam.h"
#include "tests/cab/cab_fixture.h"
#include "tests/support/bmp32.h"
#include "tests/support/map_writer.h"

// Last: the X headers under it define names (None) that other headers use.
#include <FL/x.H>

using namespace cab_tests;

namespace {

// Steps run one after another from a timer inside the game's loop; the last one must end the game.
// A step waits until its condition holds: by default, until two more frames have been drawn since
// the step before (a loaded machine draws slowly, and the window's size settles with the frames).
struct TStep {
  std::function<void()> Act;
  std::function<bool()> Ready;
  template <class TAct>
  TStep(TAct act) : Act(std::move(act)) {}
  template <class TReady, class TAct>
  TStep(TReady ready, TAct act) : Act(std::move(act)), Ready(std::move(ready)) {}
};

class TScript {
 public:
  explicit TScript(std::vector<TStep> steps) : Steps(std::move(steps)) {
    Fl::add_timeout(Poll, Tick, this);
    Fl::add_timeout(30, Guard, this);
  }
  ~TScript() {
    Fl::remove_timeout(Tick, this);
    Fl::remove_timeout(Guard, this);
  }
  bool TimedOut = false;

 private:
  static constexpr double Poll = 0.05;
  static void Tick(void* p) {
    auto* s = static_cast<TScript*>(p);
    if (s->Next >= s->Steps.size()) return;
    Fl::repeat_timeout(Poll, Tick, p);
    TStep& step = s->Steps[s->Next];
    const bool ready = step.Ready ? step.Ready() : View3D->FramesDrawn >= s->FramesAtStep + 2;
    if (!ready) return;
    ++s->Next;
    step.Act();
    s->FramesAtStep = View3D->FramesDrawn;
  }
  static void Guard(void* p) {
    static_cast<TScript*>(p)->TimedOut = true;
    if (View3D) View3D->hide();
  }
  std::vector<TStep> Steps;
  size_t Next = 0;
  int32_t FramesAtStep = 0;
};

// Waits a while of the clock, whatever the frames do.
std::function<bool()> After(double seconds) {
  auto start = std::make_shared<std::chrono::steady_clock::time_point>();
  auto started = std::make_shared<bool>(false);
  return [=] {
    if (!*started) *started = true, *start = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - *start >= std::chrono::duration<double>(seconds);
  };
}

void PressKey(int keysym) {
  Fl::e_keysym = keysym;
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
  Fl::handle(FL_KEYDOWN, View3D);
  Fl::handle(FL_KEYUP, View3D);
}

struct TBoxSeen {
  std::string Text;
};

class CabWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCabView();
    PlayerTram = Fixture.Tram.get();
    Fixture.Type.GameName = platform::FromUtf8("Т3 тестовый");
    FullScreen = false;
    WindowWidth = 640;
    WindowHeight = 480;
    VisibilityDistance = 500;
    MouseControlSetting = false;
    ProgramFolder = platform::BackslashPath(Folder.Path());
    Steps = 0;
    View3D->WorldStepFn = [this] { ++Steps; };
    platform::SetMessageBoxHook([this](const std::string& text, const std::string&, platform::TBoxButtons,
                                       platform::TBoxIcon) {
      Boxes.push_back(text);
      return platform::TBoxAnswer::Ok;
    });
    GameSeam.PrepareGameMenus(false);
    GameSeam.PrepareCabView();
  }
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    platform::SetModalHook(nullptr);
    PlayerTram = nullptr;
  }
  void Run(std::vector<TStep> steps) {
    TScript script(std::move(steps));
    GameSeam.RunCabView();
    EXPECT_FALSE(script.TimedOut);
  }

  TCabFixture Fixture;
  testing_support::TTempFolder Folder;
  int Steps = 0;
  std::vector<std::string> Boxes;
};

}  // namespace

TEST_F(CabWindow, FramesRunOnlyWhileAGameRunsUnpausedAndAnAccidentEndsIt) {
  EXPECT_FALSE(View3D->FramesRunning());
  bool menuSeen = false;
  int framesBeforeMenu = 0;
  platform::SetModalHook([&](Fl_Window& w) {
    menuSeen = true;
    EXPECT_EQ(&w, Settings);
    EXPECT_EQ(platform::GetLabel(w), platform::FromUtf8("Игра на паузе"));
    EXPECT_EQ(platform::GetLabel(*Settings->ModelName), platform::FromUtf8("Т3 тестовый"));
    EXPECT_EQ(Settings->WH.ItemIndex(), WindowItem);
    EXPECT_FALSE(View3D->FramesRunning());
    EXPECT_TRUE(View3D->Paused);
    Settings->SpeedGame.SetItemIndex(3);  // "Автопилот x8"
    Settings->ShowDelay->value(1);
    Settings->Done->do_callback();
    EXPECT_FALSE(Settings->shown());
  });
  Run({
      [&] {
        EXPECT_TRUE(View3D->FramesRunning());
        EXPECT_GT(View3D->FramesDrawn, 0);
        EXPECT_EQ(View3D->w(), 600);  // 640 x 480 locked to the 5:4 screen
        EXPECT_EQ(View3D->h(), 480);
        EXPECT_EQ(WindowWidth, 640);
        framesBeforeMenu = View3D->FramesDrawn;
        PressKey(' ');
        EXPECT_TRUE(menuSeen);
        EXPECT_EQ(CabGame.GameSpeed, 8);
        EXPECT_TRUE(PlayerTram->OnAutopilot);
        EXPECT_TRUE(View3D->ShowFps);
        EXPECT_TRUE(View3D->FramesRunning());
      },
      [&] {
        EXPECT_GT(View3D->FramesDrawn, framesBeforeMenu);
        PressKey(FL_Escape);  // the toolkit would close the window; the cab view stays
        EXPECT_TRUE(View3D->shown());
        PressKey(0x6ca);  // Й of a Russian layout is the Q key: one notch up
        PlayerTram->Accident = 5;
      },
  });
  EXPECT_GT(Steps, 0);
  EXPECT_FALSE(View3D->shown());
  EXPECT_FALSE(View3D->FramesRunning());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], AccidentMessages[5]);
  EXPECT_EQ(CabGame.ControllerNotch, 1);
}

TEST_F(CabWindow, AnInternalFaultEndsTheGameWithoutAMessage) {
  Run({[&] { PlayerTram->Accident = 8; }});
  EXPECT_FALSE(View3D->shown());
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(CabWindow, ScreenshotsGoToTheFolderAndAMissingFolderIsReported) {
  int framesAtFailure = 0;
  Run({
      [&] { PressKey(FL_F + 12); },
      {[&] { return !Boxes.empty(); }, [&] {
        ASSERT_EQ(Boxes.size(), 1u);  // no folder: the message names the path, the game goes on
        EXPECT_NE(Boxes[0].find("screenshots/scrn0.bmp"), std::string::npos) << Boxes[0];
        framesAtFailure = View3D->FramesDrawn;
        std::filesystem::create_directories(Folder.Path() + "/screenshots");
        PressKey(FL_F + 12);
      }},
      [&] {
        EXPECT_GT(View3D->FramesDrawn, framesAtFailure);
        PressKey(FL_F + 12);
      },
      [&] { View3D->hide(); },
  });
  platform::TBmpImage image;
  ASSERT_TRUE(testing_support::ReadBmp32(ProgramFolder + "\\screenshots\\scrn0.bmp", image));
  EXPECT_EQ(image.Width, 600);
  EXPECT_EQ(image.Height, 480);
  EXPECT_TRUE(std::filesystem::exists(Folder.Path() + "/screenshots/scrn1.bmp"));
  // The state frame of the head-up display is green (on time) at the bottom right.
  const int x = static_cast<int>((0.65 + 1) / 2 * 600), y = static_cast<int>((1 - (-0.8 + 1) / 2) * 480);
  bool green = false;
  for (int dy = -2; dy <= 2; ++dy) green = green || image.Pixel(x, y + dy) == 0x00FF00;
  EXPECT_TRUE(green);
}

TEST_F(CabWindow, FullScreenTakesTheDesktopAndTheMenuPreselectsIt) {
  FullScreen = true;
  FullScreenWidth = 1024;
  FullScreenHeight = 768;
  int preselected = -1;
  platform::SetModalHook([&](Fl_Window&) {
    preselected = Settings->WH.ItemIndex();
    Settings->WH.SetItemIndex(WindowItem);
    Settings->hide();  // the close box applies as the button does
  });
  Run({
      [&] {
        EXPECT_EQ(View3D->w(), 1280);
        EXPECT_EQ(View3D->h(), 1024);
        EXPECT_EQ(FullScreenWidth, 1280);
        EXPECT_EQ(FullScreenHeight, 1024);
        PressKey(' ');
        EXPECT_FALSE(FullScreen);
        EXPECT_EQ(View3D->w(), 600);
        EXPECT_EQ(View3D->h(), 480);
      },
      [&] { View3D->hide(); },
  });
  EXPECT_EQ(preselected, 8);  // 1280 x 1024 of the 4:3 set
}

TEST_F(CabWindow, AWindowKeepsTheScreensAspect) {
  WindowWidth = 1000;
  WindowHeight = 400;
  Run({
      [&] {
        EXPECT_EQ(View3D->w(), 500);
        EXPECT_EQ(View3D->h(), 400);
        EXPECT_EQ(WindowWidth, 1000);  // what the user chose is remembered
        View3D->hide();
      },
  });
}

// The user moves the window (the server moves it; the toolkit learns the place from its answer);
// the pause menu closed with "Окно" as it was, by its button or its close box, leaves it there.
TEST_F(CabWindow, ClosingThePauseMenuLeavesTheWindowWhereTheUserPutIt) {
  struct {
    const char* How;
    std::function<void()> Close;
  } ways[] = {
      {"Принять", [] { Settings->Done->do_callback(); }},
      {"close box", [] { Settings->hide(); }},
  };
  int menus = 0;
  platform::SetModalHook([&](Fl_Window&) {
    EXPECT_EQ(Settings->WH.ItemIndex(), WindowItem);
    ways[menus++].Close();
  });
  const auto movedTo = [](int x, int y) {
    XMoveWindow(fl_display, fl_xid(View3D), x, y);
    XFlush(fl_display);
    return [x, y] { return View3D->x() == x && View3D->y() == y; };
  };
  std::function<bool()> moved;
  Run({
      [&] { moved = movedTo(300, 200); },
      {[&] { return moved(); }, [&] {
        PressKey(' ');
        EXPECT_EQ(View3D->x(), 300) << ways[0].How;
        EXPECT_EQ(View3D->y(), 200) << ways[0].How;
        moved = movedTo(40, 500);
      }},
      {[&] { return moved(); }, [&] {
        PressKey(' ');
        EXPECT_EQ(View3D->x(), 40) << ways[1].How;
        EXPECT_EQ(View3D->y(), 500) << ways[1].How;
        EXPECT_EQ(View3D->w(), 600);  // the size stays too
        EXPECT_EQ(View3D->h(), 480);
      }},
      [&] {
        EXPECT_EQ(View3D->x(), 40);  // and no later answer of the server moves it back
        View3D->hide();
      },
  });
  EXPECT_EQ(menus, 2);
}

// Full screen and back again, three times, with the window manager's answer: the window it gives
// back has the size the window had, which must come through the aspect lock unchanged (a size one
// pixel off the screen's aspect lost a pixel at every lock), and the size remembered for the next
// start is that size.
TEST_F(CabWindow, FullScreenAndBackGivesTheSameWindowEveryTime) {
  WindowWidth = 603;  // 603 x 482.4 is the 5:4 screen's aspect
  WindowHeight = 482;
  constexpr int FullScreenItem = 8;  // 1280 x 1024
  bool toFullScreen = true;
  int widthBefore = 0, heightBefore = 0;
  platform::SetModalHook([&](Fl_Window&) {
    Settings->WH.SetItemIndex(toFullScreen ? FullScreenItem : WindowItem);
    Settings->Done->do_callback();
  });
  const auto expectWindow = [](const char* when) {
    EXPECT_FALSE(FullScreen) << when;
    EXPECT_EQ(View3D->w(), 603) << when;
    EXPECT_EQ(View3D->h(), 482) << when;
    EXPECT_EQ(WindowWidth, 603) << when;
    EXPECT_EQ(WindowHeight, 482) << when;
  };
  std::vector<TStep> steps;
  steps.push_back(TStep([&] { expectWindow("at the start"); }));
  for (int round = 0; round < 3; ++round) {
    steps.push_back(TStep([&] {
      toFullScreen = true;
      widthBefore = View3D->w(), heightBefore = View3D->h();
      PressKey(' ');
      EXPECT_TRUE(FullScreen);
      EXPECT_EQ(View3D->w(), 1280);
    }));
    steps.push_back(TStep([&] {
      toFullScreen = false;
      PressKey(' ');
      // The window manager's answer: the window as it was before full screen.
      View3D->resize(View3D->x(), View3D->y(), widthBefore, heightBefore);
    }));
    steps.push_back(TStep([&] { expectWindow("back from full screen"); }));
  }
  steps.push_back(TStep([&] { View3D->hide(); }));
  Run(std::move(steps));
}

// The smallest size the window manager is told is the smallest the aspect lock leaves: a drag below
// it ends at that size, not at a smaller one that springs back.
TEST_F(CabWindow, TheWindowTellsTheWindowManagerTheSmallestSizeItKeeps) {
  XSizeHints hints{};
  long supplied = 0;
  Run({
      [&] {
        ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(View3D), &hints, &supplied), 0);
        View3D->resize(View3D->x(), View3D->y(), hints.min_width, hints.min_height);  // the user's drag
      },
      [&] {
        EXPECT_EQ(View3D->w(), hints.min_width);
        EXPECT_EQ(View3D->h(), hints.min_height);
        View3D->hide();
      },
  });
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 320);
  EXPECT_EQ(hints.min_height, 256);  // the 5:4 screen
}

// A window manager answers the mapping of a window later, with the size the window was made at, and
// gives a window that leaves full screen the size it had before. A window made at another size than
// the game's would take that answer for the user's resize and keep it as the size chosen, so the
// window is made at the remembered size, also for a game that starts full screen. A second
// connection watches the window being made, as a window manager does.
TEST_F(CabWindow, TheWindowIsMadeAtTheRememberedSizeAndTheAnswerKeepsIt) {
  for (const bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    FullScreen = fullScreen;
    WindowWidth = 640;
    WindowHeight = 480;
    Display* watcher = XOpenDisplay(nullptr);
    ASSERT_NE(watcher, nullptr);
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    XSync(watcher, False);
    int madeWidth = 0, madeHeight = 0;
    Run({
        [&] {
          XSync(watcher, False);
          // The first window made is the game's, after the one-pixel window the toolkit makes for
          // itself (without a window manager the toolkit goes full screen by making the game's
          // window again at the screen's size).
          while (XPending(watcher) > 0) {
            XEvent e;
            XNextEvent(watcher, &e);
            if (e.type == CreateNotify && e.xcreatewindow.width > 1 && madeWidth == 0)
              madeWidth = e.xcreatewindow.width, madeHeight = e.xcreatewindow.height;
          }
          EXPECT_EQ(FullScreen, fullScreen);
          if (!fullScreen) View3D->resize(View3D->x(), View3D->y(), madeWidth, madeHeight);  // the late answer
        },
        [&] {
          EXPECT_EQ(WindowWidth, 640);
          EXPECT_EQ(WindowHeight, 480);
          View3D->hide();
        },
    });
    XCloseDisplay(watcher);
    EXPECT_EQ(madeWidth, 640);
    EXPECT_EQ(madeHeight, 480);
  }
}

TEST_F(CabWindow, AWindowOpenGlCannotDrawIntoRefusesTheGame) {
  const int usual = View3D->mode();
  View3D->mode(usual | FL_STEREO);  // no stereo visual on the test server
  if (View3D->can_do()) GTEST_SKIP() << "this display offers stereo";
  GameSeam.RunCabView();
  View3D->mode(usual);
  EXPECT_FALSE(View3D->shown());
  EXPECT_EQ(Steps, 0);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find("OpenGL"), std::string::npos);
}

TEST_F(CabWindow, LosingTheFocusPausesAndItsReturnResumes) {
  int framesAtLoss = 0;
  Run({
      [&] {
        View3D->handle(FL_UNFOCUS);
        EXPECT_TRUE(View3D->Paused);
        EXPECT_FALSE(View3D->FramesRunning());
        framesAtLoss = View3D->FramesDrawn;
      },
      {After(0.3), [&] {
        EXPECT_EQ(View3D->FramesDrawn, framesAtLoss);  // no frame while away
        View3D->handle(FL_FOCUS);
        EXPECT_FALSE(View3D->Paused);
        EXPECT_TRUE(View3D->FramesRunning());
      }},
      [&] {
        EXPECT_GT(View3D->FramesDrawn, framesAtLoss);
        View3D->hide();
      },
  });
}

// A key pressed while the toolkit's focus is nowhere (no window manager gave the window the focus)
// comes to the window as a shortcut; its release must come to it too, or the bell rings and the
// head stays turned until the key is pressed again.
TEST_F(CabWindow, AKeysReleaseComesToTheWindowThatTookItsPress) {
  Run({[&] {
    auto key = [](int event, int keysym) {
      Fl::e_keysym = keysym;
      Fl::e_text = const_cast<char*>("");
      Fl::e_length = 0;
      Fl::handle(event, View3D);
    };
    struct TCase {
      int Keysym;
      std::function<bool()> Held;
    } cases[] = {{FL_Enter, [] { return PlayerTram->CmdBell != 0; }}, {'.', [] { return CabGame.TurnRightKey; }}};
    for (const TCase& c : cases) {
      Fl::focus(nullptr);
      key(FL_KEYDOWN, c.Keysym);
      EXPECT_TRUE(c.Held()) << c.Keysym;
      key(FL_KEYUP, c.Keysym);
      EXPECT_FALSE(c.Held()) << c.Keysym;
    }
    View3D->hide();
  }});
}

// The window system may ask for a repaint at any time (an exposure, while the pause menu is up or
// the focus is away): it shows the picture again but runs no tick of the game and is no frame.
TEST_F(CabWindow, ARepaintWhilePausedRunsNoTickAndCountsNoFrame) {
  Run({
      [&] {
        View3D->handle(FL_UNFOCUS);
        ASSERT_TRUE(View3D->Paused);
        const int steps = Steps, frames = View3D->FramesDrawn;
        CabGame.NextTickTime = platform::GetTickCount() - 100;  // ticks are due
        View3D->redraw();
        Fl::flush();
        EXPECT_EQ(Steps, steps);
        EXPECT_EQ(View3D->FramesDrawn, frames);
        View3D->hide();
      },
  });
}

TEST_F(CabWindow, TheMouseDrivesWhenMouseControlIsOn) {
  MouseControlSetting = true;
  // The real pointer is moved, not a move event made up: the toolkit also sends the window moves of
  // its own at the pointer's real place (when a window shows or the focus changes), which would
  // undo a made-up one whenever they come late.
  const auto warp = [](Window window, int x, int y) {
    XWarpPointer(fl_display, None, window, 0, 0, 0, 0, x, y);
    XFlush(fl_display);
  };
  int stepsAtMove = 0;
  Run({
      [&] {
        // The box is centred on the window: its top edge is full drive, its left edge the head's limit.
        warp(fl_xid(View3D), View3D->w() / 2 - 160, View3D->h() / 2 - 90);
      },
      {[&] { return CabGame.HeadTurn == -160; }, [&] {
        stepsAtMove = Steps;
        EXPECT_EQ(CabGame.ControllerNotch, 3);
        PressKey('a');  // the controller keys belong to the mouse now
        EXPECT_EQ(CabGame.ControllerNotch, 3);
      }},
      // Once a game tick has run (steps follow each other by frames, which may come faster than
      // the ticks): the notch is the tram's command, and the head stays where the mouse put it.
      {[&] { return Steps > stepsAtMove; }, [&] {
        EXPECT_DOUBLE_EQ(PlayerTram->ControllerCommand, PlayerTram->ControllerValue(3));
        EXPECT_EQ(CabGame.HeadTurn, -160);
        View3D->hide();
      }},
  });
  warp(RootWindow(fl_display, fl_screen), 640, 512);  // the middle of the screen, as at the start
  MouseControlSetting = false;
}

// A visibility beyond the pause menu's 100..2000 (read so from config.txt) stays as it is when the
// menu is closed without touching its slider; moving the slider sets the distance.
TEST_F(CabWindow, TheMenuKeepsALongVisibilityUntilItsSliderMoves) {
  VisibilityDistance = 12000;
  int menus = 0;
  platform::SetModalHook([&](Fl_Window&) {
    if (++menus == 2) Settings->UDistWall->value(800);  // what the user's move leaves
    Settings->Done->do_callback();
  });
  Run({
      [&] {
        EXPECT_EQ(View3D->SceneView.FarVisibility, 48000);
        PressKey(' ');
        EXPECT_EQ(VisibilityDistance, 12000);
        EXPECT_EQ(View3D->SceneView.TrackVisibility, 12000);
        PressKey(' ');
        EXPECT_EQ(VisibilityDistance, 800);
        EXPECT_EQ(View3D->SceneView.FarVisibility, 3200);
      },
      [&] { View3D->hide(); },
  });
  EXPECT_EQ(menus, 2);
}

// Keys from the X server's keyboard (xdotool sends them to the window) go by their place: with a
// Russian layout the '/' key gives '.', which must not turn the head, while the key right of M
// (Ю there) does.
TEST_F(CabWindow, KeysFromTheKeyboardGoByTheirPlaceOnARussianLayout) {
  ASSERT_EQ(std::system("setxkbmap ru"), 0);
  // Sends "keydown"/"keyup" of a key symbol; a failure ends the game at once.
  const auto send = [](const std::string& action, const std::string& key) {
    const std::string command =
        "xdotool " + action + " --window " + std::to_string(fl_xid(View3D)) + " " + key + " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    if (status != 0) View3D->hide();
  };
  CabGame.ControllerNotch = 2;
  Run({
      [&] {
        // '.' of the layout (the '/' key), then Ф (the A key), which puts the controller to neutral:
        // once that has arrived, so has the first.
        send("keydown", "period");
        send("keydown", "Cyrillic_ef");
      },
      {[&] { return CabGame.ControllerNotch == 0; }, [&] {
        EXPECT_FALSE(CabGame.TurnRightKey);
        EXPECT_FALSE(CabGame.TurnLeftKey);
        send("keyup", "period");
        send("keyup", "Cyrillic_ef");
        send("keydown", "Cyrillic_yu");  // the '.' key's place: the head turns right
      }},
      {[&] { return CabGame.TurnRightKey; }, [&] { send("keyup", "Cyrillic_yu"); }},
      {[&] { return !CabGame.TurnRightKey; }, [&] { View3D->hide(); }},
  });
  EXPECT_EQ(std::system("setxkbmap us"), 0);
}
