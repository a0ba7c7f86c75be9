// The modal window that shows a long error text, in practice the model errors of a map.
#pragma once
#include <FL/Fl_Double_Window.H>

#include <string>

#include "shell/text_memo.h"

class TfError : public Fl_Double_Window {
 public:
  TfError();
  // Shows the text and returns when the user closes the window.
  void ShowError(const std::string& text1251);
  TTextMemo* ErrorText;
};

extern TfError* fError;
