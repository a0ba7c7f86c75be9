// Vitral, the model editor. The command line is read here, not by the toolkit, whose parser would
// take a model named "-x.md" for an option.
#include <clocale>
#include <string>
#include <vector>

#include "editor/vitral_window.h"
#include "models/compiler.h"
#include "platform/gui/toolkit.h"

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  ModelsStartUp();
  platform::NameWindows("vitral");  // WM_CLASS "vitral", "Vitral" on every window, boxes included
  const int code = vitral::ProgramMain(args);
  ModelsShutDown();
  return code;
}
