/*
 * Builds the editor's windows on a layer that gives FLTK widgets Win32-style handles, messages and
 * window procedures, and connects them to the file, check and preview code through global records
 * and function pointers. EditorWndProc lays out each window on WM_SIZE, routes WM_COMMAND to
 * control and menu commands, and handles closing. HelpWndProc does the same for the help window.
 * The two TGlView windows paint through Paint pointers. GlOwner decides which of them draws the
 * model: the preview, or the projections while their window is open. ProgramMain runs
 * CreateVitral, the message loop and DestroyVitral, in that order.
 */
#include "editor/vitral_window.h"

#include <dirent.h>
#include <sys/stat.h>

#include <deque>
#include <memory>
#include <unordered_map>

#include "editor/code_views.h"
#include "editor/color_edit.h"
#include "editor/colorize.h"
#include "editor/editor_text.h"
#include "editor/file_commands.h"
#include "editor/help_text.h"
#include "editor/model_check.h"
#include "editor/model_files.h"
#include "editor/preview.h"
#include "editor/text_offsets.h"
#include "models/folders.h"
#include "models/library.h"
#include "models/node_procs.h"
#include "platform/files.h"
#include "platform/gui/gl_calls_opengl.h"
#include "platform/gui/message_box.h"
#include "platform/report.h"
#include "platform/numeric.h"
#include "platform/text1251.h"

// The toolkit last: its X11 headers define names (None) that the model headers use.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Valuator.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

using namespace editor;
using platform::FromUtf8;

namespace vitral {

// Every window and control record, each with a handle and a command id; DestroyVitral resets it.
TWindows W;
TGlOwner GlOwner = TGlOwner::Preview;

namespace {

// Window styles as the windows are described; the layer reads the sizing frame.
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000, WS_CLIPCHILDREN = 0x02000000, WS_CAPTION = 0x00C00000,
                   WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_MAXIMIZEBOX = 0x00010000,
                   WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CLIPSIBLINGS = 0x04000000,
                   WS_TABSTOP = 0x00010000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000;
constexpr uint32_t ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, TBS_AUTOTICKS = 1, LBS_NOTIFY = 1,
                   LBS_NOINTEGRALHEIGHT = 0x100, CBS_DROPDOWNLIST = 3, CBS_DISABLENOSCROLL = 0x800;
// The style shared by the find, projections, errors, code and help windows.
constexpr uint32_t SecondaryStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr uint32_t TextBoxStyle =
    WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
// Virtual keys of the accelerators.
constexpr uint16_t VK_ESCAPE = 0x1B, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F9 = 0x78;

// Turns a UTF-8 literal into the editor's cp1251 text.
std::string U(const char* utf8) { return FromUtf8(utf8); }

// ---------------------------------------------------------------- OpenGL windows

// An OpenGL window with its own context, a double buffer and a depth buffer. It draws the whole
// picture at every expose: after a swap the back buffer holds nothing to show again.
class TGlView : public Fl_Gl_Window {
 public:
  // The double buffer and the depth buffer are requested here because PaintPreview and
  // PaintProjections use depth testing and redraw everything on each frame.
  TGlView(int x, int y, int w, int h) : Fl_Gl_Window(x, y, w, h) {
    mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
    end();  // a window begins a group of its own: close it, or the next widgets land inside
  }
  // Set after creation: PaintPreviewView for the preview and PaintProjectionsView for the
  // projections window.
  void (*Paint)(int width, int height) = nullptr;

  void draw() override {
    // The calls object lives on the stack for the duration of one draw; SetGl(nullptr) afterwards
    // keeps platform::Gl() from pointing at it once it is gone.
    platform::TOpenGlCalls gl;
    platform::SetGl(&gl);
    Guarded([this] {
      if (Paint) Paint(pixel_w(), pixel_h());
    });
    platform::SetGl(nullptr);
    // A model's faults are shown after the frame, never from inside the draw.
    if (platform::HasReports()) Fl::add_timeout(0, ShowPostedReports);
  }
  // Refusing FL_FOCUS keeps keyboard focus in the editor when the picture is clicked.
  int handle(int event) override { return event == FL_FOCUS ? 0 : Fl_Gl_Window::handle(event); }

