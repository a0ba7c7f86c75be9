/*
 * Keeps the edited file's state in globals and runs the New, Open, Save, Save As and close
 * commands over it. Each command that leaves a changed text first asks through AskToSaveChanges,
 * then goes through FileDialog for a name and through one of the three hooks for the text. The
 * hooks default to the Hook*Text functions, which act on EditorText when it is set, read and write
 * through editor::ReadModelFile and SaveModelFile, and refresh the model-name parts. Names are
 * held in cp1251 backslash form and converted to UTF-8 slash form only at the file-system
 * boundary.
 */
#include "editor/file_commands.h"

#include <algorithm>

#include "editor/editor_text.h"
#include "editor/model_files.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/gui/message_box.h"
#include "platform/text1251.h"

using platform::FromUtf8;
using platform::TBoxAnswer;
using platform::TBoxButtons;
using platform::TBoxIcon;

std::string FileName = platform::FromUtf8("Новый файл");
std::string FileExtension;
std::string AppTitle;
std::string LastFolder;
bool TextModified = false;
// Lets only the first FileNew after start (or after ResetFileCommands) take CommandLineArgs.
bool CommandLinePending = true;
std::vector<std::string> CommandLineArgs;
std::string ModelNamePart, ModelSubFolderPart, ModelFolderPart;
TFileHook NewFileHook = HookNewText;
TFileHook OpenFileHook = HookOpenText;
TFileHook SaveFileHook = HookSaveText;

