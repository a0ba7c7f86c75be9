// Colouring by word class, offsets between the compiler's text and the control's, the comment
// finder, the reverser, the help text's menu and the preview tram's state from the controls.
#include <gtest/gtest.h>

#include <memory>

#include "editor/colorize.h"
#include "editor/editor_text.h"
#include "editor/help_text.h"
#include "editor/model_check.h"
#include "editor/preview.h"
#include "editor/text_offsets.h"
#include "platform/text1251.h"

namespace {

std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

// The style of the first character of `word` placed in `line`.
TCharStyle StyleAt(const std::string& line, size_t at) {
  std::vector<TCharStyle> styles;
  ColourLine(line, styles);
  return styles.at(at);
}

}  // namespace

// ---------------------------------------------------------------- colouring

TEST(Colouring, EveryWordClass) {
  struct TCase {
    const char* Word;  // UTF-8
    uint32_t Colour;
    bool Bold;
  } cases[] = {
      {"back", StatementColour, false},     {"push", StatementColour, false},
      {"hd", ContWordColour, true},         {"3Б", RouteCodeColour, true},
      {"9Г", RouteCodeColour, true},        {"Width", CharacteristicColour, true},
      {"FLen", CharacteristicColour, true}, {"sin", BuiltinColour, true},
      {"mix", BuiltinColour, true},         {"light", EnvironmentColour, true},
      {"end", EndColour, true},             {"2.5", NumberColour, true},
      {"-0.25", NumberColour, true},        {"1e3", NumberColour, true},
      {"44", NumberColour, true},           {"7", NumberColour, true},   // numbers before route codes
      {".5", NumberColour, true},           {"e5", 0, false},            {"E5", 0, false},
      {"1.2.3", 0, false},                  {"1e", 0, false},            {"End", 0, false},
      {"BACK", 0, false},                   {"wheel", 0, false},         {"Ж", 0, false},
      {"3Д", 0, false},
  };
  for (const TCase& c : cases) {
    const std::string word = U(c.Word);
    const std::string line = "x " + word + " y";
    const TCharStyle first = StyleAt(line, 2);
    EXPECT_EQ(first.Colour, c.Colour) << c.Word;
    EXPECT_EQ(first.Bold, c.Bold) << c.Word;
    EXPECT_FALSE(first.Italic) << c.Word;
    EXPECT_EQ(StyleAt(line, 2 + word.size() - 1), first) << c.Word << ": the whole word keeps its style";
    EXPECT_EQ(StyleAt(line, 2 + word.size()), TCharStyle{}) << c.Word << ": a blank is plain black";
  }
}

TEST(Colouring, CommentsRunToTheLineEnd) {
  const std::string line = U("  back/ комментарий: end 2.5");
  std::vector<TCharStyle> styles;
  ColourLine(line, styles);
  // The word is looked up with its '/' and what follows: "back/" is no keyword.
  for (size_t i = 2; i < 6; ++i) EXPECT_EQ(styles[i], TCharStyle{}) << i;
  for (size_t i = 6; i < line.size(); ++i) EXPECT_EQ(styles[i], (TCharStyle{CommentColour, false, true})) << i;
  // A line that is all comment, Cyrillic included, and a line after it starts plain again.
  ColourLine(U("/ Голова"), styles);
  for (const TCharStyle& s : styles) EXPECT_EQ(s, (TCharStyle{CommentColour, false, true}));
  ColourLine("q a", styles);
  EXPECT_EQ(styles[0], (TCharStyle{StatementColour, false, false}));
}

// The control's UTF-16 lines colour exactly as their cp1251 text.
TEST(Colouring, WideLinesAsTheirText) {
  for (const char* utf8 : {"  back 3Б/ Жжж end", "Width 2.5 e5 sin light", "cont hd htd 1 5", "End end\tq"}) {
    const std::string line = U(utf8);
    std::vector<TCharStyle> expected;
    ColourLine(line, expected);
    std::u16string wide;
    // Each cp1251 byte is one UTF-16 character.
    const std::string u8 = platform::ToUtf8(line);
    for (size_t i = 0; i < u8.size();) {
      const auto b = static_cast<unsigned char>(u8[i]);
      char16_t c;
      if (b < 0x80) c = b, i += 1;
      else if (b < 0xE0) c = static_cast<char16_t>((b & 0x1F) << 6 | (u8[i + 1] & 0x3F)), i += 2;
      else c = static_cast<char16_t>((b & 0x0F) << 12 | (u8[i + 1] & 0x3F) << 6 | (u8[i + 2] & 0x3F)), i += 3;
      wide += c;
    }
    ASSERT_EQ(wide.size(), line.size());
    uint32_t colour = 0;
    bool bold = false, italic = false;
    for (size_t i = 0; i < wide.size(); ++i) {
      ColorizeModelLine(wide, static_cast<int>(i + 1), colour, bold, italic);
      EXPECT_EQ((TCharStyle{colour, bold, italic}), expected[i]) << utf8 << " at " << i;
    }
  }
}

