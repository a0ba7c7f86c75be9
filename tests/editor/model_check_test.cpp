// The model check with its errors window and "Понял", the values text and the listing of the
// internal code.
#include <memory>

#include "editor/code_views.h"
#include "editor/model_check.h"
#include "editor/preview.h"
#include "models/compiler.h"
#include "models/folders.h"
#include "models/library.h"
#include "models/optimiser.h"
#include "platform/files.h"
#include "tests/editor/editor_test_support.h"

using platform::TBoxAnswer;

namespace {

class ModelCheck : public EditorCommandsTest {
 protected:
  void SetUp() override {
    EditorCommandsTest::SetUp();
    ProgramFolder = platform::BackslashPath(KANDOR_MODEL_FIXTURES);
    MapFolder = "";
    InlineModels = true;
    CreatePreviewTram();
    CheckWindows.ShowErrors = [this](const std::string& text, const std::string& caption) {
      shownText = text;
      shownCaption = platform::ToUtf8(caption);
      ++errorsShown;
    };
    CheckWindows.CloseTop = [this] { ++closed; };
    ShowCodeWindowProc = [this](const TByteCodes& s, const std::string& caption) {
      sections = s;
      codeCaption = platform::ToUtf8(caption);
    };
  }
  void TearDown() override {
    CheckWindows = {};
    ShowCodeWindowProc = nullptr;
    FreePreviewTram();
    FreeAllModels();
    CheckedModel = nullptr;
    ModelErrors.clear();
    InlineModels = true;
    EditorCommandsTest::TearDown();
  }
  std::string shownText, shownCaption, codeCaption;
  int errorsShown = 0, closed = 0;
  TByteCodes sections;
};

const char* const GoodModel = "Width 2\r\nColor 200 40 30\r\nend\r\na 1 2 3\r\nend\r\nc 255 0 0\r\nl a 0 0 0\r\n";

}  // namespace

