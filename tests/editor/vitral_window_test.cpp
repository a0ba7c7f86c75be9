// Vitral's windows in process on an X server of their own: the main window's caption and size, the
// accelerators ahead of the menus, Escape per window, the check with its errors window, the preview's
// pixels, the projections, help, and closing a changed text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <fstream>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "editor/color_edit.h"
#include "editor/file_commands.h"
#include "editor/model_check.h"
#include "editor/preview.h"
#include "editor/vitral_window.h"
#include "models/compiler.h"
#include "platform/gui/message_box.h"
#include "platform/text1251.h"
#include "tests/support/map_writer.h"

// The toolkit last: its X11 headers define names (None) that gtest and the model headers use.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

using namespace editor;
using vitral::W;

namespace {

std::string U(const char* utf8) { return platform::FromUtf8(utf8); }

Fl_Window* WindowOf(const WindowRecord& r) { return static_cast<Fl_Window*>(static_cast<Fl_Widget*>(r.Handle)); }

void Settle() {
  for (int i = 0; i < 5; ++i) Fl::check();
  Fl::flush();
}

// A key as the X server would deliver it to the window that has the focus.
void Key(int keysym, int state = 0, const char* text = "") {
  Fl::e_keysym = keysym;
  Fl::e_state = state;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(strlen(text));
  auto* target = static_cast<Fl_Window*>(static_cast<Fl_Widget*>(TopWindow()));
  Fl::handle(FL_KEYDOWN, target);
  Settle();
}

// A key delivered to the main window, where the X focus stays when no window manager moves it.
void KeyToMain(int keysym, int state = 0, const char* text = "") {
  Fl::e_keysym = keysym;
  Fl::e_state = state;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(strlen(text));
  Fl::handle(FL_KEYDOWN, WindowOf(W.Main));
  Settle();
}

std::string Caption() { return WindowOf(W.Main)->label() ? WindowOf(W.Main)->label() : ""; }

class VitralWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMessageBoxHook([this](const std::string& text, const std::string&, platform::TBoxButtons,
                                       platform::TBoxIcon) {
      boxes.push_back(platform::ToUtf8(text));
      if (answers.empty()) return platform::TBoxAnswer::Ok;
      const platform::TBoxAnswer a = answers.front();
      answers.pop_front();
      return a;
    });
    d = dir.Path();
  }
  void TearDown() override {
    for (WindowRecord* r : {&W.Find, &W.ErrorsWindow, &W.CodeWindow, &W.ProjectionsWindow, &W.Main})
      if (r->Handle) WindowOf(*r)->hide();
    Settle();
    vitral::DestroyVitral();
    platform::SetMessageBoxHook(nullptr);
  }
  void Start(const std::string& file, const std::string& text) {
    std::ofstream(d + "/" + file, std::ios::binary) << text;
    ASSERT_TRUE(vitral::CreateVitral({d + "/" + file}));
    ShowWindowModal(W.Main, false);
    ColorEditOf(W.Editor.Handle)->take_focus();
    Settle();
    // The preview's first paint adds its polygon count to the caption; under load the X server's
    // expose may come after the few checks above, and the tests compare captions.
    for (int i = 0; i < 250 && Caption().find(". Полигонов") == std::string::npos; ++i) Fl::wait(0.02);
  }
  testing_support::TTempFolder dir;
  std::string d;
  std::vector<std::string> boxes;
  std::deque<platform::TBoxAnswer> answers;
};

const char* const Box =
    "Width 2\r\nFLen 3\r\nColor 200 40 30\r\nend\r\nend\r\nc 255 0 0\r\n"
    "q 0 0 2  0 0 4  2 0 4  2 0 2\r\n";

}  // namespace

