#include "shell/help_game.h"

#include <FL/Fl.H>

#include "models/folders.h"
#include "platform/files.h"
#include "platform/gui/message_box.h"
#include "platform/gui/toolkit.h"
#include "platform/text1251.h"

THelpGame* HelpGame = nullptr;

std::string HelpFilePath() { return ProgramFolder + "\\Help\\HelpGame.txt"; }

THelpGame::THelpGame() : Fl_Double_Window(378, 354) {
  platform::SetLabel(*this, platform::FromUtf8("Помощь"));
  Memo = new TTextMemo(0, 0, w(), h());
  Memo->textfont(platform::MonoFont);
  Memo->textsize(13);
  // Lines wrap at the window's width, so only the vertical scroll bar is ever needed.
  Memo->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  end();
  resizable(Memo);
  size_range(160, 100);
  std::string text;
  TextLoaded = platform::ReadWholeFile(HelpFilePath(), text);
  Memo->SetText(TextLoaded ? text : std::string());
  // The window is made once, at program start: that is when a missing text is said, once.
  if (!TextLoaded)
    platform::MessageBox(platform::FromUtf8("Не удаётся открыть файл " + platform::LinuxPath(HelpFilePath())),
                         platform::FromUtf8("Помощь"),
                         platform::TBoxButtons::Ok, platform::TBoxIcon::Error);
}

int THelpGame::handle(int event) {
  if (platform::CloseOnEscapeRelease(*this, event)) return 1;
  return Fl_Double_Window::handle(event);
}

void THelpGame::ShowHelp() { platform::ShowModal(*this); }
