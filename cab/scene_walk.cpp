// The walk over the map's rails: culling by the view wedge, the ground areas, walls and fences, and
// the hand-over of every other kind to the track, signal, tree and object routines; then the trams.
#include "cab/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cab/scene_internal.h"
#include "models/draw_model.h"
#include "models/node_procs.h"
#include "world/trums.h"

namespace scene {

// e is pi/2 minus the angle whose tangent is the aspect ratio: for 4:3, atan(4/3) ≈ 0.927 rad, so
// e ≈ 0.644 rad; for 16:9, e ≈ 0.513 rad. NL and NR are the heading turned by +e and -e.
// InViewWedge projects points on them to test the wedge's left and right sides.
TScene::TScene(platform::TGlCalls& gl, const TSceneView& view, TMap& map) : Gl(gl), View(view), Map(map) {
  const double e = std::numbers::pi / 2 - std::atan(view.WideScreen ? 16.0 / 9.0 : 4.0 / 3.0);
  Heading = view.ViewHeading;
  ViewX = std::sin(Heading);
  ViewY = -std::cos(Heading);
  NLx = std::sin(Heading + e);
  NLy = std::cos(Heading + e);
  NRx = std::sin(Heading - e);
  NRy = std::cos(Heading - e);
  Light = view.LightFactor;
  static TTrum fallback;  // scenery still draws when the view gives no environment tram
  // A static local's initializer runs once, so the comma expression fills the fallback tram on the
  // first construction only and later scenes share it.
  static const bool fallbackReady = (InitEnvironmentTram(fallback), true);
  (void)fallbackReady;
  Environment = view.EnvironmentTram ? view.EnvironmentTram : &fallback;
}

// Shifts both ends to the camera, then rejects the segment in two cases: neither end lies in the
// square of half-side d round the camera, or both ends lie at least r beyond the same side of the
// wedge. r widens the wedge by a margin; DrawScene passes 15.
bool TScene::InViewWedge(double r, double x1, double y1, double x2, double y2, double d) const {
  x1 -= View.CameraX;
  y1 -= View.CameraY;
  x2 -= View.CameraX;
  y2 -= View.CameraY;
  const bool in1 = std::fabs(x1) < d && std::fabs(y1) < d;
  const bool in2 = std::fabs(x2) < d && std::fabs(y2) < d;
  if (!in1 && !in2) return false;
  if (x1 * NLx - y1 * NLy <= -r && x2 * NLx - y2 * NLy <= -r) return false;
  if (x1 * NRx - y1 * NRy <= -r && x2 * NRx - y2 * NRy <= -r) return false;
  return true;
}

// Only corners 0 and 1 are tested against the distance square. All four corners must lie beyond
// one side for the quad to be dropped. For a ground pair, corners 0 and 1 are the first rail's two
// ends.
bool TScene::InViewWedgeQuad(double r, const double (&x)[4], const double (&y)[4], double d) const {
  double rx[4], ry[4];
  for (int k = 0; k < 4; ++k) {
    rx[k] = x[k] - View.CameraX;
    ry[k] = y[k] - View.CameraY;
  }
  const bool in0 = std::fabs(rx[0]) < d && std::fabs(ry[0]) < d;
  const bool in1 = std::fabs(rx[1]) < d && std::fabs(ry[1]) < d;
  if (!in0 && !in1) return false;
  bool beyondLeft = true, beyondRight = true;
  for (int k = 0; k < 4; ++k) {
    beyondLeft = beyondLeft && rx[k] * NLx - ry[k] * NLy <= -r;
    beyondRight = beyondRight && rx[k] * NRx - ry[k] * NRy <= -r;
  }
  return !beyondLeft && !beyondRight;
}

}  // namespace scene

void InitEnvironmentTram(TTrum& e) {
  e.RouteDigit = 3;
  e.RouteSuffix = 5;
  e.DoorOpening[0] = e.DoorOpening[1] = 0;
  e.PassDoorState = e.DriverDoorState = 0;
  e.BrakeLights = 1;
  e.IndicatorLeft = e.IndicatorRight = 1;
  e.Headlights = 0;
  e.Reversed = 0;
  e.Viewed = 0;
  e.SyncDrawState();
}

