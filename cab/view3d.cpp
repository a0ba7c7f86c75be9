#include "cab/view3d.h"

#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include "cab/display.h"
#include "cab/fluid_midi.h"
#include "cab/game.h"
#include "cab/settings_window.h"
#include "cab/sounds.h"
#include "models/folders.h"
#include "models/node_procs.h"
#include "platform/clock.h"
#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/numeric.h"
#include "platform/report.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/game_seam.h"
#include "shell/select_route.h"
#include "world/trums.h"

TView3D* View3D = nullptr;

namespace {

constexpr int DesignWidth = 328, DesignHeight = 267;

struct TScreen {
  int X, Y, W, H;
};
TScreen Screen() {
  TScreen s{};
  Fl::screen_xywh(s.X, s.Y, s.W, s.H, 0);
  return s;
}

std::string Caption() { return platform::FromUtf8("Kandor"); }

// The driver's key of the event: by its place on the keyboard when it came from the keyboard, by
// its symbol when a key was handed to the window in process.
int32_t DriverKey() {
  const std::string place = platform::EventKeyPlace();
  return place.empty() ? VirtualKeyOf(Fl::event_key()) : VirtualKeyOfPlace(place);
}

}  // namespace

TView3D::TView3D() : Fl_Gl_Window(DesignWidth, DesignHeight) {
  mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
  platform::InstallKeyPlaces();
  platform::SetLabel(*this, platform::FromUtf8("Вид из кабины. Пробел - вызов меню."));
  resizable(this);
  CullFaces = true;
  CabGame = TCabGame{};
  const TVisibility v = VisibilityFor(VisibilityDistance);
  SceneView.TrackVisibility = v.Track, SceneView.TreeVisibility = v.Tree;
  SceneView.ObjectVisibility = v.Object, SceneView.FarVisibility = v.Far;
  EnvironmentTram = std::make_unique<TTrum>();
  InitEnvironmentTram(*EnvironmentTram);
  SceneView.EnvironmentTram = EnvironmentTram.get();
  WorldStepFn = [] { WorldStep(); };
  // The close box ends the game; Escape, which the toolkit would also send here, does nothing.
  callback([](Fl_Widget* w, void*) {
    if (Fl::event() == FL_CLOSE) w->hide();
  });
}

TView3D::~TView3D() { StopFrames(); }

// ---- Frames ---------------------------------------------------------------------------------------

void TView3D::IdleCallback(void* self) { static_cast<TView3D*>(self)->IdleFrame(); }

void TView3D::StartFrames() {
  if (IdleInstalled || !GameOn || Paused || !shown()) return;
  Fl::add_idle(IdleCallback, this);
  IdleInstalled = true;
}

void TView3D::StopFrames() {
  if (IdleInstalled) Fl::remove_idle(IdleCallback, this);
  IdleInstalled = false;
}

void TView3D::IdleFrame() {
  if (Busy || Paused || !GameOn || !visible() || !PlayerTram) return;
  Busy = true;
  if (!AfterShowDone) AfterShow();
  InFrame = true;
  redraw();
  Fl::flush();  // draw(): the frame, then the toolkit swaps the buffers
  InFrame = false;
  CountFrame(CabGame, platform::GetTickCount());
  Busy = false;
  if (ScreenshotTaken) SaveScreenshot();
  if (platform::HasReports()) ShowReports();
  if (GameOn && PlayerTram && GameEndAccident(CabGame, *PlayerTram) != 0) EndGame();
}

void TView3D::SetUpGl() {
  glViewport(0, 0, pixel_w(), pixel_h());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The perspective lies on the model-view stack; the projection stays the identity, so the
  // head-up display draws in device coordinates after loading the identity.
  gluPerspective(90, WideScreen ? 16.0 / 9.0 : 4.0 / 3.0, 0.1, 2000);
  const double scale = HudScale(h());
  DefaultLineWidth = scale;
  glLineWidth(static_cast<float>(scale));
  glPointSize(static_cast<float>(scale));
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
}

