// The model editor on a 10,000-line model: colouring every line, colouring the visible lines after
// a keystroke, and the check (compile, optimise, values).
#include <benchmark/benchmark.h>

#include "bench/editor_model.h"
#include "editor/colorize.h"
#include "editor/edit_keys.h"
#include "editor/edit_paint.h"
#include "editor/edit_text.h"
#include "editor/editor_text.h"
#include "editor/model_check.h"
#include "models/compiler.h"
#include "models/library.h"

namespace {

using namespace bench_support;

void BM_ColourWholeModel(benchmark::State& state) {
  const std::vector<std::string> lines = EditorModelLines();
  std::vector<TCharStyle> styles;
  size_t characters = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      ColourLine(line, styles);
      characters += styles.size();
    }
    benchmark::DoNotOptimize(styles.data());
  }
  state.counters["lines"] = static_cast<double>(lines.size());
  state.SetItemsProcessed(static_cast<int64_t>(characters));
}
BENCHMARK(BM_ColourWholeModel)->Unit(benchmark::kMillisecond);

// A keystroke repaints the window's visible lines: 60 lines of the control's UTF-16 text, every
// character through the colouring callback.
void BM_ColourVisibleLinesPerKeystroke(benchmark::State& state) {
  const std::vector<std::u16string> lines = EditorModelWideLines();
  size_t first = lines.size() / 2;
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t i = first; i < first + 60; ++i) {
      uint32_t colour = 0;
      bool bold = false, italic = false;
      for (size_t c = 0; c < lines[i].size() && c < 120; ++c) {
        ColorizeModelLine(lines[i], static_cast<int>(c + 1), colour, bold, italic);
        sum += colour;
      }
    }
    benchmark::DoNotOptimize(sum);
    first = (first + 1) % (lines.size() - 60);
  }
}
BENCHMARK(BM_ColourVisibleLinesPerKeystroke)->Unit(benchmark::kMicrosecond);

class TNullCanvas : public editor::TEditCanvas {
 public:
  int64_t Calls = 0;
  void FillRect(int, int, int, int, uint32_t) override { ++Calls; }
  void DrawText(int, int, std::u16string_view run, uint32_t, editor::TFontStyle) override { Calls += !run.empty(); }
};

// A keystroke in the middle of the model as the control takes it: the edit, then the repaint of
// a 640 x 1,020 pixel control (60 lines) with every character through the model colouring.
void BM_KeystrokeWithColouringAndRedraw(benchmark::State& state) {
  editor::TEditInfo e;
  e.ClientWidth = 640;
  e.ClientHeight = 60 * 17;
  e.Colorizer = ColorizeModelLine;
  editor::EditSetText(e, EditorModelText());
  editor::UpdateScrollBars(e);
  e.Caret = {5000, 10};
  editor::EnsureCaretVisible(e);
  bool back = false;
  for (auto _ : state) {
    editor::EditChar(e, back ? 8 : 'x');
    back = !back;
    TNullCanvas canvas;
    editor::PaintEdit(e, canvas);
    benchmark::DoNotOptimize(canvas.Calls);
  }
  state.counters["lines"] = static_cast<double>(e.Lines.size());
}
BENCHMARK(BM_KeystrokeWithColouringAndRedraw)->Unit(benchmark::kMicrosecond);

void BM_CheckModel(benchmark::State& state) {
  TStringEditorText text;
  text.Value = EditorModelText();
  EditorText = &text;
  bool ok = true;
  for (auto _ : state) ok = CheckModel(false) && ok;
  if (!ok) state.SkipWithError(ModelErrors.c_str());
  EditorText = nullptr;
  FreeAllModels();
  CheckedModel = nullptr;
  state.counters["bytes"] = static_cast<double>(text.Value.size());
}
BENCHMARK(BM_CheckModel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ModelsStartUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ModelsShutDown();
  return 0;
}
