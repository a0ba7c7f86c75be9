/*
 * Draws the checked model for the editor's preview and projections windows through platform::Gl().
 * The global PreviewTram carries the lamp, door, route and car state that DrawModel reads through
 * SetCurrentTrum. PaintPreview copies the controls into that tram on every frame, paints ground
 * and sky in screen coordinates, then draws the model under a perspective camera placed by
 * CameraAngle and CameraDistance, which the four Cmd functions step. PaintProjections draws the
 * same model six times side by side at a fixed scale. Neither paint draws a model until
 * CreatePreviewTram has run and CheckedModel is set.
 */
#include "editor/preview.h"

#include <cmath>
#include <algorithm>

#include "editor/caption.h"
#include "models/compiler.h"
#include "models/draw_model.h"
#include "models/node_procs.h"
#include "platform/clock.h"
#include "platform/gl_calls.h"
#include "platform/text1251.h"

// Owned here: made by CreatePreviewTram and deleted by FreePreviewTram.
TTrum* PreviewTram = nullptr;
TModel* CheckedModel = nullptr;
double CameraAngle = 0;
// Negative, so the camera stands in front of the model; CmdZoomIn moves it towards zero.
double CameraDistance = -10;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int ControlRows = 40;  // the two rows of controls under the picture

// gluPerspective's matrix, multiplied onto the model-view stack as the views of this system do.
void Perspective(double fovyDegrees, double aspect, double zNear, double zFar) {
  // f is the cotangent of half the field of view: at 90 degrees f = 1, so with aspect 2 the x
  // scale m[0] is 0.5.
  const double f = 1.0 / std::tan(fovyDegrees * Pi / 360.0);
  float m[16] = {};
  m[0] = static_cast<float>(f / aspect);
  m[5] = static_cast<float>(f);
  // The matrix is column-major: m[11] = -1 puts -z into w, and m[10], m[14] map zNear to -1 and
  // zFar to +1 in depth.
  m[10] = static_cast<float>((zFar + zNear) / (zNear - zFar));
  m[11] = -1;
  m[14] = static_cast<float>(2 * zFar * zNear / (zNear - zFar));
  platform::Gl().MultMatrixf(m);
}

void Quad(float x0, float y0, float x1, float y1, float z) {
  platform::TGlCalls& gl = platform::Gl();
  // Corners go counter-clockwise when x0 < x1 and y0 < y1, so the quad faces the viewer.
  gl.Begin(platform::glQuads);
  gl.Vertex3f(x0, y0, z);
  gl.Vertex3f(x1, y0, z);
  gl.Vertex3f(x1, y1, z);
  gl.Vertex3f(x0, y1, z);
  gl.End();
}

}  // namespace

void CreatePreviewTram() {
  // Any earlier tram is freed first, so a second call does not leak it.
  FreePreviewTram();
  PreviewTram = new TTrum();
  TTrum& t = *PreviewTram;
  t.RouteDigit = 3;  // the route "44"
  t.RouteSuffix = 5;
  t.PassDoorState = 0;
  t.BrakeLights = 1;
  t.IndicatorLeft = 1;
  t.IndicatorRight = 1;
  t.Headlights = 0;
  t.Reversed = 0;
  t.SyncDrawState();
  // Written on Draw after SyncDrawState, so these start values are not taken from the tram's own
  // fields.
  t.Draw.PackedColour = 0x5500;
  t.Draw.HeadCar = 1;
  t.Draw.MiddleCar = 0;
  t.Draw.TailCar = 1;
  // The drawing code finds the current tram through this pointer, so FreePreviewTram must clear it
  // before deleting.
  SetCurrentTrum(&t.Draw);
}

void FreePreviewTram() {
  // The global is cleared before the delete, so it never points into a freed tram.
  if (PreviewTram && CurrentTrum == &PreviewTram->Draw) CurrentTrum = nullptr;
  delete PreviewTram;
  PreviewTram = nullptr;
}

