/*
 * Builds the error window around one memo that fills it and resizes with it; ShowError replaces
 * the memo's text and blocks in a modal run until the user closes it.
 */
#include "shell/error_window.h"

#include "platform/gui/toolkit.h"
#include "platform/text1251.h"

TfError* fError = nullptr;

TfError::TfError() : Fl_Double_Window(460, 418) {
  platform::SetLabel(*this, platform::FromUtf8("Ошибка!"));
  ErrorText = new TTextMemo(0, 0, w(), h());
  ErrorText->textfont(platform::MonoFont);
  ErrorText->textsize(12);
  ErrorText->SetText("errortext");
  end();
  resizable(ErrorText);
  size_range(160, 100);
}

void TfError::ShowError(const std::string& text1251) {
  ErrorText->SetText(text1251);
  platform::ShowModal(*this);
}
