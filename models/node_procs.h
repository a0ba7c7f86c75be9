// The model interpreter: the run-time procedure of every node kind, as the compiler and the optimiser
// attach them to nodes, and the running of a model call. Drawing goes through platform::Gl(); the
// colour state lives in the drawing state of the tram being drawn for (CurrentTrum).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "models/draw_state.h"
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

// ---- the state of drawing (one drawing thread, plain globals) ----

extern TDrawState* CurrentTrum;  // the tram models are drawn for; set by SetCurrentTrum
extern double LightLevel;        // brightness factor of every ordinary colour
extern double DefaultLineWidth;  // the view's normal line width, put back after each draw
extern bool CullFaces;           // face culling allowed at all
extern int32_t PolygonCount;     // primitives drawn since the draw began
extern int32_t VertexCount;      // vertices sent since the current primitive began
extern int32_t CallDepth;        // nesting of RunModel
// Per draw: the car is drawn back to front, and its indicator lamps as the model sees them.
extern bool ModelReversed, ModelIndicatorLeft, ModelIndicatorRight;

constexpr int32_t MaxCallDepth = 100;
// Model calls in one top-level draw. The depth limit bounds how deep calls go, not how many there
// are: a model that calls itself twice would make 2^depth calls and hold the frame for ever.
constexpr int32_t MaxModelCalls = 16384;

// A fault of a model met while it runs. The draw that meets it reports it and goes on with the next
// model.
struct TModelFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Door/position code of a cont: 0 head, 1 tail, 2 both, 3 middle; plus 4 when drawn reversed.
int32_t DoorLightCode();

// Runs a model with the argument values args[start..]. A model already running further up runs on a
// copy, so recursion keeps each level's arguments apart. Beyond MaxCallDepth nested calls, or
// MaxModelCalls calls in the draw, the call is not made: the message is posted once per draw and
// OnCallDepthExceeded is called.
void RunModel(TModel* model, const ARModelNode& args, size_t start);
// A new top-level draw: the call budget is full again and the depth-limit message may be posted again.
void ResetCallDepthReport();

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
