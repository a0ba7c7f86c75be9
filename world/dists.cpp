#include "world/dists.h"

#include <algorithm>

namespace {

// (B - A) x (P - A): positive when P lies to the left of the line from A to B.
double Side(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool StrictlyOpposite(double s1, double s2) { return (s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0); }

}  // namespace

double Dist2PP(double x1, double y1, double x2, double y2) {
  return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
}

double Dist2PS(double px, double py, double ax, double ay, double bx, double by) {
  if ((px - ax) * (bx - ax) + (py - ay) * (by - ay) <= 0) return Dist2PP(px, py, ax, ay);
  if ((px - bx) * (ax - bx) + (py - by) * (ay - by) <= 0) return Dist2PP(px, py, bx, by);
  const double cross = (ax - bx) * (py - by) - (ay - by) * (px - bx);
  return cross * cross / Dist2PP(ax, ay, bx, by);
}

double Dist2SS(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  if (StrictlyOpposite(Side(ax, ay, bx, by, cx, cy), Side(ax, ay, bx, by, dx, dy)) &&
      StrictlyOpposite(Side(cx, cy, dx, dy, ax, ay), Side(cx, cy, dx, dy, bx, by)))
    return 0;
  return std::min({Dist2PS(cx, cy, ax, ay, bx, by), Dist2PS(dx, dy, ax, ay, bx, by),
                   Dist2PS(ax, ay, cx, cy, dx, dy), Dist2PS(bx, by, cx, cy, dx, dy)});
}

bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  auto clearlyOpposite = [](double s1, double s2) {
    return StrictlyOpposite(s1, s2) && (s1 > 0.1 || s1 < -0.1 || s2 > 0.1 || s2 < -0.1);
  };
  // The tram routines ask it of an axle's short move against a rail across its own: the rail's line
  // mostly leaves both ends of the move on one side, so that half is asked first (both are pure).
  return clearlyOpposite(Side(cx, cy, dx, dy, ax, ay), Side(cx, cy, dx, dy, bx, by)) &&
         clearlyOpposite(Side(ax, ay, bx, by, cx, cy), Side(ax, ay, bx, by, dx, dy));
}

double Dist2SSNear(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  auto apart = [](double a1, double a2, double b1, double b2) {
    return std::min(a1, a2) - std::max(b1, b2) > 10 || std::min(b1, b2) - std::max(a1, a2) > 10;
  };
  if (apart(ax, bx, cx, dx) || apart(ay, by, cy, dy)) return 100;
  return Dist2SS(ax, ay, bx, by, cx, cy, dx, dy);
}

double MinDouble(double a, double b) { return a < b ? a : b; }
