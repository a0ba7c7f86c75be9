/*
 * Runs the model commands over the editor's text. CheckModel rebuilds CheckedModel from the
 * model-name parts that the file commands keep, compiles the text, and shows either the errors
 * window or a success box. CmdErrorsOk then selects the reported error range. CmdFindComment fills
 * the parallel CommentStarts and CommentEnds vectors that CmdFindSelect later indexes with the
 * list's chosen row. All windows go through the procedures in CheckWindows; a missing procedure or
 * a null EditorText makes the matching step do nothing.
 */
#include "editor/model_check.h"

#include "editor/editor_text.h"
#include "editor/file_commands.h"
#include "editor/preview.h"
#include "models/compiler.h"
#include "models/library.h"
#include "platform/gui/message_box.h"
#include "platform/text1251.h"

using platform::FromUtf8;

// Kept in step: entry i of both vectors is the range of row i of the last comment list.
std::vector<int32_t> CommentStarts, CommentEnds;
TCheckWindows CheckWindows;

namespace {

void FocusEditor() {
  if (EditorText) EditorText->Focus();
}

bool IsWordChar(char c) { return static_cast<unsigned char>(c) > 32; }

}  // namespace

void PrepareModelCheck() {
  FreeAllModels();  // the previous CheckedModel goes with them
  CheckedModel = NewModel();
  CheckedModel->Name = ModelNamePart;
  CheckedModel->SubFolder = ModelSubFolderPart;
  CheckedModel->Folder = ModelFolderPart;
  CheckedModel->NodeCount = 0;
}

void ShowErrorsWindow(const std::string& text, const std::string& caption) {
  if (CheckWindows.ShowErrors) CheckWindows.ShowErrors(text, caption);
}

bool CheckModel(bool showSuccess) {
  PrepareModelCheck();
  ModelErrors.clear();
  bool result = false;
  const std::string text = EditorText ? EditorText->Text() : std::string();
  // A failed load and a load that reports errors are told apart: only the second fills
  // ModelErrors.
  if (!LoadModel(text, false, CheckedModel, false, "", true)) {
    platform::MessageBox(FromUtf8("Не удалось прочитать код модели!"), "ERROR", platform::TBoxButtons::Ok,
                         platform::TBoxIcon::Error);
  } else if (!ModelErrors.empty()) {
    ShowErrorsWindow(ModelErrors, FromUtf8("Ошибки модели"));
  } else {
    if (showSuccess)
      platform::MessageBox(FromUtf8("Модель задана без ошибок"), FromUtf8("Проверка модели"),
                           platform::TBoxButtons::Ok, platform::TBoxIcon::Information);
    // A negative Color gives the preview the fixed default packed colour.
    if (PreviewTram) PreviewTram->Draw.PackedColour = CheckedModel->Color >= 0 ? CheckedModel->Color : 0x5500;
    result = true;
  }
  FocusEditor();
  return result;
}

void CmdErrors() { CheckModel(true); }

void CmdErrorsOk() {
  if (CheckWindows.CloseTop) CheckWindows.CloseTop();
  FocusEditor();
  // After a good check (or the values view) there is no error to select: the selection stays.
  if (ModelErrorPos >= 0 && EditorText) EditorText->Select(ModelErrorPos, ModelErrorPos + ModelErrorLen);
}

std::vector<TCommentEntry> FindComments(const std::string& text) {
  std::vector<TCommentEntry> found;
  size_t lineStart = 0;
  // The loop's <= also visits the empty piece after a final line feed; that piece holds no slash
  // and adds nothing.
  while (lineStart <= text.size()) {
    const size_t lf = text.find('\n', lineStart);
    const size_t pieceEnd = lf == std::string::npos ? text.size() : lf;  // CR still in the piece
    const std::string_view piece(text.data() + lineStart, pieceEnd - lineStart);
    const size_t slash = piece.find('/');
    if (slash != std::string_view::npos) {
      size_t end = piece.size();
      while (end > slash && (piece[end - 1] == '\r' || piece[end - 1] == '\n')) --end;
      found.push_back({std::string(piece.substr(slash, end - slash)), static_cast<int32_t>(lineStart + slash),
                       static_cast<int32_t>(lineStart + end)});
    }
    if (lf == std::string::npos) break;
    lineStart = lf + 1;
  }
  return found;
}

void AddCommentRange(int32_t start, int32_t end) {
  CommentStarts.push_back(start);
  CommentEnds.push_back(end);
}

// Both vectors are cleared first, so a stale range can never be picked from a new list.
void CmdFindComment() {
  CommentStarts.clear();
  CommentEnds.clear();
  std::vector<std::string> lines;
  for (const TCommentEntry& e : FindComments(EditorText ? EditorText->Text() : std::string())) {
    lines.push_back(e.Text);
    AddCommentRange(e.Start, e.End);
  }
  if (CheckWindows.ShowFindList) CheckWindows.ShowFindList(lines);
}

void CmdFindSelect() {
  if (CheckWindows.CloseTop) CheckWindows.CloseTop();
  // With no selection procedure the index is -1 and nothing is selected.
  const int index = CheckWindows.FindListSelection ? CheckWindows.FindListSelection() : -1;
  FocusEditor();
  // An index outside the last search's ranges is ignored.
  if (index >= 0 && static_cast<size_t>(index) < CommentStarts.size() && EditorText)
    EditorText->Select(CommentStarts[static_cast<size_t>(index)], CommentEnds[static_cast<size_t>(index)]);
}

void CmdFindCancel() {
  if (CheckWindows.CloseTop) CheckWindows.CloseTop();
}

std::string ReverseTokens(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t end = text.size();
  while (end > 0) {
    size_t start = end - 1;
    const bool word = IsWordChar(text[start]);
    while (start > 0 && IsWordChar(text[start - 1]) == word) --start;
    out.append(text, start, end - start);
    end = start;
  }
  return out;
}

void CmdReverse() {
  if (!EditorText) return;
  int32_t start, end;
  EditorText->GetSelection(start, end);
  // With an empty selection the text is left alone and no edit is recorded.
  if (end <= start) return;
  const std::string text = EditorText->Text();
  const std::string selected = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  // Only the selected part is replaced, as one undoable edit.
  EditorText->ReplaceSelection(ReverseTokens(selected));
}
