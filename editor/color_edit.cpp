/*
 * Implements the self-drawn editor widget on FLTK. Events and message-style calls are turned into
 * calls on the editing state in info_, and each call that can move text, selection or scroll ends
 * with Changed, which copies the state's scroll ranges into the two bars and schedules a repaint.
 * Painting goes through a canvas adapter into an off-screen buffer the size of the client area,
 * which draw copies to the window. The blinking caret is drawn on top and erased from that buffer.
 * Clipboard access goes to a replaceable object, by default the X clipboard, which remembers its
 * own last copy.
 */
#include "editor/color_edit.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cmath>
#include <cstdlib>

#include "platform/gui/x_clipboard.h"
#include "platform/text1251.h"

namespace editor {

namespace {

// Three free font slots, filled once by RegisterFonts; TFltkCanvas picks among them by style.
constexpr Fl_Font kFontRegular = FL_FREE_FONT;
constexpr Fl_Font kFontBold = static_cast<Fl_Font>(FL_FREE_FONT + 1);
constexpr Fl_Font kFontItalic = static_cast<Fl_Font>(FL_FREE_FONT + 2);
// The largest text the toolkit's clipboard carries (UTF-8 bytes).
constexpr size_t kClipboardLimit = 16777212;

// Set by SetMenuHook and shared by every TColorEdit; when non-null, ShowEditMenu asks it instead
// of opening the popup.
TColorEdit::TMenuHook g_menuHook = nullptr;

void RegisterFonts() {
  static bool done = false;
  if (done) return;
  Fl::set_font(kFontRegular, " DejaVu Sans Mono");
  Fl::set_font(kFontBold, "BDejaVu Sans Mono");
  Fl::set_font(kFontItalic, "IDejaVu Sans Mono");
  done = true;
}

// Encodes each UTF-16 unit separately through AppendUtf8; the reserve is only a size hint.
std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) platform::AppendUtf8(out, c);
  return out;
}

// Decodes UTF-8; anything outside the 16-bit plane or malformed becomes '?'.
std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // The number of continuation bytes the lead byte announces; a stray continuation byte
    // (0x80..0xBF) gives -1.
    const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // Catches lead bytes with no room for their continuation bytes. For a two-byte lead at the
    // last position, i + 1 equals size, so the test holds, the lead becomes '?' and the scan moves
    // on one byte. For ASCII the added 1 keeps the test false.
    if (extra < 0 || i + extra >= utf8.size() + (extra == 0 ? 1 : 0)) {
      out += u'?';
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: 5 for two-byte, 4 for three-byte and 3 for four-byte
    // sequences. Each continuation byte then adds six bits, e.g. D0 94 gives (0x10 << 6) | 0x14 =
    // 0x414.
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out += valid && cp < 0x10000 ? static_cast<char16_t>(cp) : u'?';
    // After a bad continuation byte only the lead is skipped, so the next byte is read again as a
    // possible lead.
    i += valid ? extra + 1 : 1;
  }
  return out;
}

// The X clipboard: our copies go through the toolkit, texts of other programs are read directly
// (any size, in pieces when large).
class TXClipboard : public TEditClipboard {
 public:
  bool HasText() override { return platform::ClipboardHasText(); }
  // When this program owns the clipboard, the stored UTF-16 text is returned as it was copied, CR
  // LF pairs included, rather than the LF-only form handed to the toolkit.
  bool GetText(std::u16string& text) override {
    if (platform::ClipboardOwnedByUs()) {
      text = last_;
      return true;
    }
    std::string utf8;
    if (!platform::ReadClipboardText(utf8)) return false;
    text = Utf8ToUtf16(utf8);
    return true;
  }
  bool SetText(std::u16string_view text) override {
    // Other programs on this desktop end lines with LF alone: a CR before it would reach a terminal
    // or another editor as a stray character. Our own pastes take the text as it was copied.
    const std::string utf8 = platform::LfLineEnds(Utf16ToUtf8(text));
    // The limit is checked on the converted UTF-8 size, so a text with many non-ASCII characters
    // reaches it sooner; on refusal last_ keeps the previous copy.
    if (utf8.size() > kClipboardLimit) {
      ShowErrorBox(platform::FromUtf8("Выделенный текст слишком велик для буфера обмена: он не скопирован."));
      return false;
    }
    // Destination 1 is the clipboard proper, not the primary selection; last_ is set only after
    // the copy, so GetText returns what was last placed.
    Fl::copy(utf8.data(), static_cast<int>(utf8.size()), 1);
    last_ = text;
    return true;
  }