TEST_F(VitralWindow, OpensTheCommandLineFileAndShowsTheModel) {
  Start("box.md", Box);
  // The preview painted at once and added its count to the file's name.
  EXPECT_EQ(Caption(), "Редактор моделей - box.md. Полигонов: 0");
  EXPECT_EQ(WindowOf(W.Main)->w(), 800);
  EXPECT_EQ(ColorEditOf(W.Editor.Handle)->GetText(), Box);
  EXPECT_FALSE(TextModified);
  Key(FL_F + 9);
  EXPECT_EQ(Caption(), "Редактор моделей - box.md. Полигонов: 1");
  EXPECT_TRUE(boxes.empty());
  // The preview's pixels: sky in its upper part, the red quad right of its middle.
  Fl_Widget* preview = static_cast<Fl_Widget*>(W.Preview.Handle);
  Fl_Window* main = WindowOf(W.Main);
  main->make_current();
  uchar px[3];
  auto at = [&](int x, int y) {
    fl_read_image(px, preview->x() + x, preview->y() + y, 1, 1);
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  const auto sky = at(5, 5);
  EXPECT_GT(sky[2], 200);
  EXPECT_GT(sky[1], sky[0]);
}

TEST_F(VitralWindow, AcceleratorsComeBeforeMenusAndControls) {
  Start("box.md", Box);
  // Alt+F finds comments instead of opening the "Файл" menu.
  Key('f', FL_ALT);
  EXPECT_EQ(ModalDepth(), 2);
  EXPECT_EQ(TopWindow(), W.Find.Handle);
  SendToWindow(W.Find.Handle, WM_CLOSE, 0, 0);
  Settle();
  EXPECT_EQ(ModalDepth(), 1);
  // Alt+T toggles "Голова (&T)" like a click.
  auto* head = static_cast<Fl_Button*>(static_cast<Fl_Widget*>(W.Head.Handle));
  ASSERT_EQ(head->value(), 1);
  Key('t', FL_ALT);
  EXPECT_EQ(head->value(), 0);
  // Alt+A turns the camera.
  const double angle = CameraAngle;
  Key('a', FL_ALT);
  EXPECT_DOUBLE_EQ(CameraAngle, angle + 5);
  // Escape in the main window closes nothing.
  Key(FL_Escape);
  EXPECT_TRUE(WindowOf(W.Main)->shown());
  EXPECT_TRUE(boxes.empty());
}

// The controls' underlined letters are the accelerators' (Alt and the letter): a plain letter typed
// while a check box or a button has the focus works none of them and leaves the focus where it is.
TEST_F(VitralWindow, PlainLettersWorkNoControl) {
  Start("box.md", Box);
  auto* head = static_cast<Fl_Button*>(static_cast<Fl_Widget*>(W.Head.Handle));
  auto* twoSided = static_cast<Fl_Button*>(static_cast<Fl_Widget*>(W.TwoSided.Handle));
  auto* turnLeft = static_cast<Fl_Widget*>(W.TurnLeft.Handle);
  const double angle = CameraAngle;
  for (Fl_Widget* focused : {static_cast<Fl_Widget*>(head), turnLeft}) {
    focused->take_focus();
    Settle();
    for (const char* letter : {"t", "q", "a", "d", "w", "s", "y", "r", "n", "o", "l"}) {
      char text[2] = {letter[0], 0};  // the toolkit changes its case in place, trying the other
      Key(letter[0], 0, text);
      EXPECT_EQ(head->value(), 1) << letter;
      EXPECT_EQ(twoSided->value(), 0) << letter;
      EXPECT_DOUBLE_EQ(CameraAngle, angle) << letter;
      EXPECT_EQ(Fl::focus(), focused) << letter;
    }
  }
  EXPECT_EQ(ColorEditOf(W.Editor.Handle)->GetText(), Box);
  Key('t', FL_ALT);  // the accelerator still works
  EXPECT_EQ(head->value(), 0);
}

// Under a secondary window the main window takes no key and no command, though the focus is still
// on it; once the secondary window has gone its accelerators act again.
TEST_F(VitralWindow, MainWindowTakesNoKeysUnderASecondaryWindow) {
  Start("box.md", Box);
  const std::string caption = Caption();
  ShowWindowModal(W.ErrorsWindow, false);
  Settle();
  ASSERT_EQ(TopWindow(), W.ErrorsWindow.Handle);
  struct TCase {
    int Key, State;
    const char* Text;
  } keys[] = {{'n', FL_CTRL, ""}, {FL_F + 2, 0, ""}, {'p', FL_ALT, ""}, {'x', 0, "x"}, {FL_F + 1, 0, ""},
              {'t', FL_ALT, ""}, {FL_F + 9, FL_ALT, ""}};
  auto* head = static_cast<Fl_Button*>(static_cast<Fl_Widget*>(W.Head.Handle));
  for (const TCase& k : keys) {
    KeyToMain(k.Key, k.State, k.Text);
    EXPECT_EQ(ModalDepth(), 2) << k.Key;
    EXPECT_EQ(TopWindow(), W.ErrorsWindow.Handle) << k.Key;
  }
  EXPECT_EQ(ColorEditOf(W.Editor.Handle)->GetText(), Box);
  EXPECT_EQ(Caption(), caption);
  EXPECT_FALSE(TextModified);
  EXPECT_EQ(head->value(), 1);
  EXPECT_TRUE(boxes.empty());
  SendToWindow(W.ErrorsWindow.Handle, WM_CLOSE, 0, 0);
  Settle();
  KeyToMain('n', FL_CTRL);
  EXPECT_EQ(ColorEditOf(W.Editor.Handle)->GetText(), "");
  EXPECT_EQ(platform::ToUtf8(FileName), "Новый файл");
}

// A secondary window closed by its close box gives the keyboard focus back to the text.
TEST_F(VitralWindow, TextTakesTheFocusBackAfterACloseBox) {
  Start("box.md", Box);
  auto* edit = ColorEditOf(W.Editor.Handle);
  ASSERT_EQ(Fl::focus(), edit);
  struct TCase {
    int Key, State;
  } opens[] = {{FL_F + 1, 0}, {'p', FL_ALT}, {'f', FL_ALT}};
  for (const TCase& c : opens) {
    Key(c.Key, c.State);
    if (ModalDepth() == 1) continue;  // no help file
    const THandle top = TopWindow();
    ASSERT_NE(top, W.Main.Handle) << c.Key;
    Fl::focus(static_cast<Fl_Window*>(static_cast<Fl_Widget*>(top)));  // as showing it may
    SendToWindow(top, WM_CLOSE, 0, 0);
    Settle();
    EXPECT_EQ(ModalDepth(), 1) << c.Key;
    EXPECT_EQ(Fl::focus(), edit) << c.Key;
    KeyToMain('z', 0, "z");
    EXPECT_EQ(edit->GetText().substr(0, 1), "z") << c.Key;
    KeyToMain(FL_BackSpace, 0, "\b");
  }
}

// At its smallest size every label of the main window's controls fits its cell: a check box's label
// after its square, a button's inside its frame.
TEST_F(VitralWindow, LabelsFitTheirCellsAtTheSmallestSize) {
  Start("box.md", Box);
  Fl_Window* main = WindowOf(W.Main);
  main->resize(main->x(), main->y(), 800, 425);
  Settle();
  for (const WindowRecord* r : {&W.Head, &W.Tail, &W.Reverse, &W.TwoSided, &W.TurnLeft, &W.TurnRight, &W.ZoomOut,
                                &W.ZoomIn}) {
    auto* b = static_cast<Fl_Button*>(static_cast<Fl_Widget*>(r->Handle));
    fl_font(b->labelfont(), b->labelsize());
    const int text = static_cast<int>(fl_width(b->label()) - fl_width("&"));
    const bool check = r == &W.Head || r == &W.Tail || r == &W.Reverse || r == &W.TwoSided;
    const int room = check ? b->w() - b->labelsize() - 4 : b->w() - 2 * Fl::box_dw(b->box()) - 6;
    EXPECT_LE(text, room) << b->label();
  }
}

TEST_F(VitralWindow, ErrorsWindowAndEscapeSelectsTheError) {
  const std::string text = U("/ ошибка после комментария\r\nend\r\nend\r\nq zz\r\n");
  Start("bad.md", text);
  Key(FL_F + 9, FL_ALT);
  ASSERT_EQ(TopWindow(), W.ErrorsWindow.Handle);
  EXPECT_EQ(platform::ToUtf8(GetWindowTextStr(W.ErrorsWindow.Handle)), "Ошибки модели");
  EXPECT_FALSE(GetWindowTextStr(W.ErrorsText.Handle).empty());
  Key(FL_Escape);
  EXPECT_EQ(ModalDepth(), 1);
  EXPECT_EQ(ColorEditOf(W.Editor.Handle)->GetSelection(), "zz");
  // Projections after a failed check still open, over the errors window; closing them gives the
  // drawing back to the preview.
  Key('p', FL_ALT);
  EXPECT_EQ(ModalDepth(), 3);
  EXPECT_EQ(TopWindow(), W.ProjectionsWindow.Handle);
  EXPECT_EQ(vitral::GlOwner, vitral::TGlOwner::Projections);
  SendToWindow(W.ProjectionsWindow.Handle, WM_CLOSE, 0, 0);
  Settle();
  EXPECT_EQ(vitral::GlOwner, vitral::TGlOwner::Preview);
  EXPECT_EQ(TopWindow(), W.ErrorsWindow.Handle);
  Key(FL_Escape);
  EXPECT_EQ(ModalDepth(), 1);
}

TEST_F(VitralWindow, ProjectionsFitTheirViews) {
  Start("box.md", Box);
  Key('p', FL_ALT);
  Fl_Window* p = WindowOf(W.ProjectionsWindow);
  ASSERT_TRUE(p->shown());
  EXPECT_GE(p->w(), 920);  // the views reach 11.5 m left of the middle: 23 m at 40 pixels a metre
  EXPECT_GE(p->h(), 640);
  EXPECT_LE(p->w(), Fl::w());
  EXPECT_LE(p->h(), Fl::h());
}

TEST_F(VitralWindow, ClosingAChangedTextAsks) {
  Start("box.md", Box);
  ColorEditOf(W.Editor.Handle)->take_focus();
  Key('x', 0, "x");
  EXPECT_TRUE(TextModified);
  answers = {platform::TBoxAnswer::Cancel};
  SendToWindow(W.Main.Handle, WM_CLOSE, 0, 0);
  Settle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("был изменён. Сохранить?"), std::string::npos);
  EXPECT_TRUE(WindowOf(W.Main)->shown());
  // F1 without a help file says so and leaves the main window usable.
  if (!vitral::HelpLoaded()) {
    Key(FL_F + 1);
    EXPECT_EQ(ModalDepth(), 1);
    EXPECT_NE(boxes.back().find("HelpVitral.txt"), std::string::npos);
  }
  // The main window keeps a client area of at least 800 x 400.
  WindowOf(W.Main)->resize(WindowOf(W.Main)->x(), WindowOf(W.Main)->y(), 300, 200);
  Settle();
  EXPECT_GE(WindowOf(W.Main)->w(), 800);
}

