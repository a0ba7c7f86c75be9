// The edited file: its name, the changed-text flag, the open and save dialogs, the questions asked
// before a text is replaced or left, and the main window's caption. The commands know nothing of
// the text control: the main window gives them three hooks that clear, load and save its text.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "editor/caption.h"

// All texts below are cp1251; names are in backslash form ("\home\user\models\tram.md").
extern std::string FileName;  // full path of the edited file, or NewFileName
extern std::string FileExtension;
extern std::string AppTitle;
extern std::string LastFolder;     // with its trailing backslash
extern bool TextModified;
extern bool CommandLinePending;
extern std::vector<std::string> CommandLineArgs;  // as the program got them (UTF-8), program name excluded

// The model-name parts of the edited file, which the model check gives the compiled model.
extern std::string ModelNamePart, ModelSubFolderPart, ModelFolderPart;

using TFileHook = bool (*)(const std::string& name);
extern TFileHook NewFileHook, OpenFileHook, SaveFileHook;

const std::string& NewFileName();  // "Новый файл"

// The dialog behind FileDialog: mode 0 open, 1 save; folder is where it starts (UTF-8). It puts
// the chosen name (UTF-8) into name and returns false when cancelled. The main window installs
// the toolkit's chooser; tests script the answers.
using TFileDialogProc =
    std::function<bool(std::string& name, int mode, const std::string& folder, const std::string& title1251)>;
void SetFileDialogProc(TFileDialogProc proc);

bool FileNew();
bool FileOpen();
bool FileSave();
bool FileSaveAs();
bool QueryClose();  // true: the main window may close

bool FileDialog(std::string& name, int mode);
std::string FileNamePart(const std::string& path);
bool HasExtension(const std::string& name);

bool HookNewText(const std::string& name);
bool HookOpenText(const std::string& name);
bool HookSaveText(const std::string& name);

// A backslash name's file-system form, and back. A UTF-8 name with no cp1251 form (or with a
// backslash in a component) has none: false.
std::string SystemFileName(const std::string& name1251);
bool EditorFileName(const std::string& utf8Name, std::string& name1251);

// Back to the state at program start (tests).
void ResetFileCommands();
