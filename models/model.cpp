/*
 * Manages the lifetime of model nodes and models: NewNode places each node in its model's Nodes
 * array at its own Index, CopyModel deep-copies a model by those indexes, and ClearModel and
 * DisposeModel free what NewNode made. Also turns node values into text with three decimals.
 */
#include "models/model.h"

#include <cmath>
#include <cstdio>

#include "platform/numeric.h"

TModelNode* NewNode(TModel& model) {
  // When full, the array grows by half plus three: size 0 becomes 3, then 7, then 13.
  if (static_cast<int64_t>(model.Nodes.size()) - 1 < model.NodeCount)
    model.Nodes.resize(model.NodeCount + model.Nodes.size() / 2 + 3, nullptr);
  TModelNode* node = new TModelNode;
  node->Index = model.NodeCount;
  model.Nodes[model.NodeCount++] = node;
  return node;
}

void AppendNode(ARModelNode& list, TModelNode* node) { list.push_back(node); }

static TModelNode* RemapNodeRef(const TModel& dst, TModelNode* node) {
  // A node maps to the copy's node with the same Index; negative or out-of-range indexes keep the
  // original pointer.
  if (node == nullptr || node->Index < 0 || node->Index >= dst.NodeCount) return node;  // static nodes stay shared
  return dst.Nodes[node->Index];
}

void CopyModel(const TModel& src, TModel& dst) {
  // Index is saved because the whole-record assignment below overwrites it, and dst's own nodes
  // are freed first so none leak.
  const int32_t index = dst.Index;
  ClearModel(dst);
  dst = src;
  dst.Index = index;
  // The copy starts not running, even when copied from a model that is being run.
  dst.Running = false;
  dst.Nodes.assign(src.NodeCount, nullptr);
  for (int32_t i = 0; i < src.NodeCount; ++i) dst.Nodes[i] = new TModelNode(*src.Nodes[i]);
  for (int32_t i = 0; i < src.NodeCount; ++i) {
    for (TModelNode*& child : dst.Nodes[i]->Args) {
      TModelNode* mapped = RemapNodeRef(dst, child);
      if (mapped != child && mapped->Kind == nkShow) mapped->Resolved = false;  // the copy resolves its calls anew
      child = mapped;
    }
  }
  dst.Root = src.Root ? RemapNodeRef(dst, src.Root) : nullptr;
  for (TModelNode*& arg : dst.Args) arg = RemapNodeRef(dst, arg);
}

void ClearModel(TModel& model) {
  for (int32_t i = 0; i < model.NodeCount && i < static_cast<int32_t>(model.Nodes.size()); ++i) delete model.Nodes[i];
  model.Nodes.clear();
  model.Args.clear();
  model.NodeCount = 0;
  model.Root = nullptr;
}

void DisposeModel(TModel* model) {
  if (!model) return;
  ClearModel(*model);
  delete model;
}

bool AllArgsConst(const ARModelNode& list) {
  for (const TModelNode* n : list)
    if (!n->Const) return false;
  return true;
}

// Fixed three decimals as printf rounds them, without printf for the common sizes: a Single times
// 1000 is exact in a double, so rounding it half to even gives the digits printf would print.
std::string FormatValue(float v) {
  const double scaled = static_cast<double>(v) * 1000;
  if (std::isfinite(scaled) && std::fabs(scaled) < 1e15) {
    // Padding to at least four digits always leaves an integer digit: 0.0625 scales to 62.5,
    // rounds to 62 and prints 0.062, as printf does.
    const int64_t units = platform::RoundToInt64(std::fabs(scaled));
    char digits[32];
    int n = 0;
    int64_t u = units;
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u > 0 || n < 4);
    std::string text;
    text.reserve(n + 2);
    // signbit keeps the minus of negative values that round to zero, so -0.0001 prints -0.000.
    if (std::signbit(v)) text += '-';
    for (int i = n - 1; i >= 3; --i) text += digits[i];
    text += '.';
    for (int i = 2; i >= 0; --i) text += digits[i];
    return text;
  }
  // Non-finite and very large values go through printf instead.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  return buf;
}

std::string NodeValueText(const TModelNode& node) {
  std::string text = node.IsArg ? "arg " : "";
  switch (node.Kind) {
    case nkFloatConst: case nkFloatExpr:
      text += FormatValue(node.Value[0]);
      break;
    case nkPointConst: case nkPointExpr:  // stored (x, z, y), shown x y z
      text += FormatValue(node.Value[0]) + ' ' + FormatValue(node.Value[2]) + ' ' + FormatValue(node.Value[1]);
      break;
    case nkModelRef:
      if (node.Model) text += node.Model->Name;
      break;
    default:
      break;
  }
  return text;
}
