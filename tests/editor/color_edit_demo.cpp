// One "ColorEdit" control in a window made by the window layer, for the end-to-end test and for
// trying the control by hand: kandor_color_edit_demo [text file] [output file]. F2 writes the text
// (cp1251, CR LF) to the output file; the close box quits.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "editor/color_edit.h"
#include "editor/win_api.h"

namespace {

using namespace editor;

WindowRecord g_main, g_edit, g_menu, g_file, g_save, g_quit;
std::string g_output;

// Digits blue, the rest of a line after "//" green italic, words in capitals bold.
void Colourize(const std::u16string& line, int index, uint32_t& colour, bool& bold, bool& italic) {
  const char16_t c = line[index - 1];
  if (italic) return;
  if (c == u'/' && index < static_cast<int>(line.size()) && line[index] == u'/') {
    colour = 0x00008000;
    italic = true;
    bold = false;
    return;
  }
  colour = c >= u'0' && c <= u'9' ? 0x00FF0000 : 0;
  bold = c >= u'A' && c <= u'Z';
}

// Written whole under another name first: whoever waits for the file sees all of it or nothing.
void Save() {
  const std::string part = g_output + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << ColorEditOf(g_edit.Handle)->GetText();
  }
  std::rename(part.c_str(), g_output.c_str());
}

void Quit() { PostQuitMessage(0); }

intptr_t DemoProc(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_SIZE:
      MoveWindow(g_edit.Handle, 0, 0, static_cast<int>(LowWord(static_cast<uintptr_t>(lParam))),
                 static_cast<int>(HighWord(static_cast<uintptr_t>(lParam))));
      return 0;
    case WM_COMMAND:
      DispatchControlCommand(window, static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam)));
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  WinApiInitialize();
  g_output = argc > 2 ? argv[2] : "color_edit_demo.txt";
  ClassWindowProc = DemoProc;
  CreateMainWindow(g_main, "ColorEdit", nullptr, 0x00CF0000);
  SetClientSize(g_main.Handle, 800, 400);
  SetControlFont("Courier New", 13);
  CreateControl(g_edit, "ColorEdit", "", 0, 0, 800, 400, g_main.Handle, WS_BORDER, true, nullptr);
  CreateMenuBar(g_menu, g_main.Handle);
  AppendSubmenu(g_file, "&File", g_menu.Handle);
  AppendCommand(g_save, "Save\tF2", g_file.Handle, Save);
  AppendCommand(g_quit, "Quit", g_file.Handle, Quit);
  g_main.Data1 = MakeAccelTable({FVIRTKEY, 113, g_save.Id});
  SetEditColorizer(g_edit.Handle, Colourize);
  if (argc > 1) {
    std::ifstream in(argv[1], std::ios::binary);
    SetWindowTextStr(g_edit.Handle, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  ShowWindowModal(g_main, false);
  SetClientSize(g_main.Handle, 800, 400);
  if (auto* w = WidgetOf(g_edit.Handle)) w->take_focus();
  RunMessageLoop();
  WinApiFinalize();
  return 0;
}
