/*
 * Builds text listings of the model library's node trees and hands them to the code window.
 * BuildModelListing makes one section per ModelList slot: a label with the model's number, name
 * and arguments, then a text that repeats them and ends in a full dump of the model's root.
 * ShowCodeWindow keeps the sections in CodeSections and passes them to the installed window
 * procedure, if there is one. The two internal-code commands set InlineModels and then check and
 * list the model.
 */
#include "editor/code_views.h"

#include <cstdio>
#include <unordered_set>

#include "editor/model_check.h"
#include "models/library.h"
#include "models/optimiser.h"
#include "platform/text1251.h"

TByteCodes CodeSections;
std::function<void(const TByteCodes&, const std::string&)> ShowCodeWindowProc;

namespace {

// The index is printed as unsigned in eight hex digits, so 26 gives id0000001A and -1 gives
// idFFFFFFFF.
std::string HexId(int32_t index) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<uint32_t>(index));
  return std::string("id") + buffer;
}

// A node met again on its own path would list forever: it is listed once and not descended into.
void Dump(TModelNode* node, const std::string& indent, bool full, std::string& text,
          std::unordered_set<const TModelNode*>& path) {
  if (!node) return;
  // This overwrites a constant node's stored name with its value text before it is printed.
  if (node->Kind == nkFloatConst || node->Kind == nkPointConst) node->Name = NodeValueText(*node);
  const std::string unused = node->Unreferenced ? "UNUSED" : "";
  // A short entry is the child of a node that is not a container: an 11-column gap, then the
  // indent and the quoted name, with its arguments left out.
  if (!full) {
    text += "\r\n" + std::string(11, ' ') + indent + HexId(node->Index) + " \"" + node->Name + "\"" + unused;
    return;
  }
  text += "\r\n" + HexId(node->Index) + indent + " " + node->Name + unused;
  if (!path.insert(node).second) return;
  const bool statements = IsContainerKind(node->Kind);
  for (TModelNode* child : node->Args) Dump(child, "  " + indent, statements, text, path);
  // The node leaves the path after its children, so a node shared by two branches is still listed
  // in full under each.
  path.erase(node);
}

}  // namespace

void DumpModelNode(TModelNode* node, const std::string& indent, bool full, std::string& text) {
  std::unordered_set<const TModelNode*> path;
  Dump(node, indent, full, text, path);
}

void BuildModelListing(TByteCodes& sections) {
  // A null slot keeps an empty section, so each section's index matches its model's position in
  // ModelList.
  sections.assign(ModelList.size(), {});
  for (size_t i = 0; i < ModelList.size(); ++i) {
    TModel* m = ModelList[i];
    TByteCodeItem& item = sections[i];
    if (!m) continue;
    const std::string number = std::to_string(i);
    item.Label = number + " " + m->Name;
    item.Text = "\r\n" + m->Name + " " + number;
    if (!m->Args.empty()) {
      item.Label += "(";
      item.Text += "\r\nargs:";
      for (size_t a = 0; a < m->Args.size(); ++a) {
        const TModelNode* arg = m->Args[a];
        // Arguments that are parameters show as *.
        const std::string value = arg->IsArg ? "*" : NodeValueText(*arg);
        if (a > 0) item.Label += ", ";
        item.Label += value;
        item.Text += "\r\n  " + value;
      }
      item.Label += ")";
    }
    DumpModelNode(m->Root, "", true, item.Text);
  }
}

void ShowCodeWindow(const TByteCodes& sections, const std::string& caption) {
  CodeSections = sections;
  if (ShowCodeWindowProc) ShowCodeWindowProc(CodeSections, caption);
}

namespace {

void ShowListing() {
  if (!CheckModel(false)) return;
  TByteCodes sections;
  BuildModelListing(sections);
  ShowCodeWindow(sections, platform::FromUtf8("Внутренний код модели"));
}

}  // namespace

void CmdInternalCode() {
  InlineModels = true;
  ShowListing();
}

void CmdInternalCodeBv() {
  InlineModels = false;
  ShowListing();
}

void CmdValues() {
  if (CheckModel(false)) ShowErrorsWindow(CheckedModel->ValuesText, platform::FromUtf8("Значения"));
}
