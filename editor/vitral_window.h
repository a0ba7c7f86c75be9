// The editor's main routine and its windows: the main window with the text, the preview and its
// controls, the menus and the 24 accelerators; the find, projections, errors and code windows; the
// help window. Every command is a procedure; the window procedure routes the layer's messages.
#pragma once
#include <string>
#include <vector>

#include "editor/win_api.h"

namespace vitral {

// The records of every window, control, menu and command (the layer keeps pointers to them).
struct TWindows {
  editor::WindowRecord Main, Editor;
  editor::WindowRecord Head, Tail, NumberLabel, Route, Reverse, TwoSided, DoorsLabel, Doors, LightLabel, Light;
  editor::WindowRecord TurnLeft, TurnRight, ZoomOut, ZoomIn, Preview;
  editor::WindowRecord MenuBar, FileMenu, EditMenu, ModelMenu;
  editor::WindowRecord New, Open, Save, SaveAs, Exit, FindComment, Reverser, Show, Projections, Errors, Code,
      CodeBv, Values, Help;
  editor::WindowRecord Find, FindList, FindSelect, FindCancel;
  editor::WindowRecord ProjectionsWindow, ProjectionsView;
  editor::WindowRecord ErrorsWindow, ErrorsText, ErrorsOk;
  editor::WindowRecord CodeWindow, CodeSections, CodeText, CodeOk;
};
extern TWindows W;

// Which OpenGL window may draw: the preview, or the projections while their window is open.
enum class TGlOwner { Preview, Projections };
extern TGlOwner GlOwner;

// Builds every window, opens the command-line file; false when no window could be made.
bool CreateVitral(const std::vector<std::string>& args);
// The whole program: CreateVitral, the message loop, the clean-up. Returns the exit code.
int ProgramMain(const std::vector<std::string>& args);
void DestroyVitral();

intptr_t EditorWndProc(editor::THandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// Commands (menus, buttons, accelerators).
void CmdNew();
void CmdOpen();
void CmdSave();
void CmdSaveAs();
void CmdExit();
void CmdShow();
void CmdProjections();
void CmdHelp();
void RepaintPreview();
void RepaintProjections();

// The help window (built from the help text at start; absent without it).
bool LoadHelp(const std::string& text);
bool HelpLoaded();
editor::THandle HelpWindowHandle();

}  // namespace vitral