void TView3D::draw() {
  if (!valid()) SetUpGl();
  if (!GameOn || !PlayerTram) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  TFrameHooks hooks;
  // Only the idle handler's frames run the game's clock. A repaint the window system asks for in
  // between (an exposure, above all while the game is paused) shows the scene as it stands.
  const bool gameFrame = InFrame;
  if (gameFrame)
    hooks.RunSimulationClock = [this] {
      if (PlayerTram && ClockTickDue(CabGame, platform::GetTickCount()))
        GameTick(CabGame, *PlayerTram, Sounds, WorldStepFn);
    };
  hooks.DrawSky = DrawSky;
  hooks.DrawScene = DrawScene;
  SceneView.WideScreen = WideScreen;
  platform::SetGl(&Gl);
  SceneView.WindowHeight = h();
  RenderFrame(CabGame, Gl, PlayerTram, SceneView, ShowFps, hooks);
  if (gameFrame) ++FramesDrawn;
  if (ScreenshotWanted) {
    // The back buffer holds the frame until the swap that follows; afterwards it is undefined.
    ScreenshotWanted = false;
    Shot.Width = pixel_w();
    Shot.Height = pixel_h();
    Shot.Bgra.assign(static_cast<size_t>(Shot.Width) * Shot.Height * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, Shot.Width, Shot.Height, GL_BGRA, GL_UNSIGNED_BYTE, Shot.Bgra.data());
    ScreenshotTaken = true;
  }
}

