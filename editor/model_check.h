// Every model command compiles the edited text through CheckModel first. Here also the errors
// window's "Понял", the comment finder and the reverser of the "Правка" menu. The windows
// themselves belong to the main window: it installs the procedures that show and close them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/preview.h"
#include "models/model.h"


// Comment ranges of the last search, as offsets of the editor's text.
extern std::vector<int32_t> CommentStarts, CommentEnds;

// What the commands show; the main window installs these.
struct TCheckWindows {
  std::function<void(const std::string& text1251, const std::string& caption1251)> ShowErrors;
  std::function<void()> CloseTop;  // closes the top window of the modal stack
  std::function<void(const std::vector<std::string>& lines1251)> ShowFindList;
  std::function<int()> FindListSelection;  // -1: none
};
extern TCheckWindows CheckWindows;

void PrepareModelCheck();
bool CheckModel(bool showSuccess);
void ShowErrorsWindow(const std::string& text, const std::string& caption);

void CmdErrors();
void CmdErrorsOk();
void CmdFindComment();
void AddCommentRange(int32_t start, int32_t end);
void CmdFindSelect();
void CmdFindCancel();
void CmdReverse();

struct TCommentEntry {
  std::string Text;  // from the '/' to the line's end
  int32_t Start, End;
};
// Every line's first comment, with offsets into the text (CR LF counts two).
std::vector<TCommentEntry> FindComments(const std::string& text);
// The runs of word and of blank characters in reverse order, each run's own characters kept.
std::string ReverseTokens(const std::string& text);
