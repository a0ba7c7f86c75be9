// The help window: the simulator's instructions from Help\HelpGame.txt in a read-only memo.
#pragma once
#include <FL/Fl_Double_Window.H>

#include <string>

#include "shell/text_memo.h"

class THelpGame : public Fl_Double_Window {
 public:
  // Reads the text once; when it cannot be read, a message box says which file is missing and the
  // window stays empty.
  THelpGame();
  void ShowHelp();  // modally
  int handle(int event) override;
  TTextMemo* Memo;
  bool TextLoaded = false;
};

extern THelpGame* HelpGame;

// Program folder + "\Help\HelpGame.txt".
std::string HelpFilePath();
