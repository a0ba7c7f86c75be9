// The built-in point and number functions of the model language. Each procedure reads the Values
// of its node's operands (already computed) and writes the node's own Value.
#pragma once
#include <string>

#include "models/model.h"
#include "models/string_map.h"

struct TPointFunctionInfo {
  const char* Name;
  const char* Signature;  // operand letters: p point, f number
  TNodeProc Proc;
};
using TFloatFunctionInfo = TPointFunctionInfo;

constexpr int PointFunctionCount = 12;
constexpr int FloatFunctionCount = 24;
extern const TPointFunctionInfo PointFunctionTable[PointFunctionCount];
extern const TFloatFunctionInfo FloatFunctionTable[FloatFunctionCount];

// Name -> table entry; filled by BuiltinsStartUp before the first model is compiled.
extern TTrie<const TPointFunctionInfo*> PointFunctions;
extern TTrie<const TFloatFunctionInfo*> FloatFunctions;

void BuiltinsStartUp();
void BuiltinsShutDown();

// "pnt3Flt": the point (x, y, z) of three number operands.
void PointMake(TModelNode* node);
