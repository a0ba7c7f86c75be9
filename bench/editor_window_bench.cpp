// The editor control in a real window (needs a display: run it under tests/run_under_xvfb): a
// keystroke with its repaint on screen, in a 10,000-line text, the control half the screen wide.
#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <cstdlib>

#include "bench/editor_text.h"
#include "editor/color_edit.h"

namespace {

using namespace editor;

void BM_KeystrokeInAWindow(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display");
    return;
  }
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  Fl_Double_Window window(sw / 2, sh - 40);
  auto* edit = new TColorEdit(0, 0, sw / 2, sh - 40);
  window.end();
  window.show();
  window.wait_for_expose();
  edit->SetColorizer(bench::Colourize);
  edit->SetText(bench::EditorText());
  edit->take_focus();
  edit->Info().Caret = {5000, 10};
  edit->ScrollCaret();
  Fl::flush();
  bool back = false;
  for (auto _ : state) {
    edit->Char(back ? 8 : 'x');
    back = !back;
    Fl::flush();
  }
  window.hide();
  Fl::check();
}
BENCHMARK(BM_KeystrokeInAWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
