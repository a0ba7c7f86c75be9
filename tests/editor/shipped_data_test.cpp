// What ships in data/ for the editor: the help text and the sample models open and behave as their
// comments say.
#include "editor/help_text.h"
#include "editor/model_check.h"
#include "editor/model_files.h"
#include "editor/preview.h"
#include "models/compiler.h"
#include "models/library.h"
#include "tests/editor/editor_test_support.h"

namespace {

// Walks the help topic tree depth first and adds every descendant, but not the root, to topics; a
// level may have at most nine children, one for each number key, and each child must be a command
// or have children of its own.
void CheckLevel(const THelpTopic& t, int depth, int& topics) {
  EXPECT_LE(t.Children.size(), 9u) << platform::ToUtf8(t.Heading) << ": every topic has a number key";
  for (const auto& c : t.Children) {
    ++topics;
    EXPECT_TRUE(c->IsCommand || !c->Children.empty()) << platform::ToUtf8(c->Heading);
    CheckLevel(*c, depth + 1, topics);
  }
}

}  // namespace

TEST(ShippedData, HelpText) {
  std::string text;
  ASSERT_TRUE(ReadHelpFile(KANDOR_DATA_FOLDER, text));
  EXPECT_EQ(text[0], '>');
  // The first LF must stand just after the CR of the first CR LF.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "CR LF line breaks";
  // Text[0] is '>', so a LF is never at index 0 and text[i - 1] stays in range.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_EQ(text[i - 1], '\r') << i;
    }
  }
  const auto root = ParseHelpText(text);
  int topics = 0;
  CheckLevel(*root, 0, topics);
  EXPECT_GE(topics, 20);
  EXPECT_EQ(platform::ToUtf8(root->Children[0]->Caption), "&1. Редактор моделей");
}

class SampleModels : public EditorCommandsTest {
 protected:
  void SetUp() override {
    EditorCommandsTest::SetUp();
    CreatePreviewTram();
    // Keeps only the errors text; the caption is ignored.
    CheckWindows.ShowErrors = [this](const std::string& text, const std::string&) { errors = text; };
  }
  void TearDown() override {
    CheckWindows = {};
    FreePreviewTram();
    FreeAllModels();
    CheckedModel = nullptr;
    EditorCommandsTest::TearDown();
  }
  void Open(const char* name) {
    // FileNew loads the file named in CommandLineArgs into editor.
    CommandLineArgs = {std::string(KANDOR_DATA_FOLDER) + "/VitralModels/" + name};
    ASSERT_TRUE(FileNew());
    ASSERT_FALSE(editor.Value.empty());
  }
  std::string errors;
};

TEST_F(SampleModels, OpenAndCheck) {
  Open("box.md");
  EXPECT_TRUE(CheckModel(false));
  // Colour packs red in the low byte: 40 | 120 << 8 | 200 << 16.
  EXPECT_EQ(PreviewTram->Draw.PackedColour, 40 | 120 << 8 | 200 << 16);
  EXPECT_DOUBLE_EQ(CheckedModel->FLen[0], 5);

  ResetFileCommands();
  Open("plain.md");
  EXPECT_TRUE(CheckModel(false));
  // A model without Color gives the preview's green, 0x5500.
  EXPECT_EQ(PreviewTram->Draw.PackedColour, 0x5500);
  EXPECT_DOUBLE_EQ(CheckedModel->FLen[0], 7.5) << "the default front length";

  ResetFileCommands();
  Open("error.md");
  EXPECT_FALSE(CheckModel(true));
  EXPECT_FALSE(errors.empty());
  // CmdErrorsOk selects the token in error; the cp1251 selection is turned into UTF-8 before it is
  // compared.
  CmdErrorsOk();
  EXPECT_EQ(platform::ToUtf8(editor.Value.substr(editor.SelStart, editor.SelEnd - editor.SelStart)), "нетточки");
}
