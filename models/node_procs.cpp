#include "models/node_procs.h"

#include <cmath>

#include "platform/numeric.h"

TModelNode EnvironmentValues[EnvironmentValueCount];
TModelNode PropertySlots[PropertySlotCount];

int32_t ColourCode(float value) {
  if (!std::isfinite(value)) return UnknownColourCode;
  return platform::RoundToInt(value);  // saturates: far codes stay far outside every branch
}

// ---- value moves ----

void RunChildsProc(TModelNode* node) {
  for (TModelNode* child : node->Args)
    if (child->Proc) child->Proc(child);
}

void CopyFltProc(TModelNode* node) { node->Value[0] = node->Args[0]->Value[0]; }

void CopyPntProc(TModelNode* node) {
  for (int i = 0; i < 3; ++i) node->Value[i] = node->Args[0]->Value[i];
}

// Hands the referenced model to every node that calls through this name.
void ModelRefProc(TModelNode* node) {
  for (TModelNode* user : node->Args) user->Model = node->Model;
}

// Door type 0, four doors, window code -2, window mask 0.03 everywhere.
void InitPropsProc(TModelNode*) {
  static const float defaults[PropertySlotCount] = {0, 4, -2, 0, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f};
  for (int i = 0; i < PropertySlotCount; ++i) PropertySlots[i].Value[0] = defaults[i];
}

void DoorTypeProc(TModelNode* node) { PropertySlots[0].Value[0] = node->Args[0]->Value[0]; }
void DoorCountProc(TModelNode* node) { PropertySlots[1].Value[0] = node->Args[0]->Value[0]; }

// Operand i goes to slot 4 + i; operands after the eighth all land in slot 11.
void WindowMaskProc(TModelNode* node) {
  for (size_t i = 0; i < node->Args.size(); ++i) {
    const size_t slot = i + 4 < PropertySlotCount ? i + 4 : PropertySlotCount - 1;
    PropertySlots[slot].Value[0] = node->Args[i]->Value[0];
  }
}

// [contFlt, expression]: the first condition above zero passes the block.
void CmpFltProc(TModelNode* node) {
  TModelNode* flt = node->Args[0];
  if (!flt->Pass) flt->Pass = node->Args[1]->Value[0] > 0;
}

// ---- drawing: lands with the interpreter ----

void VertexProc(TModelNode*) {}
void LitVertexProc(TModelNode*) {}
void ReturnColorProc(TModelNode* node) { RunChildsProc(node); }
void BackProc(TModelNode*) {}
void FrontProc(TModelNode*) {}
void FrontBackProc(TModelNode*) {}
void ContProc(TModelNode*) {}
void CodeColorProc(TModelNode*) {}
void GlColorConstProc(TModelNode*) {}
void LightColorProc(TModelNode*) {}
void NightColorProc(TModelNode*) {}
void MainColorProc(TModelNode*) {}
void WindowColorProc(TModelNode*) {}
void WindowColorConstProc(TModelNode*) {}
void SelLColorProc(TModelNode*) {}
void SelWColorProc(TModelNode*) {}
void PrimitiveProc(TModelNode*) {}
void FixedPrimitiveProc(TModelNode*) {}
void GlassProc(TModelNode*) {}
void PushPopProc(TModelNode* node) { RunChildsProc(node); }
void TranslateProc(TModelNode*) {}
void ScaleProc(TModelNode*) {}
void TransformProc(TModelNode*) {}
void RotateProc(TModelNode*) {}
void ShowProc(TModelNode*) {}