namespace scene {

// Daylight below 0.3 turns the headlights on. The state is made current before it is returned, so
// models drawn afterwards see it.
TDrawState& TScene::PrepareEnvironment() const {
  TDrawState& draw = Environment->Draw;
  draw.Headlights = View.DayLight < 0.3;
  draw.HeadCar = 1;
  draw.CabModel = 0;
  draw.Reversed = 0;
  SetCurrentTrum(&draw);
  return draw;
}

// Translating first makes the two rotations turn the model about its own origin. The map's y is
// negated for the scene's axes.
void TScene::DrawModelAt(TModel* model, double heading, double x, double y, double z) const {
  if (!model) return;
  Gl.PushMatrix();
  Gl.Translatef(static_cast<float>(x), static_cast<float>(-y), static_cast<float>(z));
  Gl.Rotatef(90, 1, 0, 0);
  Gl.Rotatef(static_cast<float>(heading + 90), 0, -1, 0);
  DrawModel(model, false);
  Gl.PopMatrix();
}

// z is the point's distance along the view direction. With a window height of 600 and z = 10,
// LineWidth is 3.75 and MetersPerPixel is 1/30. A point at or behind the camera takes 600/16 =
// 37.5. MetersPerPixel is taken before LineWidth is capped at DefaultLineWidth.
void TScene::SetLabelScale(TDrawState& draw, double x, double y) const {
  const double z = (x - View.CameraX) * ViewX + (y - View.CameraY) * ViewY;
  const double h = View.WindowHeight;
  draw.LineWidth = z <= 1e-7 ? h / 16 : h / 16 / z;
  draw.MetersPerPixel = 1 / (8 * draw.LineWidth);
  draw.LineWidth = std::min(draw.LineWidth, DefaultLineWidth);
}

namespace {

// ---------------------------------------------------------------- ground, walls, fences

void RailColour(const TScene& s, const TRail& r, double factor = 1) {
  s.SetLitColor(r.Param / 255.0 * factor, r.Flags / 255.0 * factor, r.Load / 255.0 * factor);
}

// A kind-0 rail directly followed by a kind-10 rail forms one ground area. The bounds test keeps i
// + 1 inside the map.
bool GroundPairAt(const TMap& map, int32_t i) {
  return i + 1 < map.RailCount && map.Rails[i].Kind() == 0 && map.Rails[i + 1].Kind() == 10;
}

void DrawGroundAreas(const TScene& s) {
  const TMap& map = s.Map;
  for (int32_t i = 0; i + 1 < map.RailCount; ++i) {
    if (!GroundPairAt(map, i)) continue;
    const TRail& a = map.Rails[i];
    const TRail& b = map.Rails[i + 1];
    // Corners run a1, a2, b2, b1 so that the quad's outline goes round without crossing itself.
    const double x[4] = {double(a.X1), double(a.X2), double(b.X2), double(b.X1)};
    const double y[4] = {double(a.Y1), double(a.Y2), double(b.Y2), double(b.Y1)};
    if (!s.InViewWedgeQuad(0, x, y, s.View.FarVisibility)) continue;
    RailColour(s, a);
    s.Gl.Begin(platform::glQuads);
    for (int k = 0; k < 4; ++k) s.Vertex(x[k], y[k], 0);
    s.Gl.End();
    s.Tick();
  }
}

void DrawWall(const TScene& s, const TRail& r) {
  // A zero-length wall is drawn as a vertical line, so that it still shows.
  const double height = r.Kind() == kindArea1 ? 5 : (r.KindFlags & railAdvance) ? 50 : 20;
  const double dx = double(r.X2) - r.X1, dy = double(r.Y2) - r.Y1;
  const double length = std::hypot(dx, dy);
  if (length == 0) {
    RailColour(s, r);
    s.Gl.Begin(platform::glLines);
    s.Vertex(r.X1, r.Y1, 0);
    s.Vertex(r.X1, r.Y1, r.Kind() == kindArea1 ? 5 : 20);
    s.Gl.End();
    return;
  }
  // A wall across the line of sight is lit fully, one along it at 0.7.
  const double facing = std::fabs(dx * std::cos(s.Heading) + dy * std::sin(s.Heading)) / length;
  // A wall at 45° to the heading gets 0.3 × 0.707 + 0.7 ≈ 0.91.
  RailColour(s, r, facing * 0.3 + 0.7);
  s.Gl.Begin(platform::glQuads);
  s.Vertex(r.X1, r.Y1, 0);
  s.Vertex(r.X2, r.Y2, 0);
  s.Vertex(r.X2, r.Y2, height);
  s.Vertex(r.X1, r.Y1, height);
  s.Gl.End();
}

// Draws a line strip at height 5. It drops to the ground only at the ends whose cap flag
// MarkRailEnds left set.
void DrawFence(const TScene& s, const TRail& r) {
  RailColour(s, r);
  s.Gl.Begin(platform::glLineStrip);
  if (r.KindFlags & railCapStart) s.Vertex(r.X1, r.Y1, 0);
  s.Vertex(r.X1, r.Y1, 5);
  s.Vertex(r.X2, r.Y2, 5);
  if (r.KindFlags & railCapEnd) s.Vertex(r.X2, r.Y2, 0);
  s.Gl.End();
}

void DrawItem(const TScene& s, int32_t i) {
  const TRail& r = s.Map.Rails[i];
  // Kinds not listed draw nothing. Trees and line objects may only be gathered here for the
  // flushes that follow the walk in DrawScene.
  switch (r.Kind()) {
    case 0:
      RailColour(s, r);
      s.Gl.Begin(platform::glLines);
      s.Vertex(r.X1, r.Y1, 0);
      s.Vertex(r.X2, r.Y2, 0);
      s.Gl.End();
      break;
    case kindArea1: case kindArea2: DrawWall(s, r); break;
    case kindCappedLine: DrawFence(s, r); break;
    case kindTrack: DrawTrack(s, i); break;
    case kindSceneryLine: DrawTreeLine(s, i); break;
    case kindRaisedTrack: case kindRaisedSection: DrawRaisedTrack(s, i); break;
    case kindTrafficLight: DrawTrafficLight(s, i); break;
    case kindLinkedRail: DrawSignalPost(s, i); break;
    case kindObject: AddLineObject(s, i); break;
    default: break;
  }
}

}  // namespace

}  // namespace scene