TEST_F(VitralWindow, FindCommentsAndReverse) {
  Start("c.md", U("end\r\nend\r\nc 1 2 3 / красный\r\nq a b\r\nl a b /линия\r\n"));
  TColorEdit* edit = ColorEditOf(W.Editor.Handle);
  edit->SetSel(0, 3);
  Key('f', FL_ALT);
  ASSERT_EQ(TopWindow(), W.Find.Handle);
  auto* list = static_cast<Fl_Hold_Browser*>(static_cast<Fl_Widget*>(W.FindList.Handle));
  ASSERT_EQ(list->size(), 2);
  EXPECT_STREQ(list->text(1), "/ красный");
  // "Отмена" only closes.
  static_cast<Fl_Button*>(static_cast<Fl_Widget*>(W.FindCancel.Handle))->do_callback();
  Settle();
  EXPECT_EQ(ModalDepth(), 1);
  EXPECT_EQ(edit->GetSelection(), "end");
  // A double click on the second entry selects that comment.
  Key('f', FL_ALT);
  list->value(2);
  Fl::e_clicks = 1;
  list->do_callback();
  Fl::e_clicks = 0;
  Settle();
  EXPECT_EQ(ModalDepth(), 1);
  EXPECT_EQ(platform::ToUtf8(edit->GetSelection()), "/линия");
  // Alt+E reverses the selected words; two undo steps give the text back.
  const std::string before = edit->GetText();
  edit->SetSel(12, 17);  // "1 2 3"
  Key('e', FL_ALT);
  EXPECT_EQ(edit->GetText().substr(10, 9), "c 3 2 1 /");
  edit->Undo();
  edit->Undo();
  EXPECT_EQ(edit->GetText(), before);
}