 private:
  static void ShowPostedReports(void*) {
    // Each posted report gets its own box; errors get the error icon, and all other kinds get the
    // information icon.
    for (const platform::TReport& r : platform::TakeReports())
      platform::MessageBox(r.Text, r.Caption, platform::TBoxButtons::Ok,
                           r.Kind == platform::TReportKind::Error ? platform::TBoxIcon::Error
                                                                  : platform::TBoxIcon::Information);
  }
};

// Registered as the "VitralGL" class; the style argument is ignored.
Fl_Widget* MakeGlView(int x, int y, int w, int h, uint32_t) { return new TGlView(x, y, w, h); }

void SetTitle(THandle window, const std::string& text1251) { SetWindowTextStr(window, text1251); }

// Returns nullptr when the handle is not one of the OpenGL views.
TGlView* GlViewOf(const WindowRecord& r) { return dynamic_cast<TGlView*>(WidgetOf(r.Handle)); }

// ---------------------------------------------------------------- controls

template <class T>
T* As(const WindowRecord& r) {
  return dynamic_cast<T*>(WidgetOf(r.Handle));
}

bool Checked(const WindowRecord& r) {
  auto* b = As<Fl_Button>(r);
  // A missing or non-button control reads as unchecked.
  return b && b->value() != 0;
}

int SliderPosition(const WindowRecord& r) {
  auto* v = As<Fl_Valuator>(r);
  // Returns 100 when the control is not a valuator, which matches the controls' defaults of closed
  // doors and full day.
  return v ? platform::RoundToInt(v->value()) : 100;
}

// Moves a control inside its window's client area.
void Place(const WindowRecord& r, int x, int y, int width, int height) {
  Fl_Widget* w = WidgetOf(r.Handle);
  if (!w) return;
  Fl_Widget* client = w->parent();
  // FLTK places widgets in their window's coordinates, so a child of a non-window group is shifted
  // by that group's position.
  const int ox = client && !client->as_window() ? client->x() : 0;
  const int oy = client && !client->as_window() ? client->y() : 0;
  // Negative sizes, which a very small window produces, are clamped to 0.
  w->resize(ox + x, oy + y, std::max(0, width), std::max(0, height));
  w->redraw();
}

// x = W i div n, width = W j div n - W i div n.
void PlaceInRow(const WindowRecord& r, int clientWidth, int n, int i, int j, int y, int height) {
  // Each slot ends where the next one begins, so rounding leaves no gaps; for example, a width of
  // 805 split into 10 gives slot 3 the range 241..322, a width of 81.
  const int x = clientWidth * i / n;
  Place(r, x, y, clientWidth * j / n - x, height);
}

TColorEdit* Editor() { return ColorEditOf(W.Editor.Handle); }

void FocusEditor() {
  if (TColorEdit* e = Editor()) e->take_focus();
}

// The control behind the commands' text.
class TColorEditText : public TEditorText {
 public:
  std::string Text() override { return Editor() ? Editor()->GetText() : std::string(); }
  void SetText(const std::string& text) override {
    if (Editor()) Editor()->SetText(text);
  }
  // Without an editor the selection is empty at 0.
  void GetSelection(int32_t& start, int32_t& end) override {
    start = end = 0;
    TColorEdit* e = Editor();
    if (!e) return;
    const std::string text = e->GetText();
    const TextPos a = e->Info().Anchor, b = e->Info().ActiveEnd;
    // The control keeps line and column for the anchor and the active end, so both are turned into
    // byte offsets of its text.
    start = OffsetOfPlace(text, {a.Line, a.Column});
    end = OffsetOfPlace(text, {b.Line, b.Column});
    // A selection made backwards has its active end before its anchor; the swap always returns
    // start <= end.
    if (end < start) std::swap(start, end);
  }
  void Select(int32_t start, int32_t end) override {
    if (TColorEdit* e = Editor()) {
      e->SetSel(start, end);
      e->ScrollCaret();
    }
  }
  void ReplaceSelection(const std::string& text) override {
    if (Editor()) Editor()->ReplaceSel(text);
  }
  void Focus() override { FocusEditor(); }
};
// The text the file and check commands work on; CreateVitral points EditorText at it.
TColorEditText ControlText;

// WM_SIZING uses the last client height to work out how much room the frame and the menu bar take.
int ClientWidth = 800, ClientHeight = 400;  // of the main window, as the last WM_SIZE gave it

// ---------------------------------------------------------------- preview and projections

TPreviewControls ReadPreviewControls() {
  // The widgets are read fresh on every paint, so any change shows at the next redraw.
  TPreviewControls c;
  c.Head = Checked(W.Head);
  c.Tail = Checked(W.Tail);
  c.Reverse = Checked(W.Reverse);
  c.TwoSided = Checked(W.TwoSided);
  c.Route = GetWindowTextStr(W.Route.Handle);
  c.DoorPosition = SliderPosition(W.Doors);
  c.LightPosition = SliderPosition(W.Light);
  return c;
}

void PaintPreviewView(int width, int height) { PaintPreview(0, 0, width, height, ReadPreviewControls()); }

void PaintProjectionsView(int width, int height) {
  // The model is drawn in only one view at a time; while the preview holds it, this window is just
  // cleared to grey.
  if (GlOwner == TGlOwner::Projections && PreviewTram && CheckedModel) {
    PaintProjections(width, height);
  } else {
    platform::Gl().Viewport(0, 0, width, height);
    platform::Gl().ClearColor(0.75f, 0.75f, 0.75f, 1);
    platform::Gl().Clear(platform::glColorBufferBit | platform::glDepthBufferBit);
  }
}

void CmdTurnLeftButton() {
  CmdTurnLeft();
  RepaintPreview();
  // Focus goes back to the editor after each button, so typing continues in the text.
  FocusEditor();
}
void CmdTurnRightButton() {
  CmdTurnRight();
  RepaintPreview();
  FocusEditor();
}
void CmdZoomOutButton() {
  CmdZoomOut();
  RepaintPreview();
  FocusEditor();
}
void CmdZoomInButton() {
  CmdZoomIn();
  RepaintPreview();
  FocusEditor();
}

// ---------------------------------------------------------------- layouts

void LayoutMainWindow(int w, int h) {
  ClientWidth = w;
  ClientHeight = h;
  // The editor takes the left half, down to the single bottom row.
  Place(W.Editor, 0, 0, w / 2, h - 20);
  const WindowRecord* bottom[10] = {&W.Head,     &W.Tail,       &W.NumberLabel, &W.Route,      &W.Reverse,
                                    &W.TwoSided, &W.DoorsLabel, &W.Doors,       &W.LightLabel, &W.Light};
  // The bottom row splits the full width into ten equal slots at y = h - 20.
  for (int i = 0; i < 10; ++i) PlaceInRow(*bottom[i], w, 10, i, i + 1, h - 20, 20);
  const WindowRecord* buttons[4] = {&W.TurnLeft, &W.TurnRight, &W.ZoomOut, &W.ZoomIn};
  // The four buttons take eighths 4..7 of the width, the right half, one row above the bottom; for
  // example, at 800 by 400 each is 100 wide at y 360.
  for (int i = 0; i < 4; ++i) PlaceInRow(*buttons[i], w, 8, 4 + i, 5 + i, h - 40, 20);
  int x, y, pw, ph;
  PreviewViewport(w, h, x, y, pw, ph);
  // The toolkit counts y from the top, so the picture starts at 0 here even though PreviewViewport
  // gives OpenGL's y of 40.
  Place(W.Preview, x, 0, pw, ph);
  RepaintPreview();
}

void LayoutErrorsWindow(int w, int h) {
  Place(W.ErrorsText, 0, 0, w, h - 20);
  Place(W.ErrorsOk, 0, h - 20, w, 20);
}

void LayoutCodeWindow(int w, int h) {
  Place(W.CodeSections, 0, 0, w, 20);
  // The section choice sits on top, the OK button at the bottom, and the text fills the 40 pixels
  // less between them.
  Place(W.CodeText, 0, 20, w, h - 40);
  Place(W.CodeOk, 0, h - 20, w, 20);
}

void LayoutFindWindow(int w, int h) {
  Place(W.FindList, 0, 0, w, h - 20);
  Place(W.FindSelect, 0, h - 20, w / 2, 20);
  Place(W.FindCancel, w / 2, h - 20, w - w / 2, 20);
}

// ---------------------------------------------------------------- secondary windows

void ShowErrors(const std::string& text, const std::string& caption) {
  SetWindowTextStr(W.ErrorsText.Handle, text);
  SetTitle(W.ErrorsWindow.Handle, caption);
  ShowWindowModal(W.ErrorsWindow, false);
}

// The WM_CLOSE goes through the window procedure, so closing the projections or errors window
// repaints the preview there.
void CloseTop() { SendToWindow(TopWindow(), WM_CLOSE, 0, 0); }

void ShowFindList(const std::vector<std::string>& lines) {
  if (auto* list = As<Fl_Hold_Browser>(W.FindList)) {
    list->clear();
    // With no format character, the browser shows lines that begin with '@' as they stand.
    list->format_char(0);  // a comment may begin with '@'
    // FLTK shows UTF-8, so each cp1251 line is converted.
    for (const std::string& line : lines) list->add(platform::ToUtf8(line).c_str());
    // The first line is selected, so Select works without a click.
    if (!lines.empty()) list->value(1);
  }
  ShowWindowModal(W.Find, false);
}

int FindListSelection() {
  auto* list = As<Fl_Hold_Browser>(W.FindList);
  // The browser counts from 1, with 0 for no selection, so the result is 0-based and -1 when
  // nothing is chosen.
  return list ? list->value() - 1 : -1;
}

void ShowCodeSection() {
  auto* choice = As<Fl_Choice>(W.CodeSections);
  // -1 when there is no choice or nothing is chosen; the bounds check also covers an index beyond
  // the current sections.
  const int index = choice ? choice->value() : -1;
  if (index >= 0 && static_cast<size_t>(index) < CodeSections.size())
    SetWindowTextStr(W.CodeText.Handle, CodeSections[static_cast<size_t>(index)].Text);
}

void ShowCode(const TByteCodes& sections, const std::string& caption) {
  if (auto* choice = As<Fl_Choice>(W.CodeSections)) {
    choice->clear();
    for (const TByteCodeItem& s : sections) {
      // replace() takes the label as it stands: no '/', '&' or '_' is read as menu syntax.
      const int i = choice->add("x");
      choice->replace(i, platform::ToUtf8(s.Label).c_str());
    }
    // The first section is shown when the window opens.
    choice->value(0);
  }
  ShowCodeSection();
  SetTitle(W.CodeWindow.Handle, caption);
  ShowWindowModal(W.CodeWindow, false);
}

void CmdCodeOk() {
  CloseTop();
  FocusEditor();
}

// ---------------------------------------------------------------- file dialog

// The chooser speaks the editor's language: its labels are the toolkit's statics, read when a
// chooser is made (its cancel button takes the toolkit's common "Cancel", so that is set only while
// the chooser is made: the editor's own boxes name their buttons themselves).
void LabelFileChoosers() {
  Fl_File_Chooser::show_label = "Тип:";  // no longer than the toolkit's "Show:", whose room it has
  Fl_File_Chooser::all_files_label = "Все файлы (*)";
  Fl_File_Chooser::custom_filter_label = "Свой фильтр";
  Fl_File_Chooser::favorites_label = "Избранное";
  Fl_File_Chooser::add_favorites_label = "Добавить в избранное";
  Fl_File_Chooser::manage_favorites_label = "Изменить избранное";
  Fl_File_Chooser::filesystems_label = "Файловые системы";
  Fl_File_Chooser::new_directory_label = "Новая папка?";
  Fl_File_Chooser::new_directory_tooltip = "Создать новую папку.";
  Fl_File_Chooser::preview_label = "Просмотр";
  Fl_File_Chooser::hidden_label = "Скрытые файлы";
  Fl_File_Chooser::filename_label = "Имя файла:";
  Fl_File_Chooser::existing_file_label = "Выберите существующий файл!";
  Fl_File_Chooser::save_label = "Сохранить";
}

// The toolkit's chooser takes a name typed without a folder against the working folder instead of
// the folder it shows, and after making it whole puts the caret at the start of the field, so that
// "new.md" typed into a folder with no file starting so came out as "/folder/d/folder/m/...". Its
// name field's callback is wrapped: a name without a folder is made whole in the folder on view
// first, with the caret kept where the typing goes on; the toolkit's callback then finds a whole
// name and does the rest as usual ('~' and '$' names it expands itself).
struct TNameField {
  Fl_File_Chooser* Chooser = nullptr;
  // The toolkit's own callback and its data, which NameFieldChanged calls after adjusting the
  // name.
  Fl_Callback* Callback = nullptr;
  void* Data = nullptr;
};

bool IsFolder(const std::string& path) {
  struct stat about {};
  return stat(path.c_str(), &about) == 0 && S_ISDIR(about.st_mode);
}

void NameFieldChanged(Fl_Widget* widget, void* data) {
  auto* input = static_cast<Fl_Input*>(widget);
  const auto* field = static_cast<const TNameField*>(data);
  const std::string typed = input->value() ? input->value() : "";
  const char* folder = field->Chooser->directory();
  if (!typed.empty() && typed[0] == '/') {
    // A whole name: the toolkit keeps it only while its folder is the one on view. Going to another
    // folder itself it loses what was typed: a '/' typed into the empty field took it to its list of
    // file systems with the field emptied, and the rest was then read against the working folder and
    // came out garbled. So the chooser goes to the typed folder first, the field and caret kept.
    const size_t slash = typed.rfind('/');
    // For "/home/a/new.md" the folder is "/home/a"; for "/x" it is "/".
    const std::string typedFolder = slash == 0 ? "/" : typed.substr(0, slash);
    std::string shown = folder ? folder : "";
    while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
    // The chooser moves only to a folder that exists.
    if (typedFolder != shown && IsFolder(typedFolder)) {
      // directory() resets the field, so the typed text, the caret and the mark are saved first
      // and put back afterwards.
      const int caret = input->position(), mark = input->mark();
      field->Chooser->directory(typedFolder.c_str());
      input->value(typed.c_str());
      input->position(caret, mark);
    }
  } else if (!typed.empty() && typed[0] != '~' && typed.find('$') == std::string::npos && folder && *folder) {
    std::string whole = folder;
    if (whole.back() != '/') whole += '/';
    // The caret moves by the prefix's length: with folder "/home/a" and "n" typed at caret 1, the
    // field becomes "/home/a/n" with the caret at 9, after the n.
    const int caret = input->position() + static_cast<int>(whole.size());
    whole += typed;
    input->value(whole.c_str());
    input->position(caret);
  }
  // The toolkit's callback always runs last, on the adjusted name.
  if (field->Callback) field->Callback(widget, field->Data);
}

void FindFileInputs(Fl_Widget& widget, std::vector<Fl_Input*>& found) {
  // The search goes down through every group, since the name field sits inside nested groups of
  // the chooser's window.
  if (auto* input = dynamic_cast<Fl_File_Input*>(&widget)) found.push_back(input);
  if (Fl_Group* group = widget.as_group())
    for (int i = 0; i < group->children(); ++i) FindFileInputs(*group->child(i), found);
}

// `field` is the wrapper's record: it must live as long as the chooser.
void KeepTypedNamesInTheFolder(Fl_File_Chooser& chooser, TNameField& field) {
  // The chooser exposes its window only through its widgets, so it is reached through the preview
  // button.
  Fl_Window* window = chooser.previewButton ? chooser.previewButton->window() : nullptr;
  if (!window) return;
  std::vector<Fl_Input*> inputs;
  FindFileInputs(*window, inputs);
  // Unless exactly one name field is found, the chooser is left unchanged.
  if (inputs.size() != 1) return;
  // The toolkit's callback and data are saved before being replaced, so NameFieldChanged can pass
  // the event on.
  field = {&chooser, inputs[0]->callback(), inputs[0]->user_data()};
  inputs[0]->callback(NameFieldChanged, &field);
}

// The toolkit's own order compares bytes as signed characters, so Cyrillic names came before "../"
// and before every Latin name.
int ListedOrder(struct dirent** a, struct dirent** b) {
  const std::string_view x = (*a)->d_name, y = (*b)->d_name;
  // Returns -1, 1, or 0 when neither name comes before the other.
  return editor::FileListedBefore(x, y) ? -1 : editor::FileListedBefore(y, x) ? 1 : 0;
}

bool ChooseFile(std::string& name, int mode, const std::string& folder, const std::string& title) {
  LabelFileChoosers();
  // The sort is a static of the toolkit, so it is set before every chooser is made.
  Fl_File_Chooser::sort = ListedOrder;
  // The chooser keeps the pointers it is given: the texts live as long as it does.
  const std::string filter = platform::ToUtf8(U("Файлы *.") + FileExtension + " (*." + FileExtension + ")");
  const std::string caption = platform::ToUtf8(title);
  TNameField field;  // outlives the chooser, whose name field calls through it
  // The toolkit's cancel text is swapped in only around the constructor and restored at once.
  const char* cancel = fl_cancel;
  fl_cancel = "Отмена";
  Fl_File_Chooser chooser(folder.c_str(), filter.c_str(),
                          Fl_File_Chooser::CREATE,  // neither dialog requires the file to exist
                          caption.c_str());
  fl_cancel = cancel;
  // Mode 0 is the open dialog; any other value labels the button for saving.
  chooser.ok_label(mode == 0 ? "Открыть" : "Сохранить");
  KeepTypedNamesInTheFolder(chooser, field);
  chooser.show();
  while (chooser.shown()) Fl::wait();
  // Cancelling leaves the value null or empty; name is then left untouched and the result is
  // false.
  if (!chooser.value() || !*chooser.value()) return false;
  name = chooser.value();
  return true;
}

// ---------------------------------------------------------------- help window

struct THelpWindow {
  std::unique_ptr<THelpTopic> Root;
  WindowRecord Window, MenuBar, Text;
  // A deque never moves earlier records when more are appended, so references to them stay valid
  // while the menu is built.
  std::deque<WindowRecord> Items;
  std::unordered_map<int, const THelpTopic*> Topics;  // by menu command id
};
std::unique_ptr<THelpWindow> Help;

intptr_t HelpWndProc(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (!Help) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      // In WM_SIZE, the low and high words of lParam carry the client width and height; the text
      // fills the whole window.
      Place(Help->Text, 0, 0, static_cast<int>(LowWord(static_cast<uintptr_t>(lParam))),
            static_cast<int>(HighWord(static_cast<uintptr_t>(lParam))));
      break;
    case WM_COMMAND: {
      auto it = Help->Topics.find(static_cast<int>(LowWord(wParam)));
      if (it != Help->Topics.end()) {
        // Picking a topic shows its body and sets its full title as the window caption.
        SetWindowTextStr(Help->Text.Handle, it->second->Body);
        SetTitle(Help->Window.Handle, it->second->FullTitle);
      }
      break;
    }
    case WM_CLOSE:
      CloseTopWindow();
      // Returning 0 here keeps the default procedure from acting on the close.
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

void AddHelpMenu(const THelpTopic& parent, THandle menu) {
  for (const auto& topic : parent.Children) {
    WindowRecord& r = Help->Items.emplace_back();
    // Command topics become menu items mapped by id to the topic; every other topic becomes a
    // submenu filled by recursion.
    if (topic->IsCommand) {
      AppendCommand(r, topic->Caption, menu, nullptr);
      Help->Topics[r.Id] = topic.get();
    } else {
      AppendSubmenu(r, topic->Caption, menu);
      AddHelpMenu(*topic, r.Handle);
    }
  }
}

// ---------------------------------------------------------------- the main window's procedure

void CmdPreviewHandler() { RepaintPreview(); }

}  // namespace

void RepaintPreview() {
  // While the projections window holds the model, the preview is not redrawn.
  if (GlOwner != TGlOwner::Preview) return;
  if (TGlView* v = GlViewOf(W.Preview)) v->redraw();
}

void RepaintProjections() {
  if (TGlView* v = GlViewOf(W.ProjectionsView)) v->redraw();
}

void CmdNew() {
  FileNew();
  FocusEditor();
}
void CmdOpen() {
  FileOpen();
  FocusEditor();
}
void CmdSave() {
  FileSave();
  FocusEditor();
}
void CmdSaveAs() {
  FileSaveAs();
  FocusEditor();
}
void CmdExit() { SendToWindow(W.Main.Handle, WM_CLOSE, 0, 0); }

void CmdShow() {
  // The preview is redrawn only when the check succeeds, so a failed check leaves the last
  // picture.
  if (CheckModel(false)) RepaintPreview();
}

void CmdProjections() {
  // The projections window opens even when the check fails, showing whatever model CheckedModel
  // still holds.
  CheckModel(false);
  GlOwner = TGlOwner::Projections;
  ShowWindowModal(W.ProjectionsWindow, false);
  RepaintProjections();
}

void CmdHelp() {
  if (Help) {
    ShowWindowModal(Help->Window, false);
    return;
  }
  // Without a loaded help file, F1 only reports that the file is missing.
  platform::MessageBox(U("Файл помощи Help\\HelpVitral.txt не найден."), AppTitle, platform::TBoxButtons::Ok,
                       platform::TBoxIcon::Information);
  FocusEditor();
}

bool HelpLoaded() { return Help != nullptr; }
THandle HelpWindowHandle() { return Help ? Help->Window.Handle : nullptr; }

bool LoadHelp(const std::string& text) {
  Help = std::make_unique<THelpWindow>();
  Help->Root = ParseHelpText(text);
  // Windows take the class procedure at creation, so it is swapped to HelpWndProc just for the
  // help window and restored for those made later.
  const TWindowProc saved = ClassWindowProc;
  ClassWindowProc = HelpWndProc;
  CreateMainWindow(Help->Window, HelpRootTitle(), W.Main.Handle, SecondaryStyle);
  ClassWindowProc = saved;
  CreateMenuBar(Help->MenuBar, Help->Window.Handle);
  AddHelpMenu(*Help->Root, Help->MenuBar.Handle);
  CreateControl(Help->Text, "Edit", "", 0, 0, 600, 375, Help->Window.Handle,
                WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, false, nullptr);
  // Help text wraps at the window's edge, since the text box has no horizontal scroll bar.
  if (auto* d = As<Fl_Text_Display>(Help->Text)) d->wrap_mode(Fl_Text_Display::WRAP_AT_BOUNDS, 0);
  return true;
}

intptr_t EditorWndProc(THandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  const bool isMain = window == W.Main.Handle;
  switch (message) {
    case WM_SIZE: {
      const int w = static_cast<int>(LowWord(static_cast<uintptr_t>(lParam)));
      const int h = static_cast<int>(HighWord(static_cast<uintptr_t>(lParam)));
      if (isMain) LayoutMainWindow(w, h);
      else if (window == W.ErrorsWindow.Handle) LayoutErrorsWindow(w, h);
      else if (window == W.CodeWindow.Handle) LayoutCodeWindow(w, h);
      else if (window == W.Find.Handle) LayoutFindWindow(w, h);
      else if (window == W.ProjectionsWindow.Handle) {
        Place(W.ProjectionsView, 0, 0, w, h);
        RepaintProjections();
      }
      break;
    }
    case WM_CLOSE:
      if (isMain) {
        // QueryClose can refuse; returning 0 then keeps the program running.
        if (!QueryClose()) return 0;
        break;  // the default procedure ends the program
      }
      CloseTopWindow();
      // Closing the errors window repaints the preview so the picture is shown again.
      if (window == W.ErrorsWindow.Handle) RepaintPreview();
      if (window == W.ProjectionsWindow.Handle) {
        // The model returns to the preview when the projections window closes.
        GlOwner = TGlOwner::Preview;
        RepaintPreview();
      }
      return 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const int code = static_cast<int>(HighWord(wParam));
      // A high word of 1 with no control handle is an accelerator; anything else is a notification
      // from a control.
      if (code == 1 && lParam == 0) ActivateControlByAccel(window, id, code);
      else DispatchControlCommand(window, id, code);
      // A double-click in the find list acts like the Select button.
      if (id == W.FindList.Id && code == LBN_DBLCLK) CmdFindSelect();
      // Any notification from the editor control marks the text as changed.
      if (id == W.Editor.Id && lParam != 0) TextModified = true;
      return 0;
    }
    case WM_HSCROLL:
      // Any move of the door or the light slider.
      RepaintPreview();
      return 0;
    case WM_SIZING:
      if (isMain && lParam) {
        auto* win = static_cast<Fl_Window*>(static_cast<Fl_Widget*>(window));
        // The main window is kept at a client area of at least 800 by 400; the difference between
        // the window's height and the last client height is the room the window takes beyond its
        // client area.
        ClampSizing(static_cast<int>(wParam), 800, 400, 0, 0, 0, win->h() - ClientHeight,
                    *reinterpret_cast<TRect*>(lParam));
      }
      return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

bool CreateVitral(const std::vector<std::string>& args) {
  WinApiInitialize();
  RegisterControlClass("VitralGL", MakeGlView);
  ResetFileCommands();
  CommandLineArgs = args;
  const std::string program = platform::ProgramFilePath();
  // The program's folder is everything before the last backslash, or empty when there is none.
  ProgramFolder = program.substr(0, program.rfind('\\') == std::string::npos ? 0 : program.rfind('\\'));

  // The font is set before each group of controls: Courier New for the editor, Tahoma for the
  // controls row, then Courier New again for the errors and code texts.
  SetControlFont("Courier New", 13);
  ClassWindowProc = EditorWndProc;
  CreateMainWindow(W.Main, "Vitral", nullptr, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
  if (!W.Main.Handle) return false;
  SetClientSize(W.Main.Handle, 800, 400);
  CreateControl(W.Editor, "ColorEdit", "", 0, 0, 200, 200, W.Main.Handle,
                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, true, nullptr);

  SetControlFont("Tahoma", 11);
  const THandle m = W.Main.Handle;
  auto checkBox = [m](WindowRecord& r, const char* caption, bool checked) {
    // Each check box repaints the preview when it is toggled.
    CreateControl(r, "Button", U(caption), 0, 0, 0, 0, m, BS_AUTOCHECKBOX, false, CmdPreviewHandler);
    if (auto* b = As<Fl_Button>(r)) b->value(checked);
  };
  auto slider = [m](WindowRecord& r) {
    CreateControl(r, "msctls_trackbar32", "", 0, 0, 0, 0, m, TBS_AUTOTICKS, false, nullptr);
    if (auto* v = As<Fl_Valuator>(r)) {
      // Sliders run over 0..100 in whole steps and start at 100, matching TPreviewControls'
      // defaults; they have no handler, and their moves arrive as WM_HSCROLL.
      v->bounds(0, 100);
      v->step(1);
      v->value(100);
    }
  };
  checkBox(W.Head, "Голова (&T)", true);
  checkBox(W.Tail, "Хвост (&Y)", true);
  CreateControl(W.NumberLabel, "Edit", U("Номер (N)"), 0, 0, 0, 0, m, ES_READONLY | ES_AUTOHSCROLL, false, nullptr);
  // Editing the route repaints the preview, which reads the field again.
  CreateControl(W.Route, "Edit", "44", 0, 0, 0, 0, m, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, false,
                CmdPreviewHandler);
  checkBox(W.Reverse, "Обратно (&R)", false);
  checkBox(W.TwoSided, "2ст.вид. (&Q)", false);
  CreateControl(W.DoorsLabel, "Edit", U("Двери: (O)"), 0, 0, 0, 0, m, ES_READONLY | ES_AUTOHSCROLL, false, nullptr);
  slider(W.Doors);
  CreateControl(W.LightLabel, "Edit", U("Свет: (L)"), 0, 0, 0, 0, m, ES_READONLY | ES_AUTOHSCROLL, false, nullptr);
  slider(W.Light);
  CreateControl(W.TurnLeft, "Button", U("Вр влево (&A)"), 0, 0, 0, 0, m, BS_PUSHBUTTON, false, CmdTurnLeftButton);
  CreateControl(W.TurnRight, "Button", U("Вр вправо (&D)"), 0, 0, 0, 0, m, BS_PUSHBUTTON, false, CmdTurnRightButton);
  CreateControl(W.ZoomOut, "Button", U("Отдалить (&W)"), 0, 0, 0, 0, m, BS_PUSHBUTTON, false, CmdZoomOutButton);
  CreateControl(W.ZoomIn, "Button", U("Приблизить (&S)"), 0, 0, 0, 0, m, BS_PUSHBUTTON, false, CmdZoomInButton);
  CreateControl(W.Preview, "VitralGL", "", 0, 0, 0, 0, m, 0, false, nullptr);
  if (TGlView* v = GlViewOf(W.Preview)) v->Paint = PaintPreviewView;

  FileExtension = "md";
  AppTitle = U("Редактор моделей");
  // The file commands call these hooks and reach the text through EditorText, so both must be set
  // before the first FileNew.
  NewFileHook = HookNewText;
  OpenFileHook = HookOpenText;
  SaveFileHook = HookSaveText;
  EditorText = &ControlText;
  SetCaptionProc([](const std::string& caption) { SetTitle(W.Main.Handle, caption); });
  SetFileDialogProc(ChooseFile);

  CreateMenuBar(W.MenuBar, m);
  AppendSubmenu(W.FileMenu, U("Файл (&F)"), W.MenuBar.Handle);
  AppendCommand(W.New, U("Новый\tCtrl+N"), W.FileMenu.Handle, CmdNew);
  AppendCommand(W.Open, U("Открыть\tF3"), W.FileMenu.Handle, CmdOpen);
  AppendCommand(W.Save, U("Сохранить\tF2"), W.FileMenu.Handle, CmdSave);
  AppendCommand(W.SaveAs, U("Сохранить как...\tCTRL+E"), W.FileMenu.Handle, CmdSaveAs);
  AppendCommand(W.Exit, U("Выйти"), W.FileMenu.Handle, CmdExit);
  AppendSubmenu(W.EditMenu, U("Правка (&E)"), W.MenuBar.Handle);
  AppendCommand(W.FindComment, U("Найти комментарий\t&F"), W.EditMenu.Handle, CmdFindComment);
  AppendCommand(W.Reverser, U("Развернуть\t&E"), W.EditMenu.Handle, CmdReverse);
  AppendSubmenu(W.ModelMenu, U("Модель (&M)"), W.MenuBar.Handle);
  AppendCommand(W.Show, U("Показать\tF9"), W.ModelMenu.Handle, CmdShow);
  AppendCommand(W.Projections, U("Проекции\t&P"), W.ModelMenu.Handle, CmdProjections);
  AppendCommand(W.Errors, U("Ошибки\tAlt+F9"), W.ModelMenu.Handle, CmdErrors);
  AppendCommand(W.Code, U("Внутренний код\tALT+B"), W.ModelMenu.Handle, CmdInternalCode);
  AppendCommand(W.CodeBv, U("Внутренний код б/в\tCTRL+B"), W.ModelMenu.Handle, CmdInternalCodeBv);
  AppendCommand(W.Values, U("Значения\t&U"), W.ModelMenu.Handle, CmdValues);
  AppendCommand(W.Help, U("Помощь (F1)"), W.MenuBar.Handle, CmdHelp);

  SetEditColorizer(W.Editor.Handle, ColorizeModelLine);
  SetClientSize(W.Main.Handle, 800, 400);  // the menu bar took its room: lay the controls out again

  const uint16_t alt = FVIRTKEY | FALT, ctrl = FVIRTKEY | FCONTROL, plain = FVIRTKEY;
  // Each entry is a triple of flags, key and command id. The Alt letters match the '&' letters in
  // the captions and activate those controls through ActivateControlByAccel.
  W.Main.Data1 = MakeAccelTable({
      alt, 'A', W.TurnLeft.Id,  alt, 'D', W.TurnRight.Id, alt, 'W', W.ZoomOut.Id,   alt, 'S', W.ZoomIn.Id,
      alt, 'T', W.Head.Id,      alt, 'Y', W.Tail.Id,      alt, 'N', W.Route.Id,     alt, 'R', W.Reverse.Id,
      alt, 'Q', W.TwoSided.Id,  alt, 'O', W.Doors.Id,     alt, 'L', W.Light.Id,     ctrl, 'N', W.New.Id,
      plain, VK_F3, W.Open.Id,  plain, VK_F2, W.Save.Id,  ctrl, 'E', W.SaveAs.Id,   alt, 'F', W.FindComment.Id,
      alt, 'E', W.Reverser.Id,  plain, VK_F9, W.Show.Id,  alt, VK_F9, W.Errors.Id,  alt, 'B', W.Code.Id,
      ctrl, 'B', W.CodeBv.Id,   alt, 'P', W.Projections.Id, alt, 'U', W.Values.Id, plain, VK_F1, W.Help.Id,
  });

  CreateMainWindow(W.Find, U("Найти комментарий"), m, SecondaryStyle);
  CreateControl(W.FindList, "ListBox", "", 0, 0, 0, 0, W.Find.Handle,
                WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, false, nullptr);
  CreateControl(W.FindSelect, "Button", U("Выбрать"), 0, 0, 0, 0, W.Find.Handle, BS_PUSHBUTTON, false, CmdFindSelect);
  CreateControl(W.FindCancel, "Button", U("Отмена"), 0, 0, 0, 0, W.Find.Handle, BS_PUSHBUTTON, false, CmdFindCancel);

  CreateMainWindow(W.ProjectionsWindow, U("Проекции, 40 пикселей = 1 метр"), m, SecondaryStyle);
  CreateControl(W.ProjectionsView, "VitralGL", "", 0, 0, 0, 0, W.ProjectionsWindow.Handle, 0, false, nullptr);
  if (TGlView* v = GlViewOf(W.ProjectionsView)) v->Paint = PaintProjectionsView;
  {
    // Room for all six views at 40 pixels a metre, as far as the screen allows.
    int sx, sy, sw, sh, pw, ph;
    Fl::screen_work_area(sx, sy, sw, sh);
    ProjectionsWindowSize(sw, sh, pw, ph);
    SetClientSize(W.ProjectionsWindow.Handle, pw, ph);
  }

  SetControlFont("Courier New", 13);
  CreateMainWindow(W.ErrorsWindow, U("Ошибки модели"), m, SecondaryStyle);
  CreateControl(W.ErrorsText, "Edit", "", 0, 0, 0, 0, W.ErrorsWindow.Handle, TextBoxStyle, false, nullptr);
  CreateControl(W.ErrorsOk, "Button", U("Понял"), 0, 0, 0, 0, W.ErrorsWindow.Handle, BS_PUSHBUTTON, false, CmdErrorsOk);
  // Escape in the errors window acts like its OK button, and the code window below works the same
  // way.
  W.ErrorsWindow.Data1 = MakeAccelTable({FVIRTKEY, VK_ESCAPE, W.ErrorsOk.Id});
  CreateMainWindow(W.CodeWindow, U("Код модели"), m, SecondaryStyle);
  CreateControl(W.CodeSections, "ComboBox", "", 0, 0, 0, 0, W.CodeWindow.Handle,
                CBS_DROPDOWNLIST | CBS_DISABLENOSCROLL | WS_VSCROLL, true, ShowCodeSection);
  CreateControl(W.CodeText, "Edit", "", 0, 0, 0, 0, W.CodeWindow.Handle, TextBoxStyle, false, nullptr);
  CreateControl(W.CodeOk, "Button", U("Понял"), 0, 0, 0, 0, W.CodeWindow.Handle, BS_PUSHBUTTON, false, CmdCodeOk);
  W.CodeWindow.Data1 = MakeAccelTable({FVIRTKEY, VK_ESCAPE, W.CodeOk.Id});
  // Secondary windows laid out once at their start size.
  for (WindowRecord* r : {&W.Find, &W.ErrorsWindow, &W.CodeWindow, &W.ProjectionsWindow})
    if (auto* win = static_cast<Fl_Window*>(static_cast<Fl_Widget*>(r->Handle)))
      SetClientSize(r->Handle, win->w(), -1);

  // The check code opens and reads these windows only through these pointers.
  CheckWindows.ShowErrors = ShowErrors;
  CheckWindows.CloseTop = CloseTop;
  CheckWindows.ShowFindList = ShowFindList;
  CheckWindows.FindListSelection = FindListSelection;
  ShowCodeWindowProc = ShowCode;

  GlOwner = TGlOwner::Preview;
  std::string help;
  const std::string folder = platform::ToUtf8(ProgramFolder);
  std::string folderUtf8 = folder;
  // ReadHelpFile takes the folder in UTF-8 with slashes.
  for (char& c : folderUtf8)
    if (c == '\\') c = '/';
  // When the help cannot be read, Help stays empty and CmdHelp shows the missing-file message.
  if (ReadHelpFile(folderUtf8, help)) LoadHelp(help);

  CameraAngle = 0;
  CameraDistance = -10;
  // The tram is made here, so the first preview paint already has its state.
  CreatePreviewTram();
  LightLevel = 1.0;
  DefaultLineWidth = 1.0;
  CullFaces = true;

  // The program starts with a new, empty text.
  FileNew();
  return true;
}

void DestroyVitral() {
  // The windows go with their controls; the layer forgets them when it is initialised again.
  std::vector<THandle> windows = {W.Main.Handle, W.Find.Handle, W.ProjectionsWindow.Handle, W.ErrorsWindow.Handle,
                                  W.CodeWindow.Handle};
  // The help window exists only when the help was loaded.
  if (Help) windows.push_back(Help->Window.Handle);
  for (THandle h : windows) {
    if (auto* w = static_cast<Fl_Window*>(static_cast<Fl_Widget*>(h))) {
      // Each window is hidden before it is deleted, and its controls are deleted with it.
      w->hide();
      delete w;
    }
  }
  Help.reset();
  // The records are reset, so stale handles are not used if CreateVitral runs again.
  W = TWindows();
  CheckWindows = {};
  ShowCodeWindowProc = nullptr;
  SetCaptionProc(nullptr);
  SetFileDialogProc(nullptr);
  EditorText = nullptr;
  // The tram is freed before the models, and CheckedModel is cleared along with them.
  FreePreviewTram();
  FreeAllModels();
  CheckedModel = nullptr;
}

int ProgramMain(const std::vector<std::string>& args) {
  // Returns 1 when the main window cannot be created.
  if (!CreateVitral(args)) return 1;
  ShowWindowModal(W.Main, false);
  FocusEditor();
  RunMessageLoop();
  DestroyVitral();
  return 0;
}

}  // namespace vitral