double ApplyPreviewControls(const TPreviewControls& c, TTrum& tram) {
  // Maps the slider's 0..100 onto 0.2..1.0; for example, position 50 gives 0.6.
  const double light = c.LightPosition / 100.0 * 0.8 + 0.2;
  // Headlights come on below 0.45, which means slider positions 0..31 (31 gives 0.448, 32 gives
  // 0.456).
  tram.Headlights = light < 0.45;
  // Slider 100 (closed) gives 0, the value CreatePreviewTram starts with; slider 0 gives 1.
  tram.PassDoorState = 1 - c.DoorPosition / 100.0;
  tram.Reversed = c.Reverse;
  int32_t code = 0;
  ParseRouteCode(c.Route, code);  // an unknown text still gives the routine's code
  // The route code packs the digit in bits 4..7 and the suffix in bits 0..3; for example, 0x35
  // would give digit 3 and suffix 5, the start values.
  tram.RouteDigit = static_cast<uint8_t>(code >> 4 & 15);
  tram.RouteSuffix = static_cast<uint8_t>(code & 15);
  tram.SyncDrawState();
  tram.Draw.HeadCar = c.Head;
  tram.Draw.TailCar = c.Tail;
  // The middle car is shown only when neither end is chosen.
  tram.Draw.MiddleCar = !c.Head && !c.Tail;
  return light;
}

double ClockAngle() {
  // A fraction of the day: (h * 3600 + m * 60 + s + ms / 1000) / 43200 * pi.
  return platform::TimeOfDay() * 86400.0 / 43200.0 * Pi;
}

void ResetPropertySlots() { InitPropsProc(nullptr); }

void PreviewViewport(int clientWidth, int clientHeight, int& x, int& y, int& width, int& height) {
  // With an odd width the right half takes the extra pixel; for example, 801 gives x 400 and width
  // 401.
  x = clientWidth / 2;
  // OpenGL counts y from the bottom, so starting at ControlRows leaves the two rows of controls
  // clear.
  y = ControlRows;
  width = clientWidth - clientWidth / 2;
  height = clientHeight - ControlRows;
}

void PaintPreview(int x, int y, int width, int pictureHeight, const TPreviewControls& controls) {
  platform::TGlCalls& gl = platform::Gl();
  gl.Viewport(x, y, width, pictureHeight);
  gl.Disable(platform::glDepthTestCap);
  // The depth of the last frame must not hide the ground, the sky or this frame's model.
  gl.Clear(platform::glColorBufferBit | platform::glDepthBufferBit);

  if (PreviewTram && CheckedModel) {
    TDrawState& d = PreviewTram->Draw;
    // At a zero distance the scale formula below would divide by the model's length alone, so the
    // default width is used instead.
    if (std::fabs(CameraDistance) <= 1e-7) d.LineWidth = DefaultLineWidth;
    else d.LineWidth = std::fabs(0.5 * pictureHeight / (CameraDistance + CheckedModel->FLen[0]));
    // Taken before the cap, so MetersPerPixel keeps the true scale; for example, height 360,
    // distance -10 and a length of 15 give 0.5 * 360 / 5 = 36 pixels a metre.
    d.MetersPerPixel = 1 / d.LineWidth;
    if (d.LineWidth > DefaultLineWidth) d.LineWidth = DefaultLineWidth;
  }

  // Ground and sky are drawn in normalized device coordinates, before the perspective is applied,
  // so each fills half of the viewport.
  gl.LoadIdentity();
  // The same mapping as in ApplyPreviewControls, so the sky dims with the light slider.
  LightLevel = controls.LightPosition / 100.0 * 0.8 + 0.2;
  const auto l = static_cast<float>(LightLevel);
  gl.Color3f(0.2f * l, 0.1f * l, 0);  // ground
  Quad(-1, -1, 1, 0, 0);
  gl.Color3f(0.2f * l, 0.5f * l, 0.95f * l + 0.05f);  // sky
  Quad(-1, 0, 1, 1, 0);

  // Reset before drawing, so the caption counts only this frame's polygons.
  PolygonCount = 0;
  if (PreviewTram) {
    TTrum& t = *PreviewTram;
    ApplyPreviewControls(controls, t);
    DayAngle = ClockAngle();
    SetCurrentTrum(&t.Draw);
    CullFaces = !controls.TwoSided;
    // A zero picture height would divide by zero, so the aspect falls back to 1.
    const double aspect = pictureHeight > 0 ? static_cast<double>(width) / pictureHeight : 1.0;
    Perspective(90, aspect, 0.01, 2000);
    gl.Enable(platform::glDepthTestCap);
    gl.DepthFunc(platform::glLess);
    // Depth is enabled only after the backdrop, and is cleared again, so the ground and sky never
    // hide the model.
    gl.Clear(platform::glDepthBufferBit);
    // Lowers the scene by 2 units and pushes it CameraDistance along z before turning it about the
    // vertical axis.
    gl.Translatef(0, -2, static_cast<float>(CameraDistance));
    gl.Rotatef(static_cast<float>(CameraAngle), 0, 1, 0);
    ResetPropertySlots();
    DrawModel(CheckedModel, false);
  }
  SetMainCaption(WindowCaption + platform::FromUtf8(". Полигонов: ") + std::to_string(PolygonCount));
}