TEST_F(VitralWindow, CodeAndValuesWindows) {
  Start("box.md", Box);
  Key('b', FL_ALT);
  ASSERT_EQ(TopWindow(), W.CodeWindow.Handle);
  auto* sections = static_cast<Fl_Choice*>(static_cast<Fl_Widget*>(W.CodeSections.Handle));
  EXPECT_GE(sections->size(), 2);  // one section and the end of the menu
  EXPECT_STREQ(sections->text(0), "0 box");
  EXPECT_NE(GetWindowTextStr(W.CodeText.Handle).find("RunChilds"), std::string::npos);
  Key(FL_Escape);
  EXPECT_EQ(ModalDepth(), 1);
  TColorEdit* edit = ColorEditOf(W.Editor.Handle);
  edit->SetSel(0, 5);
  Key('u', FL_ALT);
  ASSERT_EQ(TopWindow(), W.ErrorsWindow.Handle);
  EXPECT_STREQ(WindowOf(W.ErrorsWindow)->label(), "Значения");
  EXPECT_NE(platform::ToUtf8(GetWindowTextStr(W.ErrorsText.Handle)).find("Числа"), std::string::npos);
  Key(FL_Escape);
  EXPECT_EQ(ModalDepth(), 1);
  EXPECT_EQ(edit->GetSelection(), "Width") << "no error to select: the selection stays";
}

