// The editor control headless on a 10,000-line text: keystrokes with their repaint, setting the
// text, select all and copy, a 10,000-line paste and its undo, and painting a screen of coloured text.
#include <benchmark/benchmark.h>

#include "bench/editor_text.h"
#include "editor/edit_keys.h"
#include "editor/edit_paint.h"
#include "editor/edit_text.h"

namespace {

using namespace editor;

class TNullCanvas : public TEditCanvas {
 public:
  int64_t Calls = 0;
  void FillRect(int, int, int, int, uint32_t) override { ++Calls; }
  void DrawText(int, int, std::u16string_view run, uint32_t, TFontStyle) override { Calls += run.size() > 0; }
};

class TBenchClipboard : public TEditClipboard {
 public:
  std::u16string Text;
  bool HasText() override { return true; }
  bool GetText(std::u16string& text) override {
    text = Text;
    return true;
  }
  bool SetText(std::u16string_view text) override {
    Text = text;
    return true;
  }
};

// A half-screen-wide control (640 pixels) with 60 lines showing.
TEditInfo MakeEditor() {
  TEditInfo e;
  e.ClientWidth = 640;
  e.ClientHeight = 60 * 17;
  e.Colorizer = bench::Colourize;
  EditSetText(e, bench::EditorText());
  UpdateScrollBars(e);
  return e;
}

void Repaint(const TEditInfo& e) {
  TNullCanvas canvas;
  PaintEdit(e, canvas);
  benchmark::DoNotOptimize(canvas.Calls);
}

void BM_TypeAtLine5000(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  e.Caret = {5000, 10};
  EnsureCaretVisible(e);
  bool back = false;
  for (auto _ : state) {
    if (back)
      EditChar(e, 8);
    else
      EditChar(e, 'x');
    back = !back;
    Repaint(e);
  }
}
BENCHMARK(BM_TypeAtLine5000)->Unit(benchmark::kMicrosecond);

void BM_EnterAtLine0(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  e.Caret = {0, 5};
  bool back = false;
  for (auto _ : state) {
    EditChar(e, back ? 8 : 13);
    back = !back;
    Repaint(e);
  }
}
BENCHMARK(BM_EnterAtLine0)->Unit(benchmark::kMicrosecond);

void BM_BackspaceOnTheWidestLine(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  e.Caret = LineEnd(e, 4321);
  EnsureCaretVisible(e);
  bool back = true;
  for (auto _ : state) {
    EditChar(e, back ? 8 : 'w');  // each Backspace shortens the widest line: the extent is measured again
    back = !back;
    Repaint(e);
  }
}
BENCHMARK(BM_BackspaceOnTheWidestLine)->Unit(benchmark::kMicrosecond);

void BM_SetWholeText(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  const std::string text = bench::EditorText();
  for (auto _ : state) {
    EditSetText(e, text);
    benchmark::DoNotOptimize(e.Lines.data());
  }
}
BENCHMARK(BM_SetWholeText)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndCopy(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  TBenchClipboard clipboard;
  for (auto _ : state) {
    EditKeyDown(e, 'A', true, false, clipboard);
    EditKeyDown(e, 'C', true, false, clipboard);
    benchmark::DoNotOptimize(clipboard.Text.data());
  }
}
BENCHMARK(BM_SelectAllAndCopy)->Unit(benchmark::kMillisecond);

void BM_Paste10000Lines(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  TBenchClipboard clipboard;
  clipboard.Text = AnsiToWide(bench::EditorText());
  e.Caret = {5000, 0};
  for (auto _ : state) {
    PasteFromClipboard(e, clipboard);
    state.PauseTiming();
    EditUndo(e);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Paste10000Lines)->Unit(benchmark::kMillisecond);

void BM_UndoOf10000LinePaste(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  TBenchClipboard clipboard;
  clipboard.Text = AnsiToWide(bench::EditorText());
  e.Caret = {5000, 0};
  PasteFromClipboard(e, clipboard);
  for (auto _ : state) {
    EditUndo(e);
    state.PauseTiming();
    EditRedo(e);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoOf10000LinePaste)->Unit(benchmark::kMillisecond);

void BM_PaintScreenOfColouredText(benchmark::State& state) {
  TEditInfo e = MakeEditor();
  e.Caret = {4300, 0};
  EnsureCaretVisible(e);
  e.Anchor = {4310, 3};
  e.ActiveEnd = {4330, 8};
  for (auto _ : state) Repaint(e);
}
BENCHMARK(BM_PaintScreenOfColouredText)->Unit(benchmark::kMicrosecond);

// Shift+Tab over a whole text whose lines are all as wide as the extent: one undo step a line, each
// a removal from a line that reaches the extent (range(0) lines; the goal is well under a second
// for 32,000).
void BM_UnindentBlock(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < lines; ++i) text += "  point p = (1.25, -3.5, 2.0);\r\n";
  TEditInfo e;
  e.ClientWidth = 640;
  e.ClientHeight = 60 * 17;
  for (auto _ : state) {
    state.PauseTiming();
    EditSetText(e, text);
    UpdateScrollBars(e);
    SelectAll(e);
    e.ShiftHeld = true;
    state.ResumeTiming();
    TypeChar(e, '\t');
    benchmark::DoNotOptimize(e.HorzExtent);
  }
  state.counters["lines"] = lines;
}
BENCHMARK(BM_UnindentBlock)->Arg(1000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