// The scene's calls become the global ones while the scene draws, so that models drawn by name use
// them too. The previous calls are put back at the end.
void DrawScene(platform::TGlCalls& gl, const TSceneView& view) {
  if (!Map) return;
  TMap& map = *Map;
  platform::TGlCalls& previousGl = platform::Gl();
  platform::SetGl(&gl);  // the models draw through the same calls as the scene
  scene::TScene s(gl, view, map);

  // The ground is drawn before depth testing is enabled and the depth buffer is cleared, so
  // everything drawn afterwards covers it.
  scene::DrawGroundAreas(s);
  gl.Enable(platform::glDepthTestCap);
  gl.Clear(platform::glDepthBufferBit);
  // Capping at the vector's size keeps a rail count larger than the stored rails from indexing
  // past the end.
  const int32_t rails = std::min<int32_t>(map.RailCount, static_cast<int32_t>(map.Rails.size()));
  for (int32_t i = 0; i < rails; ++i) {
    const TRail& r = map.Rails[i];
    // The first rail of a ground pair was already drawn as part of the area, so it is not drawn
    // again as a line.
    if (r.Kind() == 0 && scene::GroundPairAt(map, i)) continue;
    if (!s.InViewWedge(15, r.X1, r.Y1, r.X2, r.Y2, view.TrackVisibility)) continue;
    s.Tick();
    scene::DrawItem(s, i);
  }
  s.Tick();
  // Flushed once the walk is over, after every rail has had its turn.
  scene::FlushTrees(s);
  scene::FlushLineObjects(s);
  scene::DrawTrams(s);
  platform::SetGl(&previousGl);
}

void MarkRailEnds(TMap& map) {
  const int32_t rails = std::min<int32_t>(map.RailCount, static_cast<int32_t>(map.Rails.size()));
  // The end points of the walls, sorted, so that each fence end is one search.
  std::vector<uint64_t> wallEnds;
  // Each coordinate goes through uint32_t, so a negative x or y still fills exactly its own 32
  // bits of the key and cannot spill into the other.
  auto key = [](int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); };
  for (int32_t i = 0; i < rails; ++i) {
    const TRail& r = map.Rails[i];
    if (r.Kind() != kindArea1 && r.Kind() != kindArea2) continue;
    wallEnds.push_back(key(r.X1, r.Y1));
    wallEnds.push_back(key(r.X2, r.Y2));
  }
  std::sort(wallEnds.begin(), wallEnds.end());
  auto touchesWall = [&](int32_t x, int32_t y) {
    return std::binary_search(wallEnds.begin(), wallEnds.end(), key(x, y));
  };
  for (int32_t i = 0; i < rails; ++i) {
    TRail& r = map.Rails[i];
    if (r.Kind() != kindCappedLine) continue;
    // Both caps are set first, then removed at each end that exactly matches a wall end. A fence
    // from (0,0) to (10,0) with a wall ending at (10,0) keeps only its start cap.
    r.KindFlags |= railCapStart | railCapEnd;
    if (touchesWall(r.X1, r.Y1)) r.KindFlags &= ~railCapStart;
    if (touchesWall(r.X2, r.Y2)) r.KindFlags &= ~railCapEnd;
  }
}