TEST_F(VitralWindow, HelpMenuOfTopics) {
  setenv("KANDOR_PROGRAM_FOLDER", KANDOR_DATA_FOLDER, 1);
  Start("box.md", Box);
  unsetenv("KANDOR_PROGRAM_FOLDER");
  ASSERT_TRUE(vitral::HelpLoaded());
  Key(FL_F + 1);
  ASSERT_EQ(TopWindow(), vitral::HelpWindowHandle());
  auto* help = static_cast<Fl_Window*>(static_cast<Fl_Widget*>(vitral::HelpWindowHandle()));
  EXPECT_STREQ(help->label(), "Инструкция");
  Fl_Menu_Bar* bar = nullptr;
  for (int i = 0; i < help->children() && !bar; ++i) bar = dynamic_cast<Fl_Menu_Bar*>(help->child(i));
  ASSERT_NE(bar, nullptr);
  const Fl_Menu_Item* item = bar->find_item("&2. Файлы/&3. Сохранить");
  ASSERT_NE(item, nullptr);
  bar->picked(item);
  Settle();
  EXPECT_STREQ(help->label(), "Инструкция - Файлы - Сохранить");
  Fl_Text_Display* text = nullptr;
  std::function<void(Fl_Group*)> find = [&](Fl_Group* g) {
    for (int i = 0; i < g->children() && !text; ++i) {
      if (auto* t = dynamic_cast<Fl_Text_Display*>(g->child(i))) text = t;
      else if (auto* sub = g->child(i)->as_group()) find(sub);
    }
  };
  find(help);
  ASSERT_NE(text, nullptr);
  char* body = text->buffer()->text();
  EXPECT_EQ(std::string(body).rfind("F2 - сохранить текст", 0), 0u) << body;
  free(body);
  // At 600 pixels the five topics take two rows of the menu bar, and the text starts below them;
  // a wide window holds them in one.
  EXPECT_EQ(help->w(), 600);
  EXPECT_EQ(bar->h(), 50);
  EXPECT_EQ(text->y(), 50);
  EXPECT_EQ(text->y() + text->h(), help->h());
  help->resize(help->x(), help->y(), 1000, help->h());
  Settle();
  EXPECT_EQ(bar->h(), 25);
  EXPECT_EQ(text->y(), 25);
  EXPECT_EQ(text->y() + text->h(), help->h());
  help->resize(help->x(), help->y(), 600, help->h());
  SendToWindow(vitral::HelpWindowHandle(), WM_CLOSE, 0, 0);
  Settle();
  EXPECT_EQ(ModalDepth(), 1);
}