void PaintProjections(int width, int height) {
  // Nothing is drawn, not even the background, without a tram, a model or a visible area.
  if (!PreviewTram || !CheckedModel || width <= 0 || height <= 0) return;
  platform::TGlCalls& gl = platform::Gl();
  gl.Viewport(0, 0, width, height);
  gl.Disable(platform::glDepthTestCap);
  gl.LoadIdentity();
  // A grey quad that covers the whole viewport at z = 1, drawn with depth off, serves as the
  // background.
  gl.Color3f(0.75f, 0.75f, 0.75f);
  gl.Begin(platform::glQuads);
  gl.Vertex3f(-1, 1, 1);
  gl.Vertex3f(1, 1, 1);
  gl.Vertex3f(1, -1, 1);
  gl.Vertex3f(-1, -1, 1);
  gl.End();
  gl.Enable(platform::glDepthTestCap);
  gl.Clear(platform::glDepthBufferBit);
  // One metre is 40 pixels on both axes; depth flipped and compressed.
  gl.Scalef(80.0f / static_cast<float>(width), 80.0f / static_cast<float>(height), -0.1f);
  // Each view is a position in metres and a rotation about the axis (Ax, Ay, 0).
  struct TView {
    float X, Y, Angle, Ax, Ay;
  };
  static constexpr TView views[6] = {
      {-4, 3.3f, 0, 0, 1}, {7, 3.3f, -90, 0, 1}, {-4, -1.7f, -180, 0, 1},
      {7, -1.7f, 90, 0, 1}, {-4, -3.5f, 90, 1, 0}, {-4, -6.5f, -90, 1, 0},
  };
  // The projections reuse the preview tram's draw state, so they show the lamps and doors last set
  // by the preview controls.
  SetCurrentTrum(&PreviewTram->Draw);
  for (const TView& v : views) {
    // Each view is pushed and popped, so translations and turns do not add up across the six
    // views.
    gl.PushMatrix();
    gl.Translatef(v.X, v.Y, 0);
    if (v.Angle != 0) gl.Rotatef(v.Angle, v.Ax, v.Ay, 0);
    DrawModel(CheckedModel, false);
    gl.PopMatrix();
  }
  gl.Disable(platform::glDepthTestCap);
}

// Five degrees a press; the angle is never wrapped.
void CmdTurnLeft() { CameraAngle += 5; }
void CmdTurnRight() { CameraAngle -= 5; }
void CmdZoomOut() { CameraDistance -= 0.1; }
void CmdZoomIn() { CameraDistance += 0.1; }

void ProjectionsWindowSize(int screenWidth, int screenHeight, int& width, int& height) {
  // The views reach from -11.5 m to 8.5 m across and from -8 m to 7 m up for a 15 m car: 24 by
  // 17 metres at 40 pixels a metre, as far as the screen allows.
  width = std::min(960, screenWidth > 100 ? screenWidth - 40 : 960);
  // Screens of 100 pixels or less fall back to the full 960 by 680; for example, a 1024 by 600
  // work area gives 960 by 520.
  height = std::min(680, screenHeight > 100 ? screenHeight - 80 : 680);
}
