#include "models/node_procs.h"

#include <algorithm>
#include <cmath>

#include "platform/gl_calls.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/report.h"
#include "platform/text1251.h"

TModelNode EnvironmentValues[EnvironmentValueCount];
TModelNode PropertySlots[PropertySlotCount];

TDrawState* CurrentTrum = nullptr;
double LightLevel = 1;
double DefaultLineWidth = 1;
bool CullFaces = false;
int32_t PolygonCount = 0;
int32_t VertexCount = 0;
int32_t CallDepth = 0;
bool ModelReversed = false, ModelIndicatorLeft = false, ModelIndicatorRight = false;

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

// ---- colours ----

namespace {

float Operand(const TModelNode* node, size_t i) { return node->Args[i]->Value[0]; }

void SendColour(const float rgb[3]) { platform::Gl().Color3f(rgb[0], rgb[1], rgb[2]); }

// The current colour := (r, g, b); the lit flag as given; then the colour is sent.
void SetColour(double r, double g, double b, bool lit) {
  TDrawState& t = *CurrentTrum;
  t.CurrentRGB[0] = static_cast<float>(r);
  t.CurrentRGB[1] = static_cast<float>(g);
  t.CurrentRGB[2] = static_cast<float>(b);
  t.Lit = lit;
  SendColour(t.CurrentRGB);
}

// One operand gives (a, a, a), two (a, b, b), three (a, b, c); false for other counts.
bool OperandTriple(const TModelNode* node, double rgb[3]) {
  const size_t n = node->Args.size();
  if (n < 1 || n > 3) return false;
  rgb[0] = Operand(node, 0);
  rgb[1] = Operand(node, n > 1 ? 1 : 0);
  rgb[2] = Operand(node, n > 2 ? 2 : n - 1);
  return true;
}

// An ordinary colour of model values 0..255, scaled by the light.
void LevelColour(const double rgb[3], double out[3], double factor) {
  for (int i = 0; i < 3; ++i) out[i] = rgb[i] / 255 * LightLevel * factor;
}

// The main colour's bytes, shaded by an optional second operand s: above 127 towards white, below
// towards black.
void PackedColourShaded(const TModelNode* node, double factor, double out[3]) {
  const uint32_t packed = static_cast<uint32_t>(CurrentTrum->PackedColour);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<double>((packed >> (8 * i)) & 0xFF) / 255 * factor;
  if (node->Args.size() >= 2) {
    const double s = Operand(node, 1);
    for (int i = 0; i < 3; ++i) {
      if (s > 127) {
        const double h = (255 - s) / 127;
        out[i] = out[i] * h + (1 - h);
      } else {
        out[i] = out[i] * s / 127;
      }
    }
  }
  for (int i = 0; i < 3; ++i) out[i] *= LightLevel;
}

void SetWindowRGB(double r, double g, double b) {
  TDrawState& t = *CurrentTrum;
  t.WindowRGB[0] = static_cast<float>(r);
  t.WindowRGB[1] = static_cast<float>(g);
  t.WindowRGB[2] = static_cast<float>(b);
}

void SetWindowSlots(float code, float window) {
  PropertySlots[2].Value[0] = code;
  PropertySlots[3].Value[0] = window;
}

// The glass colour, also the window colour that each draw starts with.
void GlassColour(double out[3]) {
  const double l = LightLevel;
  if (CurrentTrum->Headlights) out[0] = 0.3, out[1] = 0.3, out[2] = 0.3 * l;
  else out[0] = out[1] = out[2] = 0.3 * l;
}

}  // namespace

void LightColorProc(TModelNode* node) {
  SetColour(Operand(node, 0) / 255.0, Operand(node, 1) / 255.0, Operand(node, 2) / 255.0, true);
}

void NightColorProc(TModelNode* node) {
  const double f = CurrentTrum->Headlights ? 1 : LightLevel * 0.6;
  SetColour(Operand(node, 0) / 255.0 * f, Operand(node, 1) / 255.0 * f, Operand(node, 2) / 255.0 * f, true);
}

// The main colour with a small per-tram jitter: the same tram always gets the same shade.
void MainColorProc(TModelNode* node) {
  const uint32_t saved = platform::RandSeed;
  platform::RandSeed = CurrentTrum->Identity;
  uint32_t packed = 0;
  for (size_t i = 0; i < 3 && i < node->Args.size(); ++i) {
    const double u = platform::Random();
    const int32_t channel = platform::RoundToInt(Operand(node, i) * (0.9 + 0.1 * u));
    packed += static_cast<uint32_t>(channel) << (8 * i);
  }
  platform::RandSeed = saved;
  CurrentTrum->PackedColour = static_cast<int32_t>(packed);
}