 private:
  std::u16string last_;
};

// One shared instance for every control without its own clipboard, created on first use.
TXClipboard& XClipboard() {
  static TXClipboard clipboard;
  return clipboard;
}

class TFltkCanvas : public TEditCanvas {
 public:
  explicit TFltkCanvas(int size) : size_(size) {}
  void FillRect(int x, int y, int width, int height, uint32_t colour) override {
    SetColour(colour);
    fl_rectf(x, y, width, height);
  }
  void DrawText(int x, int y, std::u16string_view run, uint32_t colour, TFontStyle style) override {
    // Each run is drawn with the font of its style at the control's pixel size. The y passed in is
    // the run's top, so the baseline goes at top + height - descent.
    fl_font(style == TFontStyle::Bold ? kFontBold : style == TFontStyle::Italic ? kFontItalic : kFontRegular, size_);
    SetColour(colour);
    const std::string utf8 = Utf16ToUtf8(run);
    fl_draw(utf8.data(), static_cast<int>(utf8.size()), x, y + fl_height() - fl_descent());
  }

 private:
  // Colours come as 0x00BBGGRR, so the low byte is red: CommentColour 0x998888 gives red 0x88,
  // green 0x88 and blue 0x99.
  static void SetColour(uint32_t c) { fl_color(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
  int size_;
};

// A scroll bar whose trough does not scroll: a click beside the knob would page, and the control's
// bars move only by their arrows and by dragging the knob.
class TEditScrollBar : public Fl_Scrollbar {
 public:
  // A line step of 1 lets TroughMove tell an arrow click (a move of 1) from a trough page (a
  // larger move).
  TEditScrollBar(int x, int y, int w, int h) : Fl_Scrollbar(x, y, w, h) { linesize(1); }
  int handle(int event) override {
    if (event == FL_PUSH) {
      // before_ records the value ahead of the press. pushing_ is set only while the base class
      // handles the press, so only a move made by the press itself is tested, not later knob
      // drags.
      before_ = value();
      pushing_ = true;
      trough_ = false;
      const int result = Fl_Scrollbar::handle(event);
      pushing_ = false;
      return result;
    }
    const int result = Fl_Scrollbar::handle(event);
    // A trough press keeps paging on its repeat timer until release; trough_ stays set until then,
    // so each of those moves is taken back too.
    if (event == FL_RELEASE) trough_ = false;
    return result;
  }
  // Called from the bar's callback: true when the move came from the trough (and is taken back).
  bool TroughMove() {
    // Moves of one line step, from the arrows, pass; a press on the knob leaves the value
    // unchanged.
    if (pushing_ && std::abs(value() - before_) > linesize()) trough_ = true;
    if (trough_) value(before_);
    return trough_;
  }

 private:
  int before_ = 0;
  bool pushing_ = false, trough_ = false;
};

// An exception from painting is reported from a zero-delay timeout instead of inside draw. The
// exception_ptr goes to the heap because the callback gets only a void pointer, and the callback
// deletes it.
void DeferError(std::exception_ptr error) {
  auto* copy = new std::exception_ptr(error);
  Fl::add_timeout(0, [](void* data) {
    auto* e = static_cast<std::exception_ptr*>(data);
    ReportEscapedException(*e);
    delete e;
  }, copy);
}

}  // namespace

TColorEdit::TColorEdit(int x, int y, int width, int height) : Fl_Group(x, y, width, height) {
  box(FL_DOWN_BOX);
  color(FL_WHITE);
  const int sb = Fl::scrollbar_size();
  // The bars are created inside the group before end(), so they become its children;
  // LayoutChildren gives them their real places.
  hbar_ = new TEditScrollBar(x, y, width, sb);
  hbar_->type(FL_HORIZONTAL);
  hbar_->callback(BarCallback, this);
  vbar_ = new TEditScrollBar(x, y, sb, height);
  vbar_->callback(BarCallback, this);
  end();
  // info_ reads character widths from metrics_, which SetFont fills. OnChange reaches the widget's
  // callback only when one has been set.
  info_.Metrics = &metrics_;
  info_.OnChange = [this] {
    if (callback() != Fl_Widget::default_callback) do_callback();
  };
  SetFont(fontSize_);
  LayoutChildren();
  // The blink timer runs for the widget's whole life; the destructor removes it along with the
  // off-screen buffer.
  Fl::add_timeout(0.5, BlinkTick, this);
}

TColorEdit::~TColorEdit() {
  Fl::remove_timeout(BlinkTick, this);
  if (offscreen_) fl_delete_offscreen(static_cast<Fl_Offscreen>(offscreen_));
}

// ---- Messages ---------------------------------------------------------------------------------------

void TColorEdit::SetText(const std::string& cp1251) {
  EditSetText(info_, cp1251);
  Changed();
}

std::string TColorEdit::GetText(int64_t limit) const { return GetTextAnsi(info_, false, limit); }
int64_t TColorEdit::GetTextLength() const { return EditTextLength(info_); }

void TColorEdit::SetSel(int64_t start, int64_t end) {
  EditSetSel(info_, start, end);
  Changed();
}

void TColorEdit::ScrollCaret() {
  // The active end is brought into view last.
  EnsureVisible(info_, info_.Anchor);
  EnsureVisible(info_, info_.ActiveEnd);
  Changed();
}

void TColorEdit::ReplaceSel(const std::string& cp1251) {
  ReplaceSelection(info_, cp1251);
  Changed();
}

int64_t TColorEdit::SelectionLength() const { return editor::SelectionLength(info_); }
std::string TColorEdit::GetSelection(int64_t limit) const { return GetTextAnsi(info_, true, limit); }

void TColorEdit::SetFont(int size) {
  // Sizes of zero or below fall back to 13 pixels.
  fontSize_ = size > 0 ? size : 13;
  // The display must be open before fonts can be measured, and the constructor calls SetFont
  // possibly before any window is shown.
  fl_open_display();
  RegisterFonts();
  fl_font(kFontBold, fontSize_);  // every cell is as wide as the character's bold form
  const int eight = static_cast<int>(std::lround(fl_width(u'8')));
  metrics_.Width.fill(static_cast<int16_t>(eight));
  // Only the printable cp1251 codes 32..255 are measured, each through its UTF-16 value; a width
  // that rounds to 0 is raised to 1.
  for (int b = 32; b < 256; ++b) {
    const char16_t c = platform::Utf16Of1251(static_cast<unsigned char>(b));
    if (c == 0x98) continue;  // no character in cp1251
    metrics_.Width[c] = static_cast<int16_t>(std::max(1L, std::lround(fl_width(static_cast<unsigned>(c)))));
  }
  metrics_.Height = fl_height();
  // The horizontal extent depends on the new widths, so it is recomputed before the bars are laid
  // out again.
  RecalcHorizontalExtent(info_);
  LayoutChildren();
  Changed();
}

void TColorEdit::Undo() {
  EditUndo(info_);
  Changed();
}
void TColorEdit::Redo() {
  EditRedo(info_);
  Changed();
}
void TColorEdit::Cut() {
  EditCut(info_, Clipboard());
  Changed();
}
// Copy changes neither text nor selection, so it does not call Changed.
void TColorEdit::Copy() { CopyToClipboard(info_, Clipboard()); }
void TColorEdit::Paste() {
  PasteFromClipboard(info_, Clipboard());
  Changed();
}
void TColorEdit::Clear() {
  EditClear(info_);
  Changed();
}
void TColorEdit::SelectAll() {
  editor::SelectAll(info_);
  Changed();
}

void TColorEdit::KeyDown(int virtualKey, bool ctrl, bool shift) {
  EditKeyDown(info_, virtualKey, ctrl, shift, Clipboard());
  Changed();
}

// Only the Shift state can change on key up, so nothing is repainted.
void TColorEdit::KeyUp(int virtualKey) { EditKeyUp(info_, virtualKey); }

// Control codes that EditChar rejects cause no repaint.
bool TColorEdit::Char(unsigned char code) {
  if (!EditChar(info_, code)) return false;
  Changed();
  return true;
}

void TColorEdit::MenuCommand(int id) {
  EditMenuCommand(info_, id, Clipboard());
  Changed();
}

void TColorEdit::SetColorizer(ColorizeCallback colorizer) {
  info_.Colorizer = colorizer;
  redraw();
}

// A null clipboard_ selects the shared X clipboard.
TEditClipboard& TColorEdit::Clipboard() { return clipboard_ ? *clipboard_ : XClipboard(); }
void TColorEdit::SetClipboard(TEditClipboard* clipboard) { clipboard_ = clipboard; }

void TColorEdit::SetMenuHook(TMenuHook hook) { g_menuHook = hook; }

void TColorEdit::ShowEditMenu(int x, int y) {
  // captions must outlive the popup because each menu item points into its string.
  std::string captions[kEditMenuItems];
  bool enabled[kEditMenuItems];
  // Zero-filled, with one spare entry: the first unused item has null text and ends the menu for
  // FLTK.
  Fl_Menu_Item items[kEditMenuItems + 1] = {};
  int n = 0;
  for (int id = 1; id <= kEditMenuItems; ++id) {
    captions[id - 1] = platform::ToUtf8(EditMenuCaption(id));
    enabled[id - 1] = EditMenuEnabled(info_, id, Clipboard());
    // A "-" caption adds no item and puts a divider under the previous one. Item index and id
    // therefore differ after the first separator, which is why the id travels in user_data.
    if (captions[id - 1] == "-") {
      if (n > 0) items[n - 1].flags |= FL_MENU_DIVIDER;
      continue;
    }
    items[n].text = captions[id - 1].c_str();
    items[n].user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    items[n].flags = enabled[id - 1] ? 0 : FL_MENU_INACTIVE;
    ++n;
  }
  int chosen = 0;
  if (g_menuHook) {
    chosen = g_menuHook(captions, enabled);
    // A hook's choice of a disabled item is dropped, as the popup would not allow it.
    if (chosen >= 1 && chosen <= kEditMenuItems && !enabled[chosen - 1]) chosen = 0;
  } else {
    // The menu opens at the point offset by the control's outer corner, as the window rectangle
    // gives it.
    const Fl_Menu_Item* item = items->popup(this->x() + x, this->y() + y);
    if (item) chosen = static_cast<int>(reinterpret_cast<intptr_t>(item->user_data()));
  }
  if (chosen > 0) MenuCommand(chosen);
}

// ---- Geometry and painting ----------------------------------------------------------------------

int TColorEdit::ClientX() const { return x() + Fl::box_dx(box()); }
int TColorEdit::ClientY() const { return y() + Fl::box_dy(box()); }

void TColorEdit::LayoutChildren() {
  const int sb = Fl::scrollbar_size();
  // The client area is the box's inside less one scroll bar thickness on the right and at the
  // bottom; a tiny widget's negative sizes are clamped to 0.
  const int cw = std::max(0, w() - Fl::box_dw(box()) - sb), ch = std::max(0, h() - Fl::box_dh(box()) - sb);
  hbar_->resize(ClientX(), ClientY() + ch, cw, sb);
  vbar_->resize(ClientX() + cw, ClientY(), sb, ch);
  // info_ keeps the client size for scroll ranges and painting; UpdateScrollBars must run before
  // SyncBars reads the ranges.
  info_.ClientWidth = cw;
  info_.ClientHeight = ch;
  UpdateScrollBars(info_);
  SyncBars();
}

void TColorEdit::resize(int x, int y, int width, int height) {
  Fl_Widget::resize(x, y, width, height);
  LayoutChildren();
  redraw();
}

void TColorEdit::SyncBars() {
  const TScrollBar h = GetEditScrollInfo(info_, TBar::Horizontal), v = GetEditScrollInfo(info_, TBar::Vertical);
  // The arguments are value(position, window size, first, total), shifted so the bar starts at 0.
  // For Min 0, Max 99, Page 20 and Pos 10 the bar gets value(10, 20, 0, 100), with page and total
  // at least 1. A disabled bar is greyed and set to one full window.
  auto sync = [](Fl_Scrollbar* bar, const TScrollBar& s, bool enabled) {
    if (enabled) {
      bar->activate();
      bar->value(s.Pos - s.Min, std::max(1, s.Page), 0, std::max(1, s.Max - s.Min + 1));
    } else {
      bar->deactivate();
      bar->value(0, 1, 0, 1);
    }
  };
  sync(hbar_, h, info_.HBar.Enabled);
  sync(vbar_, v, info_.VBar.Enabled);
}

void TColorEdit::Changed() {
  SyncBars();
  redraw();
}

void TColorEdit::BarCallback(Fl_Widget* bar, void* data) {
  auto* self = static_cast<TColorEdit*>(data);
  // A trough click is undone and ignored. Otherwise the bar value is shifted back by Min, which
  // reverses SyncBars.
  if (static_cast<TEditScrollBar*>(bar)->TroughMove()) return;
  const TBar which = bar == self->hbar_ ? TBar::Horizontal : TBar::Vertical;
  const TScrollBar s = GetEditScrollInfo(self->info_, which);
  SetScrollPos(self->info_, which, s.Min + static_cast<Fl_Scrollbar*>(bar)->value());
  self->Changed();
}

void TColorEdit::PaintOffscreen() {
  const int cw = info_.ClientWidth, ch = info_.ClientHeight;
  if (cw <= 0 || ch <= 0) return;
  // The buffer is made again only when the client size changes; a zero size has already returned
  // before any buffer is touched.
  if (!offscreen_ || offW_ != cw || offH_ != ch) {
    if (offscreen_) fl_delete_offscreen(static_cast<Fl_Offscreen>(offscreen_));
    offscreen_ = fl_create_offscreen(cw, ch);
    offW_ = cw;
    offH_ = ch;
  }
  fl_begin_offscreen(static_cast<Fl_Offscreen>(offscreen_));
  TFltkCanvas canvas(fontSize_);
  try {
    PaintEdit(info_, canvas);
  } catch (...) {
    DeferError(std::current_exception());  // no box inside a paint
  }
  // This is reached after a caught exception as well, so drawing always returns to the window.
  fl_end_offscreen();
}

void TColorEdit::draw() {
  draw_box();
  PaintOffscreen();
  // The client area is copied whole from the buffer; the corner square between the two bars is
  // then filled with the background colour.
  if (offscreen_)
    fl_copy_offscreen(ClientX(), ClientY(), info_.ClientWidth, info_.ClientHeight,
                      static_cast<Fl_Offscreen>(offscreen_), 0, 0);
  const int sb = Fl::scrollbar_size();
  fl_color(FL_BACKGROUND_COLOR);
  fl_rectf(ClientX() + info_.ClientWidth, ClientY() + info_.ClientHeight, sb, sb);
  draw_child(*hbar_);
  draw_child(*vbar_);
  // The full repaint wiped any caret, so the flag is cleared, and the caret is drawn again only
  // when this widget has the focus.
  caretShown_ = false;
  if (Fl::focus() == this) DrawCaret(true);
}

// The caret is a line drawn on the window; hiding it copies back the pixels under it from the
// off-screen picture, so glyphs and selection stay intact.
void TColorEdit::DrawCaret(bool visible) {
  if (!offscreen_) return;
  // Caret coordinates are client-relative; the clip keeps the line off the border and the scroll
  // bars.
  const TCaretLine caret = CaretLine(info_);
  const int cw = info_.ClientWidth, ch = info_.ClientHeight;
  fl_push_clip(ClientX(), ClientY(), cw, ch);
  if (visible) {
    fl_color(FL_BLACK);
    fl_yxline(ClientX() + caret.X, ClientY() + caret.Top, ClientY() + caret.Bottom - 1);
  } else if (caret.X >= 0 && caret.X < cw) {
    const int top = std::clamp(caret.Top, 0, ch), bottom = std::clamp(caret.Bottom, 0, ch);
    if (bottom > top)
      fl_copy_offscreen(ClientX() + caret.X, ClientY() + top, 1, bottom - top, static_cast<Fl_Offscreen>(offscreen_),
                        caret.X, top);
  }
  fl_pop_clip();
  caretShown_ = visible;
}

void TColorEdit::Timer() {
  Fl_Window* w = window();
  // The caret is drawn outside draw(), so the window's context is made current first. A widget
  // with pending damage is skipped because its coming redraw draws the caret anyway.
  if (w && w->shown() && visible_r() && !damage()) {
    w->make_current();
    DrawCaret(Fl::focus() == this && (info_.BlinkPhase & 1) != 0);
  }
  // The phase flips on every tick even when nothing was drawn, and odd phases show the caret. With
  // 0.5 s ticks the caret is on for half a second and off for half a second.
  info_.BlinkPhase ^= 1;
}

void TColorEdit::BlinkTick(void* data) {
  // Scheduled again before the work, so the next tick is due 0.5 s after this one was due,
  // whatever Timer does.
  Fl::repeat_timeout(0.5, BlinkTick, data);
  Guarded([data] { static_cast<TColorEdit*>(data)->Timer(); });
}

// ---- Events -----------------------------------------------------------------------------------------

void TColorEdit::KeyEvent() {
  const int key = Fl::event_key();
  const int state = Fl::event_state();
  const bool ctrl = (state & FL_CTRL) != 0;
  // Shift counts as held on the Shift key's own press, when the event state may not yet include
  // it.
  const bool shift = (state & FL_SHIFT) != 0 || key == FL_Shift_L || key == FL_Shift_R;
  const int vk = VirtualKeyOf(key);
  // KeyDown runs first for movement and shortcut keys; the typed character, if any, follows
  // through Char.
  if (vk) KeyDown(vk, ctrl, shift);
  // The character the key types, as a cp1251 code.
  if (key == FL_Delete || key == FL_Insert || key == FL_Escape) return;
  // Tab, Backspace and Enter go as the control codes 9, 8 and 13, which EditChar handles.
  if (key == FL_Tab) {
    Char(9);
  } else if (key == FL_BackSpace) {
    Char(8);
  } else if (key == FL_Enter || key == FL_KP_Enter) {
    Char(13);
  } else if (ctrl) {
    // Ctrl plus a letter gives the letter's control code, e.g. Ctrl+H is 72 - 64 = 8.
    if (vk >= 'A' && vk <= 'Z') Char(static_cast<unsigned char>(vk - 64));  // Ctrl+H, I, M act; others pass
  } else {
    // Other keys take the typed text decoded from UTF-8; control characters and DEL are dropped,
    // and each remaining character is sent as its cp1251 byte.
    for (char16_t c : Utf8ToUtf16(std::string_view(Fl::event_text(), Fl::event_length())))
      if (c >= 32 && c != 0x7F) Char(platform::ByteOf1251(c));
  }
}

int TColorEdit::handle(int event) {
  int result = 0;
  Guarded([&] {
    switch (event) {
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        result = 1;
        break;
      case FL_ENTER:
      case FL_LEAVE:
      case FL_MOVE:
        result = 1;
        break;
      case FL_PUSH: {
        // Presses on the scroll bars go to the group, which passes them to the bar under the
        // pointer.
        if (Fl::event_inside(hbar_) || Fl::event_inside(vbar_)) {
          result = Fl_Group::handle(event);
          break;
        }
        // Mouse positions are made relative to the client area for the editing functions.
        const int x = Fl::event_x() - ClientX(), y = Fl::event_y() - ClientY();
        if (Fl::event_button() == FL_RIGHT_MOUSE) {
          ShowEditMenu(x, y);
        } else if (Fl::event_button() == FL_LEFT_MOUSE) {
          // A left press takes the focus so that keys reach this control.
          if (Fl::focus() != this) take_focus();
          if (!(Fl::event_state() & FL_SHIFT)) info_.ShiftHeld = false;  // released while away
          // A nonzero event_clicks means the press continues a double click.
          if (Fl::event_clicks())
            MouseDoubleClick(info_, x, y);
          else
            MouseDown(info_, x, y);
          Changed();
        }
        result = 1;
        break;
      }
      case FL_DRAG:
        MouseMove(info_, Fl::event_x() - ClientX(), Fl::event_y() - ClientY());
        Changed();
        result = 1;
        break;
      case FL_RELEASE:
        MouseUp(info_);
        result = 1;
        break;
      case FL_MOUSEWHEEL:
        if (Fl::event_dy() != 0) {
          // Only the wheel's direction is used: each event scrolls three lines, whatever its size.
          ScrollBy(info_, TBar::Vertical, Fl::event_dy() < 0 ? -3 : 3);
          Changed();
        }
        result = 1;
        break;
      case FL_KEYDOWN:
        // Alt combinations are the window's (menus, accelerators); every other key is the control's.
        if ((Fl::event_state() & FL_ALT) && !(Fl::event_state() & FL_CTRL)) break;
        KeyEvent();
        result = 1;
        break;
      case FL_KEYUP:
        KeyUp(VirtualKeyOf(Fl::event_key()));
        result = 1;
        break;
      default:
        // Other events go to the group, so the bars still get theirs.
        result = Fl_Group::handle(event);
    }
  });
  return result;
}

// ---- The class for the window layer ---------------------------------------------------------------

Fl_Widget* MakeColorEdit(int x, int y, int width, int height, uint32_t) { return new TColorEdit(x, y, width, height); }

// dynamic_cast gives nullptr for a widget of another class, so SetEditColorizer ignores such
// handles.
TColorEdit* ColorEditOf(THandle control) { return dynamic_cast<TColorEdit*>(WidgetOf(control)); }

void SetEditColorizer(THandle control, ColorizeCallback colorizer) {
  if (TColorEdit* edit = ColorEditOf(control)) edit->SetColorizer(colorizer);
}

}  // namespace editor
