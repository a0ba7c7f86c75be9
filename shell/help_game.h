// The help window: the simulator's instructions from Help\HelpGame.txt in a read-only memo.
#pragma once
#include <FL/Fl_Double_Window.H>

#include <string>

#include "shell/text_memo.h"

class THelpGame : public Fl_Double_Window {
 public:
  THelpGame();  // reads the text once
  // Shows the window modally. When the text could not be read, the first showing says which file
  // is missing and the window stays empty.
  void ShowHelp();
  TTextMemo* Memo;
  bool TextLoaded = false;

 private:
  bool MissingReported = false;
};

extern THelpGame* HelpGame;

// Program folder + "\Help\HelpGame.txt".
std::string HelpFilePath();
