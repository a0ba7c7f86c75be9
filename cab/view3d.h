// The cab view window: an OpenGL window (double buffer, depth buffer) in which the user drives the
// player tram. It draws one frame per idle call while a game runs and is not paused; the idle
// callback exists only then, so a program with no game running uses no processor time. A window
// or full screen (the desktop's size), keys and mouse, the pause menu, screenshots, and the end
// of the game by the close box or an accident.
#pragma once
#include <FL/Fl_Gl_Window.H>

#include <functional>
#include <memory>
#include <string>

#include "cab/scene.h"
#include "cab/screenshot.h"
#include "platform/gui/gl_calls_opengl.h"

class TTrum;

class TView3D : public Fl_Gl_Window {
 public:
  TView3D();
  ~TView3D() override;

  // The window made ready for a game: a normal sizeable window, not paused.
  void PrepareForGame();
  // Shows the window modally and returns when the game ends. Refused with a message when there is
  // no player tram or OpenGL cannot draw into the window.
  void RunGame();

  int handle(int event) override;
  void draw() override;
  void resize(int x, int y, int w, int h) override;
  void hide() override;

  // One call of the idle handler: a frame, then what may not run inside one (the screenshot file,
  // queued reports, the end of the game).
  void IdleFrame();
  bool FramesRunning() const { return IdleInstalled; }
  // The pause menu, shown from the space key.
  void PauseMenu();
  // The pause menu's choices put in force (by its button or its close box).
  void ApplySettings();

  bool Paused = false;
  bool ResizeEnabled = true;
  bool ShowFps = false;
  std::unique_ptr<TTrum> EnvironmentTram;
  TSceneView SceneView;
  std::string LastScreenshotMessage;  // cp1251: why the last screenshot failed, empty when it was written
  int32_t FramesDrawn = 0;  // frames of the game (repaints in between do not count)
  std::function<void()> WorldStepFn;  // one world step (tests count them instead)

 private:
  static void IdleCallback(void* self);
  void StartFrames();
  void StopFrames();
  void AfterShow();
  void EnterFullScreen();
  void LeaveFullScreen();
  void AspectLockResize();
  void SetUpGl();
  void SaveScreenshot();
  void ShowReports();
  void FocusLost();
  void FocusBack();
  void EndGame();
  bool GameOn = false;
  bool SwitchingFullScreen = false;  // the toolkit may hide and show the window to switch
  int LockedWidth = -1, LockedHeight = -1;  // the size the aspect lock set last
  bool AfterShowDone = false;
  bool Busy = false;
  bool InFrame = false;  // draw() runs for a frame of the idle handler
  bool FocusPaused = false;
  bool OwnWindowUp = false;
  bool IdleInstalled = false;
  bool ScreenshotWanted = false;
  bool ScreenshotTaken = false;
  TScreenshot Shot;
  platform::TOpenGlCalls Gl;
};

extern TView3D* View3D;

// Makes the pause menu and the cab view (once) and fills the start window's game seam with them.
void InstallCabView();