void TView3D::SaveScreenshot() {
  ScreenshotTaken = false;
  std::string message;
  if (::SaveScreenshot(ProgramFolder, Shot, message)) {
    LastScreenshotMessage.clear();
    return;
  }
  LastScreenshotMessage = message;
  // The game goes on after the message; no frame runs while the box is open.
  StopFrames();
  OwnWindowUp = true;
  platform::MessageBox(message, Caption(), platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
  OwnWindowUp = false;
  CabGame.NextTickTime = platform::GetTickCount();
  StartFrames();
}

void TView3D::ShowReports() {
  StopFrames();
  OwnWindowUp = true;
  for (const platform::TReport& r : platform::TakeReports())
    platform::MessageBox(r.Text, r.Caption, platform::TBoxButtons::Ok,
                         r.Kind == platform::TReportKind::Error ? platform::TBoxIcon::Error
                                                                : platform::TBoxIcon::Information);
  OwnWindowUp = false;
  CabGame.NextTickTime = platform::GetTickCount();
  StartFrames();
}

void TView3D::EndGame() {
  Paused = true;
  StopFrames();
  SilenceEngine(Sounds, *PlayerTram);
  const uint8_t code = GameEndAccident(CabGame, *PlayerTram);
  const std::string& text = AccidentMessages[code < 9 ? code : 8];
  if (!text.empty()) platform::MessageBox(text, Caption(), platform::TBoxButtons::Ok, platform::TBoxIcon::Information);
  hide();
}

// ---- Showing, sizes, full screen -------------------------------------------------------------------

void TView3D::PrepareForGame() {
  SwitchingFullScreen = true;
  if (fullscreen_active()) fullscreen_off();
  SwitchingFullScreen = false;
  border(1);
  resizable(this);
  cursor(FL_CURSOR_DEFAULT);
  ResizeEnabled = false;
  Paused = false;
  FocusPaused = false;
}

void TView3D::RunGame() {
  if (!PlayerTram) return;
  if (!can_do(mode())) {
    platform::MessageBox(platform::FromUtf8("OpenGL не может рисовать в окне вида из кабины: игра не начата."),
                         Caption(), platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
    return;
  }
  GameOn = true;
  Paused = false;
  AfterShowDone = false;
  FramesDrawn = 0;
  CabGame.PlayerAccident = 0;
  // The start window's box as it is ticked now (the setting keeps the value read at start until the
  // window stores it at the end).
  CabGame.MouseControl = SelectRoute ? SelectRoute->cbMouseControls->value() != 0 : MouseControlSetting;
  CabGame.GameSpeed = CabGame.GameSpeed < 1 ? 1 : CabGame.GameSpeed;
  const TVisibility v = VisibilityFor(VisibilityDistance);
  SceneView.TrackVisibility = v.Track, SceneView.TreeVisibility = v.Tree;
  SceneView.ObjectVisibility = v.Object, SceneView.FarVisibility = v.Far;
  // FormShow: head-turn keys released, the mouse box centred, the next tick due now.
  CabGame.TurnLeftKey = CabGame.TurnRightKey = false;
  CabGame.HeadTurn = 0;
  {
    // Made at the size of the game's window, also when the game starts full screen: a window
    // manager answers the mapping of a window later, with the size it was mapped at, and gives a
    // window leaving full screen the size it had before; an answer with any other size would be
    // taken for the user's resize (the design size would then replace the size the user chose).
    const TScreen s = Screen();
    Fl_Gl_Window::resize(s.X + (s.W - WindowWidth) / 2, s.Y + (s.H - WindowHeight) / 2, WindowWidth, WindowHeight);
    // The window manager is told the smallest size the aspect lock leaves, so that it stops a drag
    // there rather than the window springing back.
    const TClientSize least = SmallestWindow({s.W, s.H});
    size_range(least.Width, least.Height);
  }
  set_modal();
  show();
  take_focus();
  make_current();
  if (!context()) {
    GameOn = false;
    hide();
    platform::MessageBox(platform::FromUtf8("Не удалось создать контекст OpenGL: игра не начата."), Caption(),
                         platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
    return;
  }
  CentreMouseBox(CabGame, w(), h());
  CabGame.NextTickTime = platform::GetTickCount();
  StartFrames();
  while (shown()) Fl::wait();
  GameOn = false;
  StopFrames();
}

void TView3D::AfterShow() {
  ResizeEnabled = false;
  if (FullScreen) {
    EnterFullScreen();
  } else {
    const TScreen s = Screen();
    resize(s.X + (s.W - WindowWidth) / 2, s.Y + (s.H - WindowHeight) / 2, WindowWidth, WindowHeight);
  }
  ResizeEnabled = true;
  AfterShowDone = true;
  AspectLockResize();
}

void TView3D::EnterFullScreen() {
  ResizeEnabled = false;
  SwitchingFullScreen = true;
  if (!fullscreen_active()) fullscreen();
  SwitchingFullScreen = false;
  const TScreen s = Screen();
  // The toolkit takes the desktop's size (no display-mode change on X11): that is what is stored.
  if (w() != s.W || h() != s.H) Fl_Gl_Window::resize(s.X, s.Y, s.W, s.H);
  cursor(FL_CURSOR_NONE);
  FullScreenWidth = w();
  FullScreenHeight = h();
  FullScreen = true;
  invalidate();
  ResizeEnabled = true;
}

void TView3D::LeaveFullScreen() {
  const TScreen s = Screen();
  const int x = s.X + (s.W - WindowWidth) / 2, y = s.Y + (s.H - WindowHeight) / 2;
  SwitchingFullScreen = true;
  // A window stays where the user put it: only one coming back from full screen is centred (a
  // window manager gives it back its old place).
  if (fullscreen_active()) fullscreen_off(x, y, WindowWidth, WindowHeight);
  else resize(this->x(), this->y(), WindowWidth, WindowHeight);
  SwitchingFullScreen = false;
  border(1);
  FullScreen = false;
  cursor(FL_CURSOR_DEFAULT);
}

void TView3D::resize(int x, int y, int w, int h) {
  Fl_Gl_Window::resize(x, y, w, h);
  // The server's answer to the lock's own change comes back later as a resize: not the user's size.
  if (w == LockedWidth && h == LockedHeight) return;
  if (ResizeEnabled && AfterShowDone) AspectLockResize();
}

void TView3D::AspectLockResize() {
  if (!ResizeEnabled) return;
  ResizeEnabled = false;
  if (!FullScreen) {
    WindowWidth = w();
    WindowHeight = h();
    const TScreen s = Screen();
    const TClientSize locked = AspectLock({w(), h()}, {s.W, s.H});
    LockedWidth = locked.Width, LockedHeight = locked.Height;
    if (locked.Width != w() || locked.Height != h()) Fl_Gl_Window::resize(x(), y(), locked.Width, locked.Height);
  }
  invalidate();  // viewport, perspective and line width again for the new size
  ResizeEnabled = true;
}

void TView3D::hide() {
  // Without a window manager the toolkit switches full screen by hiding and showing the window
  // again: that is no end of the game.
  if (SwitchingFullScreen) {
    Fl_Gl_Window::hide();
    return;
  }
  StopFrames();
  SilenceAllChannels(Sounds);
  Fl_Gl_Window::hide();
}

// ---- Focus, keys, mouse --------------------------------------------------------------------------

void TView3D::FocusLost() {
  if (!GameOn || Paused || OwnWindowUp || !shown()) return;
  FocusPaused = true;
  Paused = true;
  StopFrames();
  if (PlayerTram) SilenceEngine(Sounds, *PlayerTram);
}

void TView3D::FocusBack() {
  if (!FocusPaused || OwnWindowUp) return;
  FocusPaused = false;
  Paused = false;
  CabGame.NextTickTime = platform::GetTickCount();
  if (PlayerTram) ResumeEngine(Sounds, *PlayerTram);
  StartFrames();
}

int TView3D::handle(int event) {
  switch (event) {
    case FL_FOCUS:
      FocusBack();
      return 1;
    case FL_UNFOCUS:
      FocusLost();
      return 1;
    case FL_ENTER:
      return 1;
    case FL_PUSH:
      FocusBack();
      take_focus();
      return 1;
    case FL_KEYDOWN:
    case FL_SHORTCUT: {  // a shortcut when the window has no keyboard focus of the toolkit's own
      const int32_t vk = DriverKey();
      if (vk == 0) return 0;  // Escape and the rest: not the driver's keys
      FocusBack();            // a key arrived: the window has the focus again
      // As a shortcut the key came with the toolkit's focus elsewhere or nowhere, and its release
      // goes only to the focus: the window takes it, or the bell would ring on for good.
      if (event == FL_SHORTCUT && Fl::focus() != this) Fl::focus(this);
      if (Paused || !PlayerTram || !GameOn) return 1;
      switch (CabKeyDown(CabGame, *PlayerTram, vk)) {
        case TKeyResult::PauseMenu: PauseMenu(); break;
        case TKeyResult::Screenshot: ScreenshotWanted = true; break;
        case TKeyResult::None: break;
      }
      return 1;
    }
    case FL_KEYUP: {
      const int32_t vk = DriverKey();
      if (vk == 0 || !PlayerTram) return 0;
      CabKeyUp(CabGame, *PlayerTram, vk);
      return 1;
    }
    case FL_MOVE:
    case FL_DRAG:
      if (!Paused && PlayerTram && CabGame.MouseControl) CabMouseMove(CabGame, *PlayerTram, Fl::event_x(), Fl::event_y());
      return 1;
    default:
      return Fl_Gl_Window::handle(event);
  }
}

void TView3D::PauseMenu() {
  if (!PlayerTram || !Settings) return;
  Paused = true;
  OwnWindowUp = true;
  StopFrames();
  SilenceEngine(Sounds, *PlayerTram);
  cursor(FL_CURSOR_DEFAULT);
  Settings->PrepareToShow(PlayerTram->Type().GameName);
  Settings->border(FullScreen ? 0 : 1);
  const TScreen s = Screen();
  Settings->position(s.X + (s.W - Settings->w()) / 2, s.Y + (s.H - Settings->h()) / 2);
  platform::ShowModal(*Settings);
  ApplySettings();
  OwnWindowUp = false;
  FocusPaused = false;
  ResumeAfterPause(CabGame, *PlayerTram, platform::GetTickCount());
  Paused = false;
  if (FullScreen) cursor(FL_CURSOR_NONE);
  ResumeEngine(Sounds, *PlayerTram);
  StartFrames();
}

void TView3D::ApplySettings() {
  ResizeEnabled = false;
  const int mode = Settings->WH.ItemIndex();
  if (mode < 0 || mode >= DisplayModeCount) LeaveFullScreen();
  else EnterFullScreen();
  // The slider keeps a distance beyond its range as it was set until the user moves it.
  const int32_t distance = platform::RoundToInt(Settings->UDistWall->value());
  const TVisibility v = VisibilityFor(distance);
  SceneView.TrackVisibility = v.Track, SceneView.TreeVisibility = v.Tree;
  SceneView.ObjectVisibility = v.Object, SceneView.FarVisibility = v.Far;
  VisibilityDistance = distance;
  if (PlayerTram) CabGame.GameSpeed = ApplyGameMode(Settings->SpeedGame.ItemIndex(), *PlayerTram);
  ShowFps = Settings->ShowDelay->value() != 0;
  ResizeEnabled = true;
  if (!FullScreen) AspectLockResize();
  invalidate();
}

// ---- The game seam -------------------------------------------------------------------------------

namespace {

std::unique_ptr<TMidiOut> GameMidi;

}  // namespace

void InstallCabView() {
  if (!Settings) Settings = new TSettings;
  if (!View3D) View3D = new TView3D;
  GameSeam.CabViewVisible = [] { return View3D && View3D->shown() != 0; };
  GameSeam.PrepareGameMenus = [](bool wide) {
    CabGame.GameSpeed = 1;
    Settings->WH.SetItems(DisplayModeItems(wide));
    Settings->SpeedGame.SetItems(GameSpeedItems());
    Settings->WH.SetItemIndex(WindowItem);
    Settings->SpeedGame.SetItemIndex(0);
  };
  GameSeam.MarkRailEnds = [] {
    if (Map) MarkRailEnds(*Map);
  };
  GameSeam.PrepareCabView = [] { View3D->PrepareForGame(); };
  GameSeam.OpenGameSound = [](const TTrum* player) {
    GameMidi = TFluidSynthMidi::OpenPlaying();
    if (!GameMidi) GameMidi = std::make_unique<TNullMidi>();  // no audio device: a silent game
    OpenGameSound(Sounds, GameMidi.get(), player, *Map);
  };
  GameSeam.RunCabView = [] { View3D->RunGame(); };
  GameSeam.CloseGameSound = [] {
    Sounds.Close();
    GameMidi.reset();
  };
}