// ---------------------------------------------------------------- offsets

// The compiler's byte offsets and the control's places agree when Cyrillic text (one byte a letter
// in cp1251, two or three in UTF-8) stands before the error.
TEST(Offsets, CompilerBytesAndControlPlaces) {
  const std::string model = U("/ Жук €\r\nqq zz\r\na\nb\rc");
  struct TCase {
    int32_t Offset;
    TTextPlace Place;
    int32_t Back;  // the offset of that place
  } cases[] = {
      {0, {0, 0}, 0},    {2, {0, 2}, 2},    {6, {0, 6}, 6},    {7, {0, 7}, 7},
      {8, {0, 7}, 7},    // between CR and LF: the line's end
      {9, {1, 0}, 9},    {12, {1, 3}, 12},  {16, {2, 0}, 16},
      {18, {2, 2}, 18},  // a lone LF is a character of its line
      {19, {2, 3}, 19},  {20, {3, 0}, 20},  {21, {3, 1}, 21},  {99, {3, 1}, 21},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(PlaceOfOffset(model, c.Offset), c.Place) << c.Offset;
    EXPECT_EQ(OffsetOfPlace(model, c.Place), c.Back) << c.Offset;
  }
  EXPECT_EQ(OffsetOfPlace(model, {0, 50}), 7) << "beyond the line: its end";
  EXPECT_EQ(OffsetOfPlace(model, {9, 0}), 21) << "beyond the text: its end";
}

// ---------------------------------------------------------------- comment finder and reverser

TEST(TextTools, CommentFinder) {
  const std::string text = U("Width 2\r\nq a b / лево\r\nno comment\r\n/x/y\r\nend /last");
  const std::vector<TCommentEntry> found = FindComments(text);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].Text, U("/ лево"));
  EXPECT_EQ(text.substr(found[0].Start, found[0].End - found[0].Start), U("/ лево"));
  EXPECT_EQ(found[1].Text, "/x/y");
  EXPECT_EQ(text.substr(found[1].Start, found[1].End - found[1].Start), "/x/y");
  // The last line ends with its comment, without a line break.
  EXPECT_EQ(found[2].Text, "/last");
  EXPECT_EQ(found[2].End, static_cast<int32_t>(text.size()));
  EXPECT_EQ(text.substr(found[2].Start), "/last");
  EXPECT_TRUE(FindComments("").empty());
}