TEST_F(ModelCheck, GoodModel) {
  editor.Value = GoodModel;
  answers.push_back(TBoxAnswer::Ok);
  EXPECT_TRUE(CheckModel(true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(platform::ToUtf8(boxes[0].Text), "Модель задана без ошибок");
  EXPECT_EQ(platform::ToUtf8(boxes[0].Caption), "Проверка модели");
  EXPECT_EQ(boxes[0].Icon, platform::TBoxIcon::Information);
  EXPECT_EQ(errorsShown, 0);
  EXPECT_EQ(PreviewTram->Draw.PackedColour, 200 | 40 << 8 | 30 << 16);
  EXPECT_GT(editor.Focused, 0);
  // F9's check shows no box; a model without Color gives the green of the preview.
  editor.Value = "end\r\nend\r\nl 0 0 0 1 1 1\r\n";
  EXPECT_TRUE(CheckModel(false));
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(PreviewTram->Draw.PackedColour, 0x5500);
  // "Понял" after a good check leaves the selection where it was.
  editor.Select(3, 5);
  CmdErrorsOk();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(editor.SelStart, 3);
  EXPECT_EQ(editor.SelEnd, 5);
}

// The error stands after a Cyrillic comment: "Понял" selects exactly its token.
TEST_F(ModelCheck, ErrorsWindowAndTheErrorSelected) {
  editor.Value = U("/ модель с ошибкой: ёжик\r\nend\r\nend\r\nc 255 0 0\r\nq zz\r\n");
  EXPECT_FALSE(CheckModel(true));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(errorsShown, 1);
  EXPECT_EQ(shownCaption, "Ошибки модели");
  EXPECT_EQ(shownText, ModelErrors);
  EXPECT_FALSE(shownText.empty());
  CmdErrorsOk();
  EXPECT_EQ(editor.Value.substr(editor.SelStart, editor.SelEnd - editor.SelStart), "zz");
}

TEST_F(ModelCheck, ValuesText) {
  editor.Value = "end\r\na 1 2 3\r\nb + a a\r\n.k 2.5\r\nend\r\nl a b\r\n";
  CmdValues();
  EXPECT_EQ(shownCaption, "Значения");
  EXPECT_EQ(platform::ToUtf8(shownText), "Точки: \r\na\t1.000 2.000 3.000\r\nb\t2.000 4.000 6.000\r\nЧисла: \r\n.k\t2.500\r\n");
  // With errors the values are not shown; the errors are.
  editor.Value = "end\r\nend\r\nq zz\r\n";
  CmdValues();
  EXPECT_EQ(shownCaption, "Ошибки модели");
}

TEST_F(ModelCheck, ListingOfACallingModel) {
  editor.Value = "end\r\nend\r\nshow w1 point 1 2 3 -2\r\nshow lamp\r\n";
  CmdInternalCodeBv();
  EXPECT_FALSE(InlineModels);
  EXPECT_EQ(codeCaption, "Внутренний код модели");
  ASSERT_GE(sections.size(), 2u);
  for (size_t i = 0; i < sections.size(); ++i) {
    EXPECT_EQ(sections[i].Label.rfind(std::to_string(i) + " ", 0), 0u) << sections[i].Label;
    EXPECT_EQ(sections[i].Text.rfind("\r\n" + ModelList[i]->Name + " " + std::to_string(i) + "\r\n", 0), 0u);
  }
  EXPECT_EQ(sections[0].Label, "0 ");
  EXPECT_EQ(sections[0].Text,
            "\r\n 0"
            "\r\nid00000000 RunChilds (exec args)"
            "\r\nid00000001   InitProps"
            "\r\nid00000004   show \"w1\" 3"
            "\r\n               id00000002 \"1.000 2.000 3.000\""
            "\r\n               id00000003 \"-2.000\""
            "\r\nid00000005   show \"lamp\" 2");
  ASSERT_EQ(sections.size(), 4u);
  EXPECT_EQ(sections[1].Label, "1 w1(*, *)");
  EXPECT_EQ(sections[1].Text, "\r\nw1 1\r\nargs:\r\n  *\r\n  *"
                              "\r\nid00000002 RunChilds (exec args)\r\nid00000003   GL_POINTS"
                              "\r\n               id00000000 \"pnt3Flt\"");
  EXPECT_EQ(sections[2].Label, "2 lamp");
  EXPECT_EQ(sections[2].Text.find("args:"), std::string::npos) << "no arguments, no args line";
  EXPECT_EQ(sections[3].Label, "3 w1(1.000 2.000 3.000, -2.000)");
  // Inlined, the calls are gone from the caller's tree.
  CmdInternalCode();
  EXPECT_TRUE(InlineModels);
  ASSERT_FALSE(sections.empty());
  EXPECT_EQ(sections[0].Text.find("show"), std::string::npos) << platform::ToUtf8(sections[0].Text);
  // A failed check opens the errors window, not the code window.
  sections.clear();
  editor.Value = "end\r\nend\r\nq zz\r\n";
  CmdInternalCode();
  EXPECT_TRUE(sections.empty());
  EXPECT_EQ(shownCaption, "Ошибки модели");
}

// A node graph that leads back into itself is listed once round, not forever.
TEST(Listing, CycleTerminates) {
  TModelNode root, cont, part;
  root.Kind = nkRunChilds;
  root.Name = "RunChilds";
  cont.Kind = nkCont;
  cont.Name = "Cont";
  cont.Index = 1;
  part.Kind = nkContPart;
  part.Name = "ContPart";
  part.Index = 2;
  root.Args = {&cont};
  cont.Args = {&part};
  part.Args = {&cont};  // back to its own cont
  std::string text;
  DumpModelNode(&root, "", true, text);
  EXPECT_EQ(text, "\r\nid00000000 RunChilds\r\nid00000001   Cont\r\nid00000002     ContPart\r\nid00000001       Cont");
}