namespace {

// Empty until SetFileDialogProc runs; FileDialog then returns false without asking.
TFileDialogProc& DialogProc() {
  static TFileDialogProc proc;
  return proc;
}

// "\a\b.md" gives "\a\"; a name with no backslash gives an empty folder.
std::string FolderWithBackslash(const std::string& name) {
  const size_t slash = name.rfind('\\');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A name as the user knows it from the file system: with slashes.
std::string DisplayName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

void ShowOpenError(const std::string& name) {
  platform::MessageBox(FromUtf8("Ошибка при открытии файла ") + DisplayName(name) + "!", AppTitle, TBoxButtons::Ok, TBoxIcon::Error);
}

void ShowSaveError() {
  platform::MessageBox(FromUtf8("Ошибка при сохранении файла!"), AppTitle, TBoxButtons::Ok, TBoxIcon::Error);
}

void UpdateCaption() {
  WindowCaption = AppTitle + " - " + FileNamePart(FileName);
  SetMainCaption(WindowCaption);
}

void SplitIntoModelParts(const std::string& name) {
  SplitModelPath(name, ModelNamePart, ModelSubFolderPart, ModelFolderPart);
}

// The question before a changed text is left. save: how "Yes" saves. False: the command stops.
bool AskToSaveChanges(bool (*save)()) {
  // An unchanged text asks nothing and lets the command go on.
  if (!TextModified) return true;
  const TBoxAnswer answer =
      platform::MessageBox(FromUtf8("Файл '") + DisplayName(FileName) + FromUtf8("' был изменён. Сохранить?"), AppTitle,
                           TBoxButtons::YesNoCancel, TBoxIcon::Question);
  if (answer == TBoxAnswer::Cancel) return false;
  if (answer == TBoxAnswer::No) return true;
  // With "Yes" the save's own result decides, so a cancelled or failed save also stops the
  // command.
  return save();
}

bool AddDefaultExtension(std::string& name) {
  // The name "\m\tram" becomes "\m\tram.md" when FileExtension is "md"; a name that already has an
  // extension is left as it is.
  if (!HasExtension(name)) name += "." + FileExtension;
  return true;
}

}  // namespace

const std::string& NewFileName() {
  static const std::string name = FromUtf8("Новый файл");
  return name;
}

void SetFileDialogProc(TFileDialogProc proc) { DialogProc() = std::move(proc); }

std::string SystemFileName(const std::string& name1251) {
  std::string name = platform::ToUtf8(name1251);
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool EditorFileName(const std::string& utf8Name, std::string& name1251) {
  // A backslash inside a UTF-8 name would turn into a separator in backslash form, so such a name
  // is refused.
  if (utf8Name.empty() || utf8Name.find('\\') != std::string::npos) return false;
  const std::string converted = FromUtf8(utf8Name);
  // The round trip through cp1251 must give back the same bytes, otherwise the converted name
  // would name another file.
  if (platform::ToUtf8(converted) != utf8Name) return false;  // some character has no cp1251 form
  name1251 = converted;
  std::replace(name1251.begin(), name1251.end(), '/', '\\');
  return true;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasExtension(const std::string& name) {
  const size_t slash = name.rfind('\\');
  const size_t dot = name.rfind('.');
  // Only a dot after the last backslash counts: "\a.b\c" has no extension.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

bool HookNewText(const std::string& name) {
  if (EditorText) EditorText->SetText("");
  SplitIntoModelParts(name);
  return true;
}

// A file that cannot be read leaves the text as it was: the caller reports it.
bool HookOpenText(const std::string& name) {
  std::string text;
  // Any result other than Ok counts as failure, whether the file is missing, too large or holds a
  // NUL.
  if (editor::ReadModelFile(SystemFileName(name), text) != editor::TReadResult::Ok) return false;
  if (EditorText) EditorText->SetText(editor::WithCrLfBreaks(text));
  SplitIntoModelParts(name);
  return true;
}

bool HookSaveText(const std::string& name) {
  // With no control installed, an empty text is saved.
  const std::string text = EditorText ? EditorText->Text() : std::string();
  if (editor::SaveModelFile(SystemFileName(name), text) != editor::TSaveResult::Ok) return false;
  SplitIntoModelParts(name);
  return true;
}

bool FileDialog(std::string& name, int mode) {
  if (!DialogProc()) return false;
  std::string chosen;
  const std::string title = FromUtf8(mode == 0 ? " Открыть..." : " Сохранить...");
  // A cancelled dialog and an empty chosen name both leave name unchanged.
  if (!DialogProc()(chosen, mode, SystemFileName(LastFolder), title) || chosen.empty()) return false;
  // Relative parts such as "." and ".." are resolved before the conversion.
  chosen = editor::AbsolutePath(chosen);
  std::string converted;
  if (!EditorFileName(chosen, converted)) {
    // Its cp1251 form would name another file ('?' for each missing character).
    if (mode == 0) ShowOpenError(FromUtf8(chosen));
    else ShowSaveError();
    return false;
  }
  name = converted;
  LastFolder = FolderWithBackslash(name);
  return true;
}

bool FileNew() {
  // The question before a new text saves through Save As, so it always asks for a name.
  if (!AskToSaveChanges(FileSaveAs)) return false;
  bool opened = false;
  // Only the first argument is taken.
  if (CommandLinePending && !CommandLineArgs.empty()) {
    CommandLinePending = false;
    const std::string absolute = editor::AbsolutePath(CommandLineArgs[0]);
    std::string name;
    if (!EditorFileName(absolute, name)) {
      ShowOpenError(FromUtf8(absolute));
    } else if (!editor::PathExists(absolute)) {
      // A name that does not exist yet: a new text that F2 saves under it.
      NewFileHook(name);
      FileName = name;
      LastFolder = FolderWithBackslash(name);
      opened = true;
    } else if (OpenFileHook(name)) {
      FileName = name;
      LastFolder = FolderWithBackslash(name);
      opened = true;
    } else {
      ShowOpenError(name);
    }
  }
  // Every path that opened nothing, including each error path, ends with an untitled empty text.
  if (!opened) {
    NewFileHook(NewFileName());
    FileName = NewFileName();
  }
  UpdateCaption();
  // Cleared even after loading a file, because the text now matches what was read or is new.
  TextModified = false;
  return true;
}

bool FileOpen() {
  if (!AskToSaveChanges(FileSave)) return false;
  // The dialog does not start from this name: it opens in LastFolder.
  std::string name = FileName;
  if (!FileDialog(name, 0)) return false;
  AddDefaultExtension(name);
  const bool ok = OpenFileHook(name);
  if (ok) {
    FileName = name;
    TextModified = false;
  } else {
    // On failure FileName and TextModified stay as they were, and the hook has left the text
    // unchanged.
    ShowOpenError(name);
  }
  UpdateCaption();
  return ok;
}

bool FileSave() {
  // An untitled text has no file to write, so it goes through Save As.
  if (FileName == NewFileName()) return FileSaveAs();
  if (!SaveFileHook(FileName)) {
    ShowSaveError();
    return false;
  }
  TextModified = false;
  return true;
}

bool FileSaveAs() {
  const std::string old = FileName;
  std::string name = FileName;
  if (!FileDialog(name, 1)) return false;
  AddDefaultExtension(name);
  // Existence, not readability: a file we cannot read is still replaced only when the user agrees.
  if (name != old && editor::PathExists(SystemFileName(name))) {
    const TBoxAnswer answer =
        platform::MessageBox(FromUtf8("Файл '") + DisplayName(name) + FromUtf8(" уже существует. Заменить?"), AppTitle,
                             TBoxButtons::YesNo, TBoxIcon::Question);
    // Any answer but "Yes" stops the command before FileName changes.
    if (answer != TBoxAnswer::Yes) return false;
  }
  // FileName takes the new name before the save, so it keeps that name even when the save fails.
  FileName = name;
  bool ok = SaveFileHook(FileName);
  if (ok) TextModified = false;
  else ShowSaveError();
  UpdateCaption();
  return ok;
}

// Asks like Open does and saves with FileSave; false keeps the window open.
bool QueryClose() { return AskToSaveChanges(FileSave); }

void ResetFileCommands() {
  FileName = NewFileName();
  TextModified = false;
  CommandLinePending = true;
  CommandLineArgs.clear();
  WindowCaption.clear();
  ModelNamePart.clear();
  ModelSubFolderPart.clear();
  ModelFolderPart.clear();
  NewFileHook = HookNewText;
  OpenFileHook = HookOpenText;
  SaveFileHook = HookSaveText;
  const std::string program = platform::ProgramFilePath();
  // LastFolder starts at the program's folder, up to the last backslash of its path.
  LastFolder = FolderWithBackslash(program);
}