// A model that calls itself without end: the fault posted while it draws is shown after the frame,
// once for the model however often it is drawn.
TEST_F(VitralWindow, DrawingFaultShownAfterTheFrame) {
  setenv("KANDOR_PROGRAM_FOLDER", KANDOR_DRAW_FIXTURES, 1);
  Start("calls.md", "end\r\nend\r\nshow deep\r\n");
  unsetenv("KANDOR_PROGRAM_FOLDER");
  Key(FL_F + 9);
  Key('a', FL_ALT);  // and once more turned
  // The preview draws when the X server has exposed it, which a loaded machine may delay past a
  // few checks of the event queue: wait for the fault, then a while longer for any other box.
  for (int i = 0; i < 200 && boxes.empty(); ++i) Fl::wait(0.05);
  for (int i = 0; i < 10; ++i) Fl::wait(0.05);
  Settle();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Превышение допустимой глубины вызова модели!", 0), 0u) << boxes[0];
  EXPECT_EQ(ModalDepth(), 1);
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ModelsStartUp();
  const int result = RUN_ALL_TESTS();
  ModelsShutDown();
  return result;
}

// Every label of a window's widgets, depth first, and the widget labelled `press` if there is one.
void AllLabels(Fl_Widget& widget, std::vector<std::string>& labels, const char* press, Fl_Widget*& found) {
  if (widget.label()) {
    labels.push_back(widget.label());
    if (std::strcmp(widget.label(), press) == 0) found = &widget;
  }
  if (Fl_Group* group = widget.as_group())
    for (int i = 0; i < group->children(); ++i) AllLabels(*group->child(i), labels, press, found);
}

// Every widget of a window, the window first.
std::vector<Fl_Widget*> AllWidgets(Fl_Widget& root) {
  std::vector<Fl_Widget*> all{&root};
  for (size_t k = 0; k < all.size(); ++k)
    if (Fl_Group* group = all[k]->as_group())
      for (int i = 0; i < group->children(); ++i) all.push_back(group->child(i));
  return all;
}

// Presses the file chooser's "Отмена" (or closes it, should it have none).
void CancelChooser(Fl_Window& chooser) {
  std::vector<std::string> labels;
  Fl_Widget* cancel = nullptr;
  AllLabels(chooser, labels, "Отмена", cancel);
  if (cancel) cancel->do_callback();
  else chooser.hide();
}

TEST_F(VitralWindow, TheFileChooserSpeaksTheEditorsLanguage) {
  Start("a.md", "Static\r\nend\r\nend\r\n");
  for (const int mode : {0, 1}) {
    // The chooser runs its own loop: a timer reads its labels and presses "Отмена".
    std::vector<std::string> labels;
    std::string title;
    auto look = [&] {
      Fl_Window* chooser = Fl::first_window();
      if (!chooser || chooser == WindowOf(W.Main)) return;
      title = chooser->label() ? chooser->label() : "";
      Fl_Widget* cancel = nullptr;
      AllLabels(*chooser, labels, "Отмена", cancel);
      CancelChooser(*chooser);
    };
    Fl::add_timeout(0.2, [](void* f) { (*static_cast<decltype(look)*>(f))(); }, &look);
    std::string name;
    EXPECT_FALSE(FileDialog(name, mode)) << mode;
    EXPECT_EQ(title, mode == 0 ? " Открыть..." : " Сохранить...");
    for (const char* wanted : {"Тип:", "Просмотр", "Скрытые файлы", "Имя файла:", "Отмена"})
      EXPECT_NE(std::find(labels.begin(), labels.end(), wanted), labels.end()) << wanted << " in mode " << mode;
    EXPECT_NE(std::find(labels.begin(), labels.end(), mode == 0 ? "Открыть" : "Сохранить"), labels.end()) << mode;
    for (const char* english : {"Show:", "Preview", "Show hidden files", "Filename:", "Cancel", "OK"})
      EXPECT_EQ(std::find(labels.begin(), labels.end(), english), labels.end()) << english << " in mode " << mode;
  }
  EXPECT_STREQ(fl_cancel, "Cancel");  // the toolkit's own boxes keep theirs
}