void SelLColorProc(TModelNode*) { SendColour(CurrentTrum->CurrentRGB); }
void SelWColorProc(TModelNode*) { SendColour(CurrentTrum->WindowRGB); }

void GlColorConstProc(TModelNode* node) {
  double rgb[3], c[3];
  OperandTriple(node, rgb);
  LevelColour(rgb, c, 1);
  SetColour(c[0], c[1], c[2], true);
}

void CodeColorProc(TModelNode* node) {
  if (node->Args.empty()) return;  // a bare "c" changes nothing, as the optimiser drops it
  TDrawState& t = *CurrentTrum;
  const int32_t code = ColourCode(Operand(node, 0));
  const double l = LightLevel;
  const bool cab = t.CabModel, show = t.ShowSpeed, reversed = ModelReversed;
  const bool byCab = cab && show;
  const bool selfLit = !cab || show;
  // Lamp codes: lit (colour) when on, else the dim unlit colour.
  auto lamp = [&](bool on, double r, double g, double b, double ur, double ug, double ub) {
    if (on) SetColour(r, g, b, true);
    else SetColour(ur, ug, ub, false);
  };
  switch (code) {
    case -1: {
      double c[3];
      PackedColourShaded(node, 1, c);
      SetColour(c[0], c[1], c[2], true);
      break;
    }
    case -2:
      lamp(t.Headlights && (byCab || (!cab && !reversed && t.HeadCar)), 1, 1, 0.6 * l, 0.6 * l, 0.6 * l, 0.6 * l);
      break;
    case -3:
      lamp(t.Headlights && (byCab || (!cab && !reversed && t.TailCar)), 1, 0, 0, 0.6 * l, 0, 0);
      break;
    case -4:
      lamp(t.BrakeLights && (byCab || (!cab && !reversed && t.TailCar)), 1, 0, 0, 0.6 * l, 0, 0);
      break;
    case -5: lamp(ModelIndicatorLeft && selfLit, 1, 0.5, 0, 0.6 * l, 0.3 * l, 0); break;
    case -6: lamp(ModelIndicatorRight && selfLit, 1, 0.5, 0, 0.6 * l, 0.3 * l, 0); break;
    case -7: {
      const double v = show || (!cab && t.SwitchPulse > 0.2) ? 0.2 + 0.8 * t.SwitchPulse : 0.2;
      SetColour(v, v, 0, false);
      break;
    }
    case -8: lamp(t.PassDoorState > 0 && selfLit, 1, 0.5, 0, 0.6 * l, 0.3 * l, 0); break;
    case -9: lamp(t.Headlights && selfLit, 1, 0.5, 0, 0.6 * l, 0.3 * l, 0); break;
    case -34:
      lamp(t.Headlights && (byCab || (!cab && reversed && t.TailCar)), 1, 1, 0.6 * l, 0.6 * l, 0.6 * l, 0.6 * l);
      break;
    case -35:
      lamp(t.Headlights && (byCab || (!cab && reversed && t.HeadCar)), 1, 0, 0, 0.6 * l, 0, 0);
      break;
    case -36:
      lamp(t.BrakeLights && (byCab || (!cab && reversed && t.HeadCar)), 1, 0, 0, 0.6 * l, 0, 0);
      break;
    default:
      if (code >= 0 && code <= 255) {
        double rgb[3], c[3];
        if (OperandTriple(node, rgb)) {
          LevelColour(rgb, c, 1);
          SetColour(c[0], c[1], c[2], true);
          return;
        }
        t.Lit = true;  // more than three values: the colour stays
      }
      SendColour(t.CurrentRGB);  // any other code: the colour is sent again unchanged
      break;
  }
}

void WindowColorProc(TModelNode* node) {
  if (node->Args.empty()) return;  // a bare "wc" leaves the window colour and its slots
  const int32_t code = ColourCode(Operand(node, 0));
  if (code == -4 || code == -3) {
    SetWindowSlots(static_cast<float>(code), 0);
  } else if (code == -2) {
    double c[3];
    GlassColour(c);
    SetWindowRGB(c[0], c[1], c[2]);
    SetWindowSlots(-2, 0);
  } else if (code == -1) {
    double c[3];
    PackedColourShaded(node, 0.9, c);
    SetWindowRGB(c[0], c[1], c[2]);
    SetWindowSlots(-1, 0);
  } else if (code >= 0 && code <= 255) {
    double rgb[3], c[3];
    if (OperandTriple(node, rgb)) {
      LevelColour(rgb, c, 0.9);
      SetWindowRGB(c[0], c[1], c[2]);
    }
    SetWindowSlots(-1, 0);
  } else {
    PropertySlots[3].Value[0] = static_cast<float>(code);  // a window code of its own
  }
}

