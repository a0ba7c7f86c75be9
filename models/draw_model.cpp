/*
 * Draws a model for the draw state set through SetCurrentTrum; nothing is drawn until a non-null
 * state has been set. DrawModel loads the environment values from that state, sets window colour,
 * light, indicator mirroring and face culling, runs the model through RenredModel, then restores
 * the colour, line width, light and culling. RenredModel runs the root node's procedure, limits
 * nesting and reports an exception once per model.
 */
#include "models/draw_model.h"

#include "platform/gl_calls.h"
#include "platform/report.h"

namespace {

constexpr int MaxRenderDepth = 100;
// Counts nested RenredModel calls; a call made once it exceeds MaxRenderDepth returns without
// drawing.
int RenderDepth = 0;

constexpr double DegreesPerRadian = 57.29577951308232;

// "light", "passdoorstate", ... "random", in the order of the environment names.
void FillEnvironment(const TDrawState& t) {
  const double values[EnvironmentValueCount] = {
      LightLevel,
      t.PassDoorState,
      t.DriverDoorState,
      static_cast<double>(t.RouteDigit) + 1,
      static_cast<double>(t.RouteSuffix) - 1,
      DayAngle * DegreesPerRadian,
      t.ShowSpeed ? t.Speed * 90 : -1,
      t.Controller,
      t.MetersPerPixel,
      t.Headlights ? 1.0 : 0.0,
      t.TripDistance,
      static_cast<double>(t.RandomSeed),
  };
  // Each value is narrowed to float into the first slot of its environment node.
  for (int i = 0; i < EnvironmentValueCount; ++i) EnvironmentValues[i].Value[0] = static_cast<float>(values[i]);
}

}  // namespace

void SetCurrentTrum(TDrawState* trum) {
  // A null argument keeps the previously set state.
  if (trum) CurrentTrum = trum;
}

void RenredModel(TModel* model) {
  if (!model || !CurrentTrum) return;
  if (RenderDepth > MaxRenderDepth) return;
  // Only the outermost call resets the call-depth report.
  if (RenderDepth == 0) ResetCallDepthReport();
  ++RenderDepth;
  model->Running = true;
  try {
    if (model->Root && model->Root->Proc) model->Root->Proc(model->Root);
    if (model->ReturnColor) platform::Gl().Color3f(0, 0, 0);
  } catch (const std::exception& e) {
    if (!model->FaultReported) {  // once per model, not once per frame
      model->FaultReported = true;
      platform::PostError("Error in Models.RenredModel!\r\n" + std::string(e.what()) + "\r\nModel.Name = " +
                          model->Name + "\r\n.");
    }
  }
  model->Running = false;  // also after a fault: later draws run the model itself, not copies
  --RenderDepth;
}

// With direct set, none of the environment, light, colour or culling setup is done or restored.
void DrawModel(TModel* model, bool direct) {
  if (!model || !CurrentTrum) return;
  if (direct) {
    RenredModel(model);
    return;
  }
  TDrawState& t = *CurrentTrum;
  platform::TGlCalls& gl = platform::Gl();
  FillEnvironment(t);
  const double savedLight = LightLevel;
  t.Lit = false;
  gl.Color3f(0, 0, 0);
  t.CabModel = model->IsCab;
  if (t.Headlights) {
    t.WindowRGB[0] = t.WindowRGB[1] = 0.3f;
    t.WindowRGB[2] = static_cast<float>(0.3 * LightLevel);
  } else {
    t.WindowRGB[0] = t.WindowRGB[1] = t.WindowRGB[2] = static_cast<float>(0.3 * LightLevel);
  }
  // Only double-sided, non-cab models are mirrored; then the indicators swap, so a reversed tram's
  // right indicator drives the model's left one.
  ModelReversed = t.Reversed && !t.CabModel && model->DoubleSided;
  ModelIndicatorLeft = ModelReversed ? t.IndicatorRight : t.IndicatorLeft;
  ModelIndicatorRight = ModelReversed ? t.IndicatorLeft : t.IndicatorRight;
  // Light is raised to at least 0.3 and restored after the draw.
  if (t.Viewed && t.Headlights && LightLevel < 0.3) LightLevel = 0.3;  // the rider's own lamps at night
  // Front faces are culled except for cab models and the viewed camera car.
  if (!t.CabModel && CullFaces && !(t.Viewed && t.CameraCar)) {
    gl.Enable(platform::glCullFaceCap);
    gl.CullFace(platform::glFront);
  } else {
    gl.Disable(platform::glCullFaceCap);
  }
  PolygonCount = 0;
  gl.LineWidth(static_cast<float>(t.LineWidth));
  const int32_t savedColour = t.PackedColour;
  RenredModel(model);
  t.PackedColour = savedColour;  // "mc" holds for this draw only
  gl.LineWidth(static_cast<float>(DefaultLineWidth));
  LightLevel = savedLight;
  gl.Disable(platform::glCullFaceCap);
}
