// What the editor's commands need of the text control: the whole text, the selection and the
// focus. The main window gives an adapter over its control; tests give a plain string. Texts are
// cp1251 with CR LF line breaks, and offsets count that text's bytes (a line break counts two), the
// form in which the model compiler reports its error positions.
#pragma once
#include <cstdint>
#include <string>

class TEditorText {
 public:
  virtual ~TEditorText() = default;
  virtual std::string Text() = 0;
  // Replaces the whole text; no change notice, so the text is not marked modified.
  virtual void SetText(const std::string& text) = 0;
  virtual void GetSelection(int32_t& start, int32_t& end) = 0;  // start <= end
  // Selects [start, end) and scrolls the caret into view; offsets beyond the text are clipped.
  virtual void Select(int32_t start, int32_t end) = 0;
  // Replaces the selection as an undoable edit.
  virtual void ReplaceSelection(const std::string& text) = 0;
  virtual void Focus() = 0;
};

// The control the commands work on; set by the main window (or a test) before any command runs.
extern TEditorText* EditorText;

// A text held in a string: the headless stand-in for the control.
class TStringEditorText : public TEditorText {
 public:
  std::string Value;
  int32_t SelStart = 0, SelEnd = 0;
  int Focused = 0;
  int Replacements = 0;  // undoable edits made through ReplaceSelection

  std::string Text() override { return Value; }
  void SetText(const std::string& text) override {
    Value = text;
    SelStart = SelEnd = 0;
  }
  void GetSelection(int32_t& start, int32_t& end) override {
    start = SelStart;
    end = SelEnd;
  }
  void Select(int32_t start, int32_t end) override;
  void ReplaceSelection(const std::string& text) override;
  void Focus() override { ++Focused; }
};