void WindowColorConstProc(TModelNode* node) {
  double rgb[3], c[3];
  OperandTriple(node, rgb);
  LevelColour(rgb, c, 0.9);
  SetWindowRGB(c[0], c[1], c[2]);
  SetWindowSlots(-1, 0);
}

// Remembers the current colour around its statements (an inlined model that returns its colour).
void ReturnColorProc(TModelNode* node) {
  float saved[3];
  std::copy(CurrentTrum->CurrentRGB, CurrentTrum->CurrentRGB + 3, saved);
  RunChildsProc(node);
  std::copy(saved, saved + 3, CurrentTrum->CurrentRGB);
  SendColour(CurrentTrum->CurrentRGB);
}

// ---- faces ----

namespace {

bool CullingAllowed() {
  const TDrawState& t = *CurrentTrum;
  return !t.CabModel && CullFaces && !(t.Viewed && t.CameraCar);
}

}  // namespace

void BackProc(TModelNode*) {
  if (!CullingAllowed()) return;
  platform::Gl().Enable(platform::glCullFaceCap);
  platform::Gl().CullFace(platform::glFront);
}

void FrontProc(TModelNode*) {
  if (!CullingAllowed()) return;
  platform::Gl().Enable(platform::glCullFaceCap);
  platform::Gl().CullFace(platform::glBack);
}

void FrontBackProc(TModelNode*) {
  if (CullingAllowed()) platform::Gl().Disable(platform::glCullFaceCap);
}

// ---- conditional blocks ----

int32_t DoorLightCode() {
  const TDrawState& t = *CurrentTrum;
  int32_t code = t.HeadCar ? (t.TailCar ? 2 : 0) : (t.TailCar ? 1 : 3);
  return ModelReversed ? code + 4 : code;
}

// [contNum, contDir, contFlt, statements...]: position and route must match, then any condition.
void ContProc(TModelNode* node) {
  if (node->Args.size() < 3) return;
  const TModelNode* num = node->Args[0];
  const TModelNode* dir = node->Args[1];
  TModelNode* flt = node->Args[2];
  if (!dir->CondSet.Empty() && !dir->CondSet.Has(DoorLightCode())) return;
  if (!num->CondSet.Empty()) {
    const int64_t route = int64_t{CurrentTrum->RouteDigit} * 16 + CurrentTrum->RouteSuffix;
    if (route < 0 || route > 255 || !num->CondSet.Has(static_cast<int32_t>(route))) return;
  }
  flt->Pass = flt->Args.empty();
  for (TModelNode* entry : flt->Args) {
    if (entry->Proc) entry->Proc(entry);
    if (flt->Pass) break;
  }
  if (!flt->Pass) return;
  for (size_t i = 3; i < node->Args.size(); ++i) {
    TModelNode* child = node->Args[i];
    if (child->Proc) child->Proc(child);
  }
}

// ---- primitives ----

namespace {

void CountPolygons(int32_t mode, int32_t vertices) {
  if (mode == platform::glTriangles) PolygonCount += vertices / 3;
  else if (mode == platform::glQuads) PolygonCount += vertices / 4;
  else if (mode == platform::glPolygon) PolygonCount += 1;
}

}  // namespace

void VertexProc(TModelNode* node) {
  platform::Gl().Vertex3fv(node->Args[0]->Value);
  ++VertexCount;
}

// A vertex of a points block: drawn only while the lamp colour before it is lit.
void LitVertexProc(TModelNode* node) {
  if (CurrentTrum->Lit) platform::Gl().Vertex3fv(node->Args[0]->Value);
}

void PrimitiveProc(TModelNode* node) {
  platform::Gl().Begin(static_cast<platform::TGlEnum>(node->Mode));
  VertexCount = 0;
  try {
    RunChildsProc(node);
  } catch (...) {
    platform::Gl().End();  // the rest of the frame must not land inside the primitive
    throw;
  }
  CountPolygons(node->Mode, VertexCount);
  platform::Gl().End();
}

// A primitive whose children are its point nodes: no procedure call per vertex.
void FixedPrimitiveProc(TModelNode* node) {
  platform::TGlCalls& gl = platform::Gl();
  gl.Begin(static_cast<platform::TGlEnum>(node->Mode));
  for (const TModelNode* point : node->Args) gl.Vertex3fv(point->Value);
  gl.End();
  CountPolygons(node->Mode, static_cast<int32_t>(node->Args.size()));
}

