// Shared set-up of the editor's command tests: a string in place of the text control, message
// boxes and file dialogs answered from scripts, and the caption recorded.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "editor/editor_text.h"
#include "editor/file_commands.h"
#include "platform/gui/message_box.h"
#include "platform/text1251.h"

// Lets tests write expected names and captions as UTF-8 literals, converted by platform::FromUtf8.
inline std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

// One message box as the hook received it.
struct TAskedBox {
  std::string Text, Caption;
  platform::TBoxButtons Buttons;
  platform::TBoxIcon Icon;
};

class EditorCommandsTest : public ::testing::Test {
 protected:
  // Resets the file command state and sets its globals before any hook is installed, and points
  // EditorText at this fixture's string.
  void SetUp() override {
    ResetFileCommands();
    FileExtension = "md";
    AppTitle = U("Редактор моделей");
    EditorText = &editor;
    // Records each box, then answers it from the front of answers; a box with nothing queued fails
    // the test and gets Cancel.
    platform::SetMessageBoxHook([this](const std::string& text, const std::string& caption,
                                       platform::TBoxButtons buttons, platform::TBoxIcon icon) {
      boxes.push_back({text, caption, buttons, icon});
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected box: " << platform::ToUtf8(text);
        return platform::TBoxAnswer::Cancel;
      }
      const platform::TBoxAnswer a = answers.front();
      answers.pop_front();
      return a;
    });
    // Records each dialog's mode and folder, then hands over the next scripted name; with none
    // queued, it fails the test and returns false.
    SetFileDialogProc([this](std::string& name, int mode, const std::string& folder, const std::string&) {
      dialogModes.push_back(mode);
      dialogFolders.push_back(folder);
      if (dialogNames.empty()) {
        ADD_FAILURE() << "unexpected dialog";
        return false;
      }
      name = dialogNames.front();
      dialogNames.pop_front();
      return !name.empty();  // "" = cancelled
    });
    SetCaptionProc([this](const std::string& caption) { captions.push_back(caption); });
  }
  // Clears the hooks and EditorText first so no later test reaches this fixture's members, then
  // checks that every scripted answer and name was used.
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    SetFileDialogProc(nullptr);
    SetCaptionProc(nullptr);
    EditorText = nullptr;
    EXPECT_TRUE(answers.empty()) << "boxes expected but not shown";
    EXPECT_TRUE(dialogNames.empty()) << "dialogs expected but not shown";
  }
  // The last caption set, in UTF-8, or "" if none was set.
  std::string Caption() const { return captions.empty() ? std::string() : platform::ToUtf8(captions.back()); }

  TStringEditorText editor;
  std::vector<TAskedBox> boxes;
  std::deque<platform::TBoxAnswer> answers;
  std::deque<std::string> dialogNames;  // UTF-8 names the dialog answers with
  std::vector<int> dialogModes;
  std::vector<std::string> dialogFolders;
  std::vector<std::string> captions;
};
