// The run-time procedures of the node kinds, as the compiler and the optimiser attach them to nodes.
// The procedures that only move values between nodes are complete here; those that draw or read the
// current tram do nothing until the interpreter and the drawing code land.
#pragma once
#include <cstdint>

#include "models/model.h"

// Static nodes shared by every model: the environment values that drawing fills in (Index -1 .. -12)
// and the property slots of doors and windows (Index -13 .. -24).
constexpr int EnvironmentValueCount = 12;
constexpr int PropertySlotCount = 12;
extern TModelNode EnvironmentValues[EnvironmentValueCount];
extern TModelNode PropertySlots[PropertySlotCount];

// The code of a colour or window command: its first operand rounded half to even. A value that is
// not a number or infinite gives a code that no command knows, so it takes the "other code" branch.
constexpr int32_t UnknownColourCode = INT32_MIN;
int32_t ColourCode(float value);

void RunChildsProc(TModelNode* node);
void InitPropsProc(TModelNode* node);
void VertexProc(TModelNode* node);
void LitVertexProc(TModelNode* node);
void CopyFltProc(TModelNode* node);
void CopyPntProc(TModelNode* node);
void ModelRefProc(TModelNode* node);
void ReturnColorProc(TModelNode* node);
void BackProc(TModelNode* node);
void FrontProc(TModelNode* node);
void FrontBackProc(TModelNode* node);
void ContProc(TModelNode* node);
void CmpFltProc(TModelNode* node);
void CodeColorProc(TModelNode* node);
void GlColorConstProc(TModelNode* node);
void LightColorProc(TModelNode* node);
void NightColorProc(TModelNode* node);
void MainColorProc(TModelNode* node);
void WindowColorProc(TModelNode* node);
void WindowColorConstProc(TModelNode* node);
void SelLColorProc(TModelNode* node);
void SelWColorProc(TModelNode* node);
void PrimitiveProc(TModelNode* node);
void FixedPrimitiveProc(TModelNode* node);
void GlassProc(TModelNode* node);
void DoorCountProc(TModelNode* node);
void DoorTypeProc(TModelNode* node);
void WindowMaskProc(TModelNode* node);
void PushPopProc(TModelNode* node);
void TranslateProc(TModelNode* node);
void ScaleProc(TModelNode* node);
void TransformProc(TModelNode* node);
void RotateProc(TModelNode* node);
void ShowProc(TModelNode* node);
