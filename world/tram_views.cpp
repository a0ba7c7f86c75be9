/*
 * Works out headings and rail-joint crossings for the tram views, animates the driver's walk to
 * the switch lever while parked, and draws each tram onto the map's view bitmap. ParkingAnimation
 * turns the rail under axle 1 into a unit direction and a heading from AngleOfVector. It then
 * builds the hand, upper and body pose rows in ParkPose for the current FrameParkCounter.
 * DrawOnMap refreshes stale or deferred geometry before reading BodyFrames.
 */
#include "world/tram_views.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numeric.h"

double AngleOfVector(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y) || (x == 0 && y == 0)) return 0;
  constexpr double pi = std::numbers::pi;
  double a;
  // Each branch divides by the larger magnitude, so atan's argument stays in [-1, 1]. For example,
  // (0, 1) takes the second branch: pi/2, then one turn less gives -3pi/2.
  if (x >= std::fabs(y)) a = std::atan(y / x);
  else if (y > std::fabs(x)) a = pi / 2 - std::atan(x / y);
  else if (x < 0 && std::fabs(y) <= -x) a = std::atan(y / x) + pi;
  else a = 3 * pi / 2 - std::atan(x / y);
  // Into (-2 pi, 0]: a whole number of turns off, found at once whatever the size.
  a = std::fmod(a, 2 * pi);
  // fmod keeps the sign of a, so only positive results need one turn taken off; an exact 0 stays
  // 0.
  if (a > 0) a -= 2 * pi;
  return a;
}

bool JointCrossed(const TAxlePoint& a, const TAxlePoint& b) {
  // Integer division puts runs 0x18FFFF and 0x190000 in sections 0 and 1, so they count as
  // crossed.
  return a.Rail != b.Rail || a.Run / JointSection16 != b.Run / JointSection16;
}

namespace {

// Column indexes of a pose row, and below them the row indexes of ParkPose.
enum { poseX, poseY, poseZ, poseHeading, poseSwing, poseBend };
enum { handPose, upperPose, bodyPose };

}  // namespace