// Window glass: not drawn from inside the car the camera rides in, nor in a cab.
void GlassProc(TModelNode* node) {
  const TDrawState& t = *CurrentTrum;
  if ((t.Viewed && t.CameraCar) || t.CabModel) return;
  double c[3];
  GlassColour(c);
  platform::TGlCalls& gl = platform::Gl();
  gl.Color3f(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
  gl.Begin(platform::glPolygon);
  for (const TModelNode* point : node->Args) gl.Vertex3fv(point->Value);
  gl.End();
  PolygonCount += 1;
  SendColour(t.CurrentRGB);
}

// ---- transforms ----

void PushPopProc(TModelNode* node) {
  platform::Gl().PushMatrix();
  try {
    RunChildsProc(node);
  } catch (...) {
    platform::Gl().PopMatrix();
    throw;
  }
  platform::Gl().PopMatrix();
}

// Points are kept as (x, z, y): the language's (x, y, z) is (s0, s2, s1).
void TranslateProc(TModelNode* node) {
  const float* p = node->Args[0]->Value;
  platform::Gl().Translatef(p[0], p[2], p[1]);
}

void ScaleProc(TModelNode* node) {
  const float* p = node->Args[0]->Value;
  platform::Gl().Scalef(p[0], p[2], p[1]);
}

// (o, a, b, c): the axes a - o, b - o, c - o and the origin o, in stored order.
void TransformProc(TModelNode* node) {
  const float* o = node->Args[0]->Value;
  float m[16] = {};
  for (int col = 0; col < 3; ++col) {
    const float* p = node->Args[col + 1]->Value;
    for (int row = 0; row < 3; ++row) m[col * 4 + row] = p[row] - o[row];
  }
  for (int row = 0; row < 3; ++row) m[12 + row] = o[row];
  m[15] = 1;
  platform::Gl().MultMatrixf(m);
}

void RotateProc(TModelNode* node) {
  const float* q = node->Args[1]->Value;
  platform::Gl().Rotatef(node->Args[0]->Value[0], q[0], q[2], q[1]);
}

// ---- model calls ----

namespace {

bool CallDepthReported = false;
int32_t ModelCalls = 0;  // calls made in this top-level draw

void ReportCallDepth(TModel* model) {
  if (CallDepthReported) return;
  CallDepthReported = true;  // once per draw, however many calls overflow
  if (OnCallDepthExceeded) OnCallDepthExceeded();
  if (model->DepthReported) return;  // and once per model while it stays loaded
  model->DepthReported = true;
  platform::PostError(platform::FromUtf8("Превышение допустимой глубины вызова модели!\r\n") +
                      platform::FromUtf8("\r\nПоследняя модель: ") + model->Name);
}

}  // namespace

void ResetCallDepthReport() {
  CallDepthReported = false;
  ModelCalls = 0;
}

void RunModel(TModel* model, const ARModelNode& args, size_t start) {
  if (CallDepth >= MaxCallDepth || ModelCalls >= MaxModelCalls) {
    ReportCallDepth(model);
    return;
  }
  ++ModelCalls;
  ++CallDepth;
  TModel* m = model;
  const bool copy = model->Running;
  if (copy) {
    m = new TModel;
    CopyModel(*model, *m);
  } else {
    model->Running = true;
  }
  try {
    for (size_t i = start; i < args.size(); ++i) {
      const size_t k = i - start;
      if (k >= model->Args.size() || k >= model->Signature.size() || !model->Args[k]->IsArg) continue;
      const TModelNode* given = args[i];
      TModelNode* own = m->Args[k];
      switch (model->Signature[k]) {
        case 'f': own->Value[0] = given->Value[0]; break;
        case 'm': own->Model = given->Model; break;
        case 'p': std::copy(given->Value, given->Value + 3, own->Value); break;
        default: break;
      }
    }
    if (m->Root && m->Root->Proc) {
      if (m->ReturnColor) {
        float saved[3];
        std::copy(CurrentTrum->CurrentRGB, CurrentTrum->CurrentRGB + 3, saved);
        m->Root->Proc(m->Root);
        std::copy(saved, saved + 3, CurrentTrum->CurrentRGB);
        SendColour(CurrentTrum->CurrentRGB);
      } else {
        m->Root->Proc(m->Root);
      }
    }
  } catch (...) {
    --CallDepth;
    if (copy) DisposeModel(m);
    else model->Running = false;
    throw;
  }
  --CallDepth;
  if (copy) DisposeModel(m);
  else model->Running = false;
}

void ShowProc(TModelNode* node) {
  if (node->Model) RunModel(node->Model, node->Args, 0);
}