TEST(TextTools, Reverser) {
  struct TCase {
    const char* In;
    const char* Out;
  } cases[] = {
      {"a bb  ccc", "ccc  bb a"},
      {"one\r\ntwo", "two\r\none"},
      {" x", "x "},
      {"single", "single"},
      {"p 1 2 3\r\n", "\r\n3 2 1 p"},
      {"Голова хвост", "хвост Голова"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ReverseTokens(U(c.In)), U(c.Out)) << c.In;
}

TEST(TextTools, ReverseCommandReplacesTheSelectionOnce) {
  TStringEditorText text;
  EditorText = &text;
  text.Value = "q a bb  ccc end";
  text.Select(2, 11);
  CmdReverse();
  EXPECT_EQ(text.Value, "q ccc  bb a end");
  EXPECT_EQ(text.Replacements, 1);
  text.Select(4, 4);
  CmdReverse();
  EXPECT_EQ(text.Replacements, 1) << "an empty selection does nothing";
  EditorText = nullptr;
}

// ---------------------------------------------------------------- help text

namespace {

// The menu as lines: one per topic, indented by depth: "caption|body|full title".
void MenuLines(const THelpTopic& t, int depth, std::vector<std::string>& out) {
  for (const auto& c : t.Children) {
    out.push_back(std::string(depth * 2, ' ') + platform::ToUtf8(c->Caption) + (c->IsCommand ? " *" : "") + "|" +
                  platform::ToUtf8(c->FullTitle));
    MenuLines(*c, depth + 1, out);
  }
}

std::vector<std::string> Menu(const char* utf8) {
  std::vector<std::string> lines;
  MenuLines(*ParseHelpText(platform::FromUtf8(utf8)), 0, lines);
  return lines;
}

}  // namespace

TEST(HelpText, MenuOfTopics) {
  EXPECT_EQ(Menu(">A\r\n>>B\r\nтекст B > не тема\r\n>C\r\nтекст C"),
            (std::vector<std::string>{"&1. A|Инструкция - A", "  &1. B *|Инструкция - A - B",
                                      "&2. C *|Инструкция - C"}));
  auto root = ParseHelpText(U(">A\r\n>>B\r\nbody of B > x\r\n>C\r\nc"));
  EXPECT_EQ(root->Children[0]->Children[0]->Body, "body of B > x\r\n");
  EXPECT_EQ(root->Children[1]->Body, "c");
}

TEST(HelpText, TenthTopicHasNoNumber) {
  std::string text;
  for (int i = 1; i <= 10; ++i) text += ">T" + std::to_string(i) + "\nb\n";
  const auto root = ParseHelpText(text);
  ASSERT_EQ(root->Children.size(), 10u);
  EXPECT_EQ(root->Children[8]->Caption, "&9. T9");
  EXPECT_EQ(root->Children[9]->Caption, "T10");
}

TEST(HelpText, UnusualTexts) {
  // A topic with a body and sub-topics is a command; the sub-topics stay in the tree.
  EXPECT_EQ(Menu(">A\nbody\n>>B\nb\n>C\nc"),
            (std::vector<std::string>{"&1. A *|Инструкция - A", "  &1. B *|Инструкция - A - B",
                                      "&2. C *|Инструкция - C"}));
  // Two levels deeper than the parent: one level deeper.
  EXPECT_EQ(Menu(">A\n>>>B\nb\n>>C\nc"),
            (std::vector<std::string>{"&1. A|Инструкция - A", "  &1. B *|Инструкция - A - B",
                                      "  &2. C *|Инструкция - A - C"}));
  // A first topic of level 2 is a main topic.
  EXPECT_EQ(Menu(">>A\na"), (std::vector<std::string>{"&1. A *|Инструкция - A"}));
  // Text before the first topic line is skipped.
  EXPECT_EQ(Menu("preface > here\n>A\na"), (std::vector<std::string>{"&1. A *|Инструкция - A"}));
  // Control characters before the first topic line are skipped: that line is still the first topic.
  for (const char* text : {"\t>A\na\n>B\nb", "\r\n\r\n>A\na\n>B\nb", "\x01\t\n>A\na\n>B\nb"})
    EXPECT_EQ(Menu(text), (std::vector<std::string>{"&1. A *|Инструкция - A", "&2. B *|Инструкция - B"})) << text;
  EXPECT_TRUE(Menu("").empty());
  EXPECT_TRUE(Menu("no topics at all").empty());
}

// ---------------------------------------------------------------- the preview tram

TEST(PreviewControls, TramStateFromTheControls) {
  struct TCase {
    TPreviewControls C;
    double Light;
    uint8_t Headlights, Head, Middle, Tail, Reversed;
    double Doors;
    uint8_t Digit, Suffix;
  } cases[] = {
      {{true, true, false, false, "44", 100, 100}, 1.0, 0, 1, 0, 1, 0, 0.0, 3, 5},
      {{true, false, true, false, "1", 0, 31}, 0.448, 1, 1, 0, 0, 1, 1.0, 0, 0},
      {{false, true, false, false, U("1Б"), 50, 32}, 0.456, 0, 0, 0, 1, 0, 0.5, 0, 12},
      {{false, false, false, true, "9", 20, 0}, 0.2, 1, 0, 1, 0, 0, 0.8, 8, 0},
      {{true, true, false, false, "", 100, 100}, 1.0, 0, 1, 0, 1, 0, 0.0, 0, 0},     // empty: the default
      {{true, true, false, false, "x7", 100, 100}, 1.0, 0, 1, 0, 1, 0, 0.0, 0, 0},   // unknown
      {{true, true, false, false, U("5Д"), 100, 100}, 1.0, 0, 1, 0, 1, 0, 0.0, 4, 0},  // bad suffix
  };
  for (const TCase& c : cases) {
    auto owned = std::make_unique<TTrum>();
    TTrum& tram = *owned;
    const double light = ApplyPreviewControls(c.C, tram);
    SCOPED_TRACE(platform::ToUtf8(c.C.Route) + " light " + std::to_string(c.C.LightPosition));
    EXPECT_NEAR(light, c.Light, 1e-12);
    EXPECT_EQ(tram.Headlights, c.Headlights);
    EXPECT_EQ(tram.Draw.Headlights, c.Headlights);
    EXPECT_EQ(tram.Draw.HeadCar, c.Head);
    EXPECT_EQ(tram.Draw.MiddleCar, c.Middle);
    EXPECT_EQ(tram.Draw.TailCar, c.Tail);
    EXPECT_EQ(tram.Draw.Reversed, c.Reversed);
    EXPECT_NEAR(tram.Draw.PassDoorState, c.Doors, 1e-12);
    EXPECT_EQ(tram.Draw.RouteDigit, c.Digit);
    EXPECT_EQ(tram.Draw.RouteSuffix, c.Suffix);
  }
}

TEST(PreviewControls, CameraButtons) {
  CameraAngle = 0;
  CameraDistance = -10;
  for (int i = 0; i < 72; ++i) CmdTurnLeft();
  EXPECT_DOUBLE_EQ(CameraAngle, 360) << "a full circle, not wrapped";
  CmdTurnRight();
  EXPECT_DOUBLE_EQ(CameraAngle, 355);
  CmdZoomIn();
  CmdZoomIn();
  CmdZoomOut();
  EXPECT_NEAR(CameraDistance, -9.9, 1e-12);
  CameraAngle = 0;
  CameraDistance = -10;
}