// The driver walks from the cab to the switch ahead, throws its lever and walks back. The poses are
// kept in ParkPose (the lever reach moves on from where the hand was) and copied to FrameParkPose,
// which the scene draws in the same frame.
void TTrum::ParkingAnimation() {
  constexpr double pi = std::numbers::pi;
  const int32_t n = FrameParkCounter;
  // At frame 175 and frames 200..225 the pose is left as the previous frame made it, so the driver
  // stands still.
  if (n < 25 || n > 374 || n == 175 || (n >= 200 && n <= 225)) return;
  const int32_t rail = Axles[1].Rail;
  if (!Map || rail < 0 || rail >= Map->RailCount) return;
  const TRail& r = Map->Rails[rail];
  double dx = static_cast<double>(r.X2) - r.X1, dy = static_cast<double>(r.Y2) - r.Y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  dx = len > 0 ? dx / len : 1;
  dy = len > 0 ? dy / len : 0;
  // A rail without a connection record (not part of the network) has no curve and no branch.
  const TRailInfo* info = rail < static_cast<int32_t>(Map->RailInfo.size()) ? Map->RailInfo[rail] : nullptr;
  const double f = info ? info->Fillet : 0;
  const double s = info ? info->BranchSide : -1;
  // With no connection record s is -1, giving cw 1.5 and dw 1.2.
  const double cw = (s + 1) * 0.762 + 1.5, dw = 1.2 - (s + 1) * 0.762;
  const double h0 = AngleOfVector(dx, dy);
  double(&p)[3][6] = ParkPose;
  auto upperFromBody = [&] {
    for (int k = 0; k < 6; ++k) p[upperPose][k] = p[bodyPose][k];
    p[upperPose][poseZ] += 1.75;
    p[upperPose][poseHeading] += pi / 2;
    p[upperPose][poseSwing] /= 2;
  };
  // As e goes from 0 to 1, h falls from f+4 to f and the sideways offset w falls from dw+cw to dw.
  // The heading also turns a quarter turn away from h0.
  auto walk = [&](double e, bool back) {
    const double phi = e * pi / 2, g = std::sin(phi), c = std::cos(phi);
    const double h = f + 4 - 4 * g, w = dw + cw * c;
    double* body = p[bodyPose];
    body[poseX] = r.X2 - dx * h - dy * w;
    body[poseY] = r.Y2 - dy * h + dx * w;
    body[poseZ] = 0;
    body[poseHeading] = h0 - phi + (back ? pi : 0);
    body[poseSwing] = std::sin(n * 3 * pi / 40) * pi / 16;
    body[poseBend] = 0;
    const double side = back ? -1 : 1;
    double* hand = p[handPose];
    hand[poseX] = body[poseX] + side * (dx * g - dy * c) / 2;
    hand[poseY] = body[poseY] + side * (dy * g + dx * c) / 2;
    hand[poseZ] = body[poseZ] + 0.3;
    hand[poseHeading] = body[poseHeading];
    hand[poseSwing] = hand[poseBend] = 0;
    // Kept before upperFromBody overwrites it, so the walk back holds the bend the lever phase
    // left, which is -pi/3.
    const double upperBend = p[upperPose][poseBend];
    upperFromBody();
    if (back) {
      p[upperPose][poseHeading] += (1 - e) * pi / 3;
      p[upperPose][poseBend] = upperBend;
    } else {
      // The arm bends only in the last fifth of the walk; for example e = 0.9 gives -pi/6.
      p[upperPose][poseBend] = e > 0.8 ? -(e - 0.8) / 0.2 * pi / 3 : 0;
    }
  };
  if (n < 175) {
    walk((n - 25) / 150.0, false);
  } else if (n < 200) {
    double* body = p[bodyPose];
    body[poseSwing] = 0;
    body[poseBend] = -(n - 175) / 25.0 * pi / 16;
    upperFromBody();
    p[upperPose][poseBend] = -pi / 3;
    const double lever[3] = {r.X2 - dx * f + dy * 0.762 * s, r.Y2 - dy * f - dx * 0.762 * s, 0};
    // Each frame covers 1/(200-n) of the remaining gap, so at n = 199 the hand lands exactly on
    // the lever.
    for (int k = 0; k < 3; ++k) p[handPose][k] += (lever[k] - p[handPose][k]) / (200 - n);
  } else {
    // e runs from about 0.85 at n = 226 down to 1/175 at n = 374.
    walk((375 - n) / 175.0, true);
  }
  // All 18 values, which are 3 rows of 6.
  std::copy(&ParkPose[0][0], &ParkPose[0][0] + 18, &FrameParkPose[0][0]);
}

void TTrum::DrawOnMap() {
  if (!Active || !Map) return;
  // UpdatePlaces can place the axles but leave the frames deferred, so the frames are placed here
  // before drawing.
  if (GeometryStale || FramesDeferred) UpdateGeometry();
  platform::TBitmap& b = Map->ViewBitmap;
  // Zoom 3 gives 8 pixels per map unit; levels above 16 draw as 16.
  const double zoom = std::ldexp(1.0, std::min<int>(Map->Zoom, 16));
  auto px = [&](double x) { return platform::RoundToInt((x - Map->ViewX) * zoom); };
  auto py = [&](double y) { return platform::RoundToInt((y - Map->ViewY) * zoom); };
  // 0x0000FF is red in the window system's byte order.
  const uint32_t outline = (State > 3 || Accident != 0) ? 0x0000FF : 0xFFFFFF;
  const uint32_t inner = PassDoorState < 0.105 ? static_cast<uint32_t>(Draw.PackedColour) & 0xFFFFFF : outline;
  // CarCount is clamped to the frames that exist.
  const int32_t cars = std::clamp<int32_t>(CarCount, 0, static_cast<int32_t>(BodyFrames.size()));
  b.SetPenStyle(platform::TPenStyle::Solid);
  for (int32_t i = 0; i < cars; ++i) {
    const TFrame& frame = BodyFrames[i];
    const int32_t x1 = px(frame.P1.X), y1 = py(frame.P1.Y), x2 = px(frame.P2.X), y2 = py(frame.P2.Y);
    // The wide stroke is overdrawn by the narrower one, which leaves an outline border around the
    // inner colour.
    b.SetPen(outline, 5);
    b.Line(x1, y1, x2, y2);
    b.SetPen(inner, 3);
    b.Line(x1, y1, x2, y2);
  }
}