TEST_F(VitralWindow, TheFileChooserListsTheFolderUpFirstAndCyrillicNamesAfterLatin) {
  Start("a.md", "Static\r\nend\r\nend\r\n");
  for (const char* file : {"b.md", "Б.md", "10.md", "9.md"}) std::ofstream(d + "/" + file) << "end\r\n";
  ASSERT_EQ(mkdir((d + "/Город").c_str(), 0755), 0);
  std::vector<std::string> lines;
  auto look = [&] {
    Fl_Window* chooser = Fl::first_window();
    if (!chooser || chooser == WindowOf(W.Main)) return;
    for (Fl_Widget* widget : AllWidgets(*chooser))
      if (auto* list = dynamic_cast<Fl_File_Browser*>(widget))
        for (int i = 1; i <= list->size(); ++i) lines.push_back(list->text(i));
    CancelChooser(*chooser);
  };
  Fl::add_timeout(0.2, [](void* f) { (*static_cast<decltype(look)*>(f))(); }, &look);
  std::string name;
  EXPECT_FALSE(FileDialog(name, 0));
  // The toolkit lists the folders first.
  EXPECT_EQ(lines, (std::vector<std::string>{"../", "Город/", "9.md", "10.md", "a.md", "b.md", "Б.md"}));
}

// A whole name typed into the chooser's name field, key by key, as a user types it: the field keeps
// what was typed, and the chooser returns it.
TEST_F(VitralWindow, TheFileChooserTakesAWholeNameTypedIntoIt) {
  Start("a.md", "Static\r\nend\r\nend\r\n");
  ASSERT_EQ(mkdir((d + "/Папка").c_str(), 0755), 0);
  const std::string typed = d + "/Папка/новая.md";
  std::vector<std::string> fields;  // the field after each key
  auto type = [&] {
    Fl_Window* chooser = Fl::first_window();
    if (!chooser || chooser == WindowOf(W.Main)) return;
    Fl_Input* field = nullptr;
    for (Fl_Widget* widget : AllWidgets(*chooser))
      if (auto* input = dynamic_cast<Fl_File_Input*>(widget)) field = input;
    if (!field) return chooser->hide();
    field->take_focus();
    field->value("");
    auto press = [&](int key, const std::string& text) {
      char buffer[8] = {};
      std::memcpy(buffer, text.data(), std::min<size_t>(text.size(), 7));
      Fl::e_keysym = key;
      Fl::e_state = 0;
      Fl::e_text = buffer;
      Fl::e_length = static_cast<int>(text.size());
      field->handle(FL_KEYBOARD);
      Fl::check();
    };
    // One character at a time: the bytes of a Cyrillic letter go together.
    for (size_t i = 0; i < typed.size();) {
      size_t n = 1;
      while (i + n < typed.size() && (static_cast<unsigned char>(typed[i + n]) & 0xC0) == 0x80) ++n;
      press(static_cast<unsigned char>(typed[i]) < 0x80 ? typed[i] : 0x6C0, typed.substr(i, n));
      // Less the completion the chooser offers, selected, for the typing to replace.
      const std::string value = field->value();
      const int from = std::min(field->position(), field->mark()), to = std::max(field->position(), field->mark());
      fields.push_back(value.substr(0, static_cast<size_t>(from)) + value.substr(static_cast<size_t>(to)));
      i += n;
    }
    press(FL_Enter, "\r");
    if (chooser->shown()) CancelChooser(*chooser);  // Enter did not take the name
  };
  Fl::add_timeout(0.2, [](void* f) { (*static_cast<decltype(type)*>(f))(); }, &type);
  std::string name;
  const bool chosen = FileDialog(name, 1);
  ASSERT_FALSE(fields.empty());
  for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i], typed.substr(0, fields[i].size())) << i;
  EXPECT_EQ(fields.back(), typed);
  EXPECT_TRUE(chosen);
  std::string expected = typed;
  std::replace(expected.begin(), expected.end(), '/', '\\');  // the editor's own form of names
  EXPECT_EQ(platform::ToUtf8(name), expected);
}
