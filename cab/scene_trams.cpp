// The trams of the fleet: bogies, car bodies with their per-car flags, the cab of the car the driver
// rides, the joints stretched between the moving car ends, and the two figures of the park scene.
// Culling and drawing both read the snapshots taken at the start of the frame: a tick that runs while
// the frame is drawn moves the live frames (under the autopilot's speed-up by hundreds of metres),
// and a car culled where it now is but drawn where it was would vanish, the user's own cab with it.
#include <array>
#include <cmath>
#include <numbers>

#include "cab/scene_internal.h"
#include "models/draw_model.h"
#include "models/node_procs.h"
#include "world/map_models.h"
#include "world/rotations.h"
#include "world/trums.h"

namespace scene {

namespace {

constexpr double Degrees = 180 / std::numbers::pi;

// The car's turn as a matrix of map orientation: its columns are the car's own axes (x to the rear,
// along the frame's direction, y to the side, z up).
TMatrix3 CarRotation(const TFrame& f, double yaw, double roll) {
  const double psi = VectorAngle(f.DirX, f.DirY) + yaw;
  const double c = std::cos(psi), s = std::sin(psi);
  const double back[3] = {c * f.Horiz, s * f.Horiz, f.Vert};
  const double side[3] = {-s, c, 0};
  const double up[3] = {-c * f.Vert, -s * f.Vert, f.Horiz};
  const double cr = std::cos(roll), sr = std::sin(roll);
  TMatrix3 m{};
  for (int r = 0; r < 3; ++r) {
    m[3 * r + 0] = static_cast<float>(back[r]);
    m[3 * r + 1] = static_cast<float>(side[r] * cr + up[r] * sr);
    m[3 * r + 2] = static_cast<float>(-side[r] * sr + up[r] * cr);
  }
  return m;
}

// The driver out at the switch: the walk's poses for this frame, then the figure and the lever.
void DrawParkFigures(const TScene& s, TTrum& t) {
  t.ParkingAnimation();
  const bool saved = CullFaces;
  CullFaces = false;
  auto figure = [&](TModel* model, const double (&pose)[6]) {
    if (!model) return;
    s.Gl.PushMatrix();
    s.Gl.Translatef(static_cast<float>(pose[0]), static_cast<float>(-pose[1]), static_cast<float>(pose[2]));
    s.Gl.Rotatef(90, 1, 0, 0);
    s.Gl.Rotatef(static_cast<float>(pose[3] * Degrees), 0, -1, 0);
    s.Gl.Rotatef(static_cast<float>(pose[4] * Degrees), 0, 0, 1);
    s.Gl.Rotatef(static_cast<float>(pose[5] * Degrees), 1, 0, 0);
    DrawModel(model, false);
    s.Gl.PopMatrix();
  };
  figure(EnvVest, t.FrameParkPose[2]);
  figure(EnvCrow, t.FrameParkPose[0]);
  CullFaces = saved;
}

void DrawBogie(const TScene& s, TTrum& t, int32_t b) {
  const TFrame& f = t.FrameBogieFrames[b];
  const double heading = VectorAngle(f.DirX, f.DirY) * Degrees;
  const double slope = VectorAngle(f.Horiz, f.Vert) * Degrees;
  const int32_t car = t.AxleCar[2 * b + 1] == 255 ? 0 : t.AxleCar[2 * b + 1];
  TModel* model = t.BogieModels[std::min<int32_t>(t.CarKind[std::min(car, MaxCars)], 2)];
  if (!model) return;
  s.Gl.PushMatrix();
  s.Gl.Translatef(static_cast<float>(f.Origin.X), static_cast<float>(-f.Origin.Y), static_cast<float>(f.Origin.Z));
  s.Gl.Rotatef(90, 1, 0, 0);
  if (t.Type().Arrangement == "W" && b % 2 == 1) {
    s.Gl.Rotatef(static_cast<float>(heading), 0, -1, 0);
    s.Gl.Rotatef(static_cast<float>(slope), 0, 0, 1);
  } else {  // turned round
    s.Gl.Rotatef(static_cast<float>(heading + 180), 0, -1, 0);
    s.Gl.Rotatef(static_cast<float>(slope), 0, 0, -1);
  }
  DrawModel(model, false);
  s.Gl.PopMatrix();
}

void DrawTramCar(const TScene& s, TTrum& t, int32_t c) {
  const TModel& type = t.Type();
  const int32_t perUnit = std::max(type.CarsPerUnit, 1);
  const TFrame& f = t.FrameBodyFrames[c];
  const double heading = VectorAngle(f.DirX, f.DirY);
  const double slope = VectorAngle(f.Horiz, f.Vert) * Degrees;
  s.Gl.PushMatrix();
  s.Gl.Translatef(static_cast<float>(f.Origin.X), static_cast<float>(-f.Origin.Y), static_cast<float>(f.Origin.Z));
  s.Gl.Rotatef(90, 1, 0, 0);
  s.Gl.Rotatef(static_cast<float>((heading + t.FrameSwayX[c]) * Degrees + 180), 0, -1, 0);
  s.Gl.Rotatef(static_cast<float>(slope), 0, 0, -1);
  s.Gl.Rotatef(static_cast<float>(t.FrameSwayY[c] * Degrees), 1, 0, 0);
  TModel* model = t.Model[c % perUnit];
  if (t.Draw.Viewed && c == t.ViewedCar && t.PanelModel) {
    s.Gl.PushMatrix();
    if (t.Reversed && type.DoubleSided) {  // driving from the rear cab
      const double front = model ? model->FLen[t.CarKind[c]] : 0;
      s.Gl.Rotatef(180, 0, 1, 0);
      s.Gl.Translatef(static_cast<float>(-front - t.DriverOffset + type.DriverDist[0] + 0.2), 0, 0);
    }
    DrawModel(t.PanelModel, false);
    s.Gl.PopMatrix();
  }
  DrawModel(model, false);
  s.Gl.PopMatrix();
}

// Writes the joint model's eight corner points and draws it at the scene base.
void DrawCarJoint(TTrum& t, int32_t c, const TMatrix3& before, const TMatrix3& after) {
  const TModel& type = t.Type();
  const int32_t perUnit = std::max(type.CarsPerUnit, 1);
  const bool articulation = c % perUnit != 0;
  TModel* joint = articulation ? t.ACoupling : t.CCoupling;
  if (!joint) return;
  // The joint's corners are its first eight point arguments; a model without them has nowhere to
  // take them.
  if (joint->Args.size() < 8 || joint->Signature.size() < 8 || joint->Signature.compare(0, 8, "pppppppp") != 0) return;
  const double* dims = articulation ? type.AWidth : type.CWidth;
  const double w = dims[0], a = dims[1], b = dims[2];
  const TModel* ahead = t.Model[(c - 1) % perUnit];
  const TModel* behind = t.Model[c % perUnit];
  if (!ahead || !behind) return;
  const double B = ahead->BLen[t.CarKind[c - 1]];
  const double F = behind->FLen[t.CarKind[c]];
  const TVec3& o0 = t.FrameBodyFrames[c - 1].Origin;
  const TVec3& o1 = t.FrameBodyFrames[c].Origin;
  std::array<std::array<float, 3>, 8> p{};
  auto place = [](const TMatrix3& m, const TVec3& o, double x, double y, double z, std::array<float, 3>& out) {
    TransformPoint(m, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, out, {o.X, o.Y, o.Z});
  };
  place(before, o0, B, -w, b, p[0]);
  place(before, o0, B, w, b, p[1]);
  place(before, o0, B, -w, a, p[2]);
  place(after, o1, -F, -w, b, p[4]);
  place(after, o1, -F, w, b, p[5]);
  place(after, o1, -F, -w, a, p[6]);
  for (int k = 0; k < 3; ++k) {
    p[3][k] = p[1][k] + p[2][k] - p[0][k];
    p[7][k] = p[5][k] + p[6][k] - p[4][k];
  }
  for (int i = 0; i < 8; ++i) {
    TModelNode* arg = joint->Args[i];
    arg->Value[0] = p[i][0];   // sent to the GL in stored order: scene x, y, z
    arg->Value[1] = -p[i][1];
    arg->Value[2] = p[i][2];
  }
  DrawModel(joint, true);
}

}  // namespace

void DrawTrams(const TScene& s) {
  const TMap& map = s.Map;
  const double visibility = s.View.ObjectVisibility;
  for (int32_t i = 0; i < TrumCount; ++i) {
    TTrum* tram = TrumList[i];
    if (!tram || !tram->Active || !tram->Model[0]) continue;
    TTrum& t = *tram;
    const int32_t rail = t.Axles[1].Rail;
    bool visible = t.AxleCount > 1 && rail >= 0 && rail < map.RailCount &&
                   s.InViewWedge(visibility, map.Rails[rail].X1, map.Rails[rail].Y1, map.Rails[rail].X2,
                                 map.Rails[rail].Y2, visibility);
    visible = visible || &t == PlayerTram;
    if (visible && !t.Visible) t.UpdateGeometry();
    t.Visible = visible;
    s.Tick();
    t.SyncDrawState();
    SetCurrentTrum(&t.Draw);
    const uint8_t viewed = t.Draw.Viewed;
    if (t.FrameVisible) {
      const TModel& type = t.Type();
      const int32_t perUnit = std::max(type.CarsPerUnit, 1);
      const int32_t park = t.FrameParkCounter;
      if (park >= 25 && park <= 374) DrawParkFigures(s, t);
      if (t.AxleCount > 3)
        for (int32_t b = 0; b <= t.AxleCount / 2 - 2 && b < MaxBogies; ++b) {
          const TVec3& o = t.FrameBogieFrames[b].Origin;
          if (s.InViewWedge(3, o.X, o.Y, visibility)) DrawBogie(s, t, b);
        }
      bool previousDrawn = false;
      TMatrix3 previous{};
      const int32_t cars = std::min(t.CarCount, MaxCars);
      for (int32_t c = 0; c < cars; ++c) {
        const TVec3& o = t.FrameBodyFrames[c].Origin;
        if (!s.InViewWedge(200, o.X, o.Y, visibility)) {
          previousDrawn = false;
          continue;
        }
        TDrawState& draw = t.Draw;
        draw.HeadCar = c < perUnit;
        draw.TailCar = c >= t.CarCount - perUnit;
        draw.MiddleCar = !draw.HeadCar && !draw.TailCar;
        draw.CameraCar = c == t.ViewedCar;
        draw.Viewed = &t == PlayerTram && c == t.ViewedCar && !(park >= 26 && park <= 374);
        const TFrame& f = t.FrameBodyFrames[c];
        s.SetLabelScale(draw, f.Origin.X, f.Origin.Y);
        DrawTramCar(s, t, c);
        const TMatrix3 current = CarRotation(f, t.FrameSwayX[c], t.FrameSwayY[c]);
        if (c > 0 && previousDrawn) DrawCarJoint(t, c, previous, current);
        previous = current;
        previousDrawn = true;
      }
    }
    t.Draw.Viewed = viewed;
  }
}

}  // namespace scene
