// What the compiler made of the text: the internal code of every model the check loaded, one
// section per model, and the table of named values. The code window shows the sections in a combo
// box above a text box; the values go to the errors window under "Значения".
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "models/model.h"

struct TByteCodeItem {
  std::string Label;  // shown in the combo box
  std::string Text;   // shown in the text box
};
using TByteCodes = std::vector<TByteCodeItem>;

extern TByteCodes CodeSections;

// The main window installs how the code window shows its sections.
extern std::function<void(const TByteCodes& sections, const std::string& caption1251)> ShowCodeWindowProc;

void BuildModelListing(TByteCodes& sections);
void DumpModelNode(TModelNode* node, const std::string& indent, bool full, std::string& text);

void CmdInternalCode();
void CmdInternalCodeBv();
void CmdValues();
void ShowCodeWindow(const TByteCodes& sections, const std::string& caption);
