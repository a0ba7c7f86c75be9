// Kandor: the city tram simulator. Start-up in the order the units depend on each other, the
// windows made once, the message loop, and the settings written after the windows are gone.
#include <FL/Fl.H>

#include <string>

#include "apps/later_forms.h"
#include "models/compiler.h"
#include "models/folders.h"
#include "platform/files.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"
#include "shell/config.h"
#include "shell/error_window.h"
#include "shell/help_game.h"
#include "shell/map_loading.h"
#include "shell/select_map.h"
#include "shell/select_route.h"
#include "world/map.h"

int main(int argc, char** argv) {
  // Floating-point exceptions stay masked (the C library's default): a division by zero gives an
  // infinity rather than stopping the program.
  platform::InstallScreenMeasurer();
  ModelsStartUp();
  TrumsStartUp(argc > 1 ? platform::BackslashPath(argv[1]) : std::string());
  LoadConfig();

  Fl::get_system_colors();
  // The window class desktops group the program's windows by and name it with (WM_CLASS
  // "kandor", "Kandor"; without it every window would be "FLTK"), and captions readable by every
  // window manager.
  platform::NameWindows("kandor");
  // The windows that close on Escape close when it is let go: a held Escape must not go on to the
  // start window, whose Escape ends the program.
  platform::HeldKeysRepeatPressOnly();
  // The buttons' letters work under a Russian layout too, by the place of their Latin letter.
  platform::InstallLatinMnemonics();
  SelectRoute = new TSelectRoute;
  CreateRouteMapForm();
  CreateTrumViewForm();
  CreateSettingsForm();
  CreateView3DForm();
  HelpGame = new THelpGame;
  fError = new TfError;
  SelectMap = new TSelectMap;

  SelectRoute->show();
  Fl::check();  // the window on the screen before the first step's caption
  SelectRoute->LoadCommandLineMap();
  if (argc > 1) ReportUnreadCommandLineMap(platform::FromUtf8(argv[1]));
  Fl::run();

  // The start window and the chooser store what they remember; only then is the file written.
  delete SelectRoute;
  SelectRoute = nullptr;
  DestroyLaterForms();
  delete HelpGame;
  delete fError;
  delete SelectMap;
  SelectMap = nullptr;
  SaveConfig();
  TrumsShutDown();
  ModelsShutDown();
  return 0;
}
