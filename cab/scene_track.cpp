// The track: rails and contact wire cut into pieces near the eye with a jitter grown from the
// piece's own coordinates, the curved legs into the successors, the frog of a switch, the switch,
// speed and stop models beside the track, and the raised track with its ramps, poles and deck.
#include <algorithm>
#include <cmath>
#include <optional>

#include "cab/scene_internal.h"
#include "models/draw_model.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/map_models.h"

namespace scene {

namespace {

constexpr double RailGauge = 0.762;     // half the distance between the rails
constexpr double WireHeight = 5;
constexpr double NearDistance = 50;    // nearer than this a piece is cut into metres
constexpr int32_t MaxPieces = 32767;

// The generator's seed is put back when the scope ends.
struct TSavedSeed {
  uint32_t Seed = platform::RandSeed;
  ~TSavedSeed() { platform::RandSeed = Seed; }
};

double RailLength(const TRail& r) { return std::hypot(double(r.X2) - r.X1, double(r.Y2) - r.Y1); }

void UnitDirection(const TRail& r, double& ux, double& uy) {
  const double l = RailLength(r);
  if (l > 0) {
    ux = (double(r.X2) - r.X1) / l;
    uy = (double(r.Y2) - r.Y1) / l;
  } else {
    ux = 1;
    uy = 0;
  }
}

const TRailInfo* InfoOf(const TMap& map, int32_t rail) {
  if (rail < 0 || rail >= map.RailCount || rail >= static_cast<int32_t>(map.RailInfo.size())) return nullptr;
  return map.RailInfo[rail];
}

bool ValidRail(const TMap& map, int32_t rail) { return rail >= 0 && rail < map.RailCount; }

}  // namespace

double WireStaggerOffset(int32_t j, int32_t k) {
  static constexpr int T[4] = {0, 1, 0, -1};
  const int32_t c = k / 2;
  if (c <= 0) return 0;
  if (j > c) return -WireStaggerOffset(k - j, k);
  const int32_t n = 2 * std::max(1, k / 100);
  int32_t d = static_cast<int32_t>(int64_t{n} * j / c);
  if (d % 2 == 0) --d;
  int32_t e = d + 2;
  d = std::max(d, 0);
  e = std::min(e, n);
  const double x0 = double(c) * d / n, x1 = double(c) * e / n;
  const double t0 = T[((d % 4) + 4) % 4], t1 = T[((e % 4) + 4) % 4];
  if (x1 <= x0) return t0;
  return t0 + (t1 - t0) * (j - x0) / (x1 - x0);
}

int32_t FrogCutCount(double fillet, double k0, double k1) {
  const double a = std::sqrt(fillet / std::fabs(k0 - k1));
  if (!std::isfinite(a)) return 0;  // equal curves never part: nothing is cut
  return std::clamp(platform::RoundToInt(a), 0, MaxPieces);
}

int32_t FirstPredecessor(const TMap& map, int32_t rail) {
  const TRailInfo* info = InfoOf(map, rail);
  if (!info) return -1;
  for (int32_t l = 0; l < MaxLinks && info->Links[l] >= 0; ++l) {
    const TRailInfo* other = InfoOf(map, info->Links[l]);
    if (other && (other->Next0 == rail || other->Next1 == rail)) return info->Links[l];
  }
  return -1;
}

void DrawTrackSegment(const TScene& s, const TTrackPiece& p, double* outX, double* outY) {
  const double dx = p.EX - p.SX, dy = p.EY - p.SY;
  const double c = std::hypot(dx, dy);
  const double ux = c > 0 ? dx / c : 1, uy = c > 0 ? dy / c : 0;
  const double cx = s.View.CameraX, cy = s.View.CameraY;
  const double visibility = s.View.TrackVisibility;
  const int32_t fullCount = std::clamp(platform::TruncToInt(c), 1, MaxPieces);
  const int32_t cut = std::clamp(p.CutCount, -fullCount, fullCount);
  const int32_t cutAt = std::abs(cut);

  const bool far = std::fabs(p.SX - cx) + std::fabs(p.SY - cy) > NearDistance &&
                   std::fabs(p.EX - cx) + std::fabs(p.EY - cy) > NearDistance &&
                   std::fabs((cx - p.SX) * (cy - p.EY) - (cx - p.EX) * (cy - p.SY)) > NearDistance * c;
  const bool simple = far || (p.Turn == 0 && c < 4 && cut == 0);
  const int32_t k = simple ? 1 : fullCount;

  double keptX = p.SX, keptY = p.SY;
  if (simple && p.LineToCut != 0) {
    const double f = double(cutAt) / fullCount;
    keptX = p.SX + dx * f + p.LineToCut * RailGauge * uy;
    keptY = p.SY + dy * f - p.LineToCut * RailGauge * ux;
  }
  std::optional<TSavedSeed> saved;
  if (!simple) {
    saved.emplace();
    platform::RandSeed = static_cast<uint32_t>(platform::RoundToInt(p.SX) ^ platform::RoundToInt(p.EX) ^
                                               platform::RoundToInt(p.SY) ^ platform::RoundToInt(p.EY));
  }
  const double jitter = !simple && p.Jitter < 200 ? (200 - p.Jitter) * 0.00075 : 0;
  const double turn = simple ? 0 : p.Turn;
  const double chord = std::atan2(uy, ux);
  // Equal steps turning by turn / k each, symmetric about the chord, reaching the end exactly.
  double cosSum = 0;
  for (int32_t j = 0; j < k && turn != 0; ++j) cosSum += std::cos(-turn / 2 + (j + 0.5) * turn / k);
  const double step = turn != 0 && cosSum > 0 ? c / cosSum : c / k;

  for (int32_t line = -1; line <= 1; ++line) {
    if (line == 0) s.SetLitColor(0.5, 0.5, 0.5);
    else s.SetLitColor(0.5, 0.5, p.Colour);
    s.Gl.Begin(platform::glLines);
    double px = p.SX, py = p.SY;
    double qx = 0, qy = 0, qz = 0;
    bool qIn = false;
    // The step's direction and the tangent turn by turn / k a piece: rotated, not recomputed.
    const double turnCos = std::cos(turn / k), turnSin = std::sin(turn / k);
    double sx = std::cos(chord - turn / 2 + 0.5 * turn / k), sy = std::sin(chord - turn / 2 + 0.5 * turn / k);
    double tx = std::cos(chord - turn / 2), ty = std::sin(chord - turn / 2);
    for (int32_t j = 0; j <= k; ++j) {
      if (j > 0) {
        px += step * sx;
        py += step * sy;
        const double rx = sx * turnCos - sy * turnSin;
        sy = sx * turnSin + sy * turnCos;
        sx = rx;
        const double ux2 = tx * turnCos - ty * turnSin;
        ty = tx * turnSin + ty * turnCos;
        tx = ux2;
      }
      if (j == k) {
        px = p.EX;
        py = p.EY;
      }
      const double nx = ty, ny = -tx;  // the side of line +1, across the tangent here
      double side = line * RailGauge, z = p.Z + (p.Rise * j) / k;
      if (line == 0) {
        z += WireHeight;
        if (j > 0 && j < k) side += 0.1 * WireStaggerOffset(j, k);
      } else if (j > 0 && j < k && jitter > 0) {
        side += (platform::Random() - 0.5) * jitter;
        z += platform::Random() * jitter * 0.1;
      }
      const double x = px + side * nx, y = py + side * ny;
      // The line is cut into fullCount pieces even when drawn whole, so the reported point is the same.
      if (line == p.LineToCut && !simple && j == cutAt) {
        keptX = x;
        keptY = y;
      }
      const bool in = s.InViewSquare(x, y, visibility);
      if (j > 0 && (qIn || in)) {
        const bool cutLine = line == p.LineToCut && cut > 0;
        if (!cutLine || !simple) {
          if (!(cutLine && j <= cut)) {
            s.Vertex(qx, qy, qz);
            s.Vertex(x, y, z);
          }
        } else if (cut < fullCount) {  // a far piece cut short: from the reported point on
          s.Vertex(keptX, keptY, qz);
          s.Vertex(x, y, z);
        }
      }
      qx = x;
      qy = y;
      qz = z;
      qIn = in;
    }
    s.Gl.End();
  }
  if (outX && outY) {
    *outX = keptX;
    *outY = keptY;
  }
}

namespace {

// The legs from a rail's end into its successors and the frog between them; with plain, first the
// straight part of the rail itself.
void DrawRailPieces(const TScene& s, int32_t rail, double z, bool plain) {
  const TMap& map = s.Map;
  const TRail& r = map.Rails[rail];
  const TRailInfo& info = *InfoOf(map, rail);
  double ux, uy;
  UnitDirection(r, ux, uy);
  const double d = info.Fillet, f = info.EntryFillet;
  const double px = r.X2 - d * ux, py = r.Y2 - d * uy;  // where the plain part ends
  if (plain) {
    TTrackPiece piece{r.X1 + f * ux, r.Y1 + f * uy, px, py};
    piece.Z = z;
    piece.Jitter = r.Param;
    piece.Colour = r.Param / 255.0;
    DrawTrackSegment(s, piece);
  }
  if (!ValidRail(map, info.Next0)) return;
  const bool isSwitch = info.Next0 != info.Next1 && ValidRail(map, info.Next1);
  const int32_t sigma = info.BranchSide >= 0 ? 1 : -1;
  const int32_t a = isSwitch ? FrogCutCount(d, info.Curve0, info.Curve1) : 0;
  double kept[2][2] = {{px, py}, {px, py}};
  const int32_t next[2] = {info.Next0, info.Next1};
  const double curve[2] = {info.Curve0, info.Curve1};
  for (int leg = isSwitch ? 0 : 1; leg < 2; ++leg) {
    const int32_t n = next[leg];
    if (!ValidRail(map, n)) continue;
    double vx, vy;
    UnitDirection(map.Rails[n], vx, vy);
    TTrackPiece piece{px, py, r.X2 + d * vx, r.Y2 + d * vy};
    piece.Z = z;
    piece.Turn = 2 * std::atan(curve[leg]);
    piece.Jitter = map.Rails[n].Param;
    piece.Colour = (leg == 0 ? r.Param : map.Rails[n].Param) / 255.0;
    if (isSwitch) {
      piece.LineToCut = sigma;
      const bool skips = (sigma == 1) == (leg == 1);
      piece.CutCount = skips ? a : -a;
    }
    DrawTrackSegment(s, piece, &kept[leg][0], &kept[leg][1]);
  }
  if (!isSwitch) return;
  // The frog: a filled triangle between the diverging rails.
  const double difX = kept[1][0] - kept[0][0], difY = kept[1][1] - kept[0][1];
  const double midX = (kept[0][0] + kept[1][0]) / 2, midY = (kept[0][1] + kept[1][1]) / 2;
  if (sigma == 1) {
    kept[0][0] = midX;
    kept[0][1] = midY;
  } else {
    kept[1][0] = midX;
    kept[1][1] = midY;
  }
  // The third corner lies on the branch side's rail where the points begin. Sides here are taken in
  // map orientation for both hands alike, so the corner needs no turn for the branch side; it is
  // turned over only when the second successor also leads back into this rail.
  double cornerX = px + RailGauge * sigma * uy, cornerY = py - RailGauge * sigma * ux;
  const bool predecessor = info.Next1 == FirstPredecessor(map, rail);
  if (predecessor) {
    cornerX += sigma * difX;
    cornerY += sigma * difY;
  }
  s.SetLitColor(0.5, 0.5, r.Param / 255.0);
  s.Gl.Begin(platform::glTriangles);
  s.Vertex(kept[0][0], kept[0][1], z);
  s.Vertex(kept[1][0], kept[1][1], z);
  s.Vertex(cornerX, cornerY, z);
  s.Gl.End();
}

// The switch model, and the speed sign where the curve ahead is slow.
void DrawSwitchAndSign(const TScene& s, int32_t rail, const TRailInfo& info, double switchZ, double signZ) {
  const TMap& map = s.Map;
  const TRail& r = map.Rails[rail];
  double ux, uy;
  UnitDirection(r, ux, uy);
  const double heading = VectorAngle(ux, uy) * 180 / 3.14159265358979323846;
  TDrawState& env = s.PrepareEnvironment();
  if (info.Next0 != info.Next1 && ValidRail(map, info.Next0)) {
    const double at = info.ContactPoint / 65536.0;
    s.DrawModelAt(EnvLira, heading, r.X1 + at * ux, r.Y1 + at * uy, switchZ);
  }
  const int32_t v = info.SafeSpeed;
  if (v >= 0 && v < 30) {
    // The sign reads the two digits of the speed through the route number: "digit1" is the tens,
    // "digit2" the units; the tens are -1 below 10, which the state's 32-bit digit keeps.
    env.RouteDigit = v / 10 - 1;
    env.RouteSuffix = v % 10 + 1;
    const double back = info.Fillet + 0.2;
    s.DrawModelAt(EnvSpdt, heading, r.X2 - back * ux, r.Y2 - back * uy, signZ);
  }
}

}  // namespace

void DrawTrack(const TScene& s, int32_t rail) {
  const TMap& map = s.Map;
  const TRail& r = map.Rails[rail];
  const TRailInfo* info = InfoOf(map, rail);
  if (!info) {  // a map without its connection table: the rail as it lies
    TTrackPiece piece{double(r.X1), double(r.Y1), double(r.X2), double(r.Y2)};
    piece.Jitter = r.Param;
    piece.Colour = r.Param / 255.0;
    DrawTrackSegment(s, piece);
    return;
  }
  double ux, uy;
  UnitDirection(r, ux, uy);
  const double heading = VectorAngle(ux, uy) * 180 / 3.14159265358979323846;
  DrawSwitchAndSign(s, rail, *info, 5, 5);
  DrawRailPieces(s, rail, 0, true);
  if (r.Flags >= 64) {
    s.PrepareEnvironment();
    const double t = info->Fillet;
    s.DrawModelAt(EnvStbe, heading, r.X2 - (t + 9.8) * ux, r.Y2 - (t + 9.8) * uy, 5);
    s.DrawModelAt(EnvStaf, heading, r.X2 - (t + 0.2) * ux, r.Y2 - (t + 0.2) * uy, 5);
  }
}

void DrawRaisedTrack(const TScene& s, int32_t rail) {
  const TMap& map = s.Map;
  const TRail& r = map.Rails[rail];
  const bool track = r.Kind() == kindRaisedTrack;
  const TRailInfo* info = track ? InfoOf(map, rail) : nullptr;
  const double C = RailLength(r);
  double ux, uy;
  UnitDirection(r, ux, uy);
  const double f = info ? info->EntryFillet : 5, d = info ? info->Fillet : 5;
  // The deck's half-width across the rail: its larger component 2.
  const double m = std::max(std::fabs(ux), std::fabs(uy));
  const double sx = uy * 2 / m, sy = -ux * 2 / m;
  const bool startRamp = r.Flags & 1, endRamp = r.Flags & 2;
  const double a = startRamp ? 160 : track ? f : 0;
  const double b = endRamp ? C - 160 : track ? C - d : C;
  auto at = [&](double t, double& x, double& y) {
    x = r.X1 + t * ux;
    y = r.Y1 + t * uy;
  };

  if (track) {
    auto segment = [&](double t0, double z0, double t1, double z1) {
      TTrackPiece piece{};
      at(t0, piece.SX, piece.SY);
      at(t1, piece.EX, piece.EY);
      piece.Z = z0;
      piece.Rise = z1 - z0;
      piece.Jitter = r.Param;
      piece.Colour = r.Param / 255.0;
      DrawTrackSegment(s, piece);
    };
    segment(a, 6, b, 6);
    if (startRamp) {
      segment(f, 0, 10, 0);
      segment(10, 0, 160, 6);
    }
    if (endRamp) {
      segment(C - 160, 6, C - 10, 0);
      segment(C - 10, 0, C - d, 0);
    }
    if (info) {
      DrawSwitchAndSign(s, rail, *info, 11, endRamp ? 5 : 11);
      if (!startRamp) {  // a pole beside the deck with its arm over the wire
        s.SetLitColor(0.5, 0.5, 0.5);
        s.Gl.Begin(platform::glLines);
        s.Vertex(r.X1 + sx, r.Y1 + sy, 5.8);
        s.Vertex(r.X1 + sx, r.Y1 + sy, 20);
        s.Vertex(r.X1 + sx, r.Y1 + sy, 11);
        s.Vertex(r.X1 - sx, r.Y1 - sy, 11);
        s.Gl.End();
      }
      DrawRailPieces(s, rail, endRamp ? 0 : 6, false);
    }
  }

  // The deck.
  const double grey = track ? 64 / 255.0 : 0.2;
  s.SetLitColor(grey, grey, grey);
  s.Gl.Begin(platform::glQuads);
  auto quad = [&](double t0, double z0, double t1, double z1) {
    double x0, y0, x1, y1;
    at(t0, x0, y0);
    at(t1, x1, y1);
    s.Vertex(x0 - sx, y0 - sy, z0);
    s.Vertex(x1 - sx, y1 - sy, z1);
    s.Vertex(x1 + sx, y1 + sy, z1);
    s.Vertex(x0 + sx, y0 + sy, z0);
  };
  if (startRamp) {
    quad(160, 5.9, 10, -0.05);
    quad(10, -0.01, 0, -0.01);
  }
  const double deckStart = startRamp ? 160 : track ? 5 : 0;
  if (endRamp) {
    quad(deckStart, 5.9, C - 160, 5.9);
    quad(C - 160, 5.9, C - 10, -0.05);
    quad(C - 10, -0.01, C, -0.01);
  } else if (!track || !info || !ValidRail(map, info->Next0)) {
    quad(deckStart, 5.9, track ? C + 5 : C, 5.9);
  } else {
    // Mitred to the successor's deck: the corners where the side lines meet, then 5 along it.
    const TRail& n = map.Rails[info->Next0];
    double vx, vy;
    UnitDirection(n, vx, vy);
    const double mn = std::max(std::fabs(vx), std::fabs(vy));
    const double tx = vy * 2 / mn, ty = -vx * 2 / mn;
    const double cross = ux * vy - uy * vx;
    double cornerX[2], cornerY[2];
    for (int side = 0; side < 2; ++side) {
      const double sign = side == 0 ? -1 : 1;
      const double ax = r.X2 + sign * sx, ay = r.Y2 + sign * sy;
      const double bx = r.X2 + sign * tx, by = r.Y2 + sign * ty;
      if (std::fabs(cross) < 1e-6) {
        cornerX[side] = ax;
        cornerY[side] = ay;
      } else {
        const double t = ((bx - ax) * vy - (by - ay) * vx) / cross;  // along u from a
        cornerX[side] = ax + t * ux;
        cornerY[side] = ay + t * uy;
      }
    }
    double x0, y0;
    at(deckStart, x0, y0);
    s.Vertex(x0 - sx, y0 - sy, 5.9);
    s.Vertex(cornerX[0], cornerY[0], 5.9);
    s.Vertex(cornerX[1], cornerY[1], 5.9);
    s.Vertex(x0 + sx, y0 + sy, 5.9);
    const double ex = r.X2 + 5 * vx, ey = r.Y2 + 5 * vy;
    s.Vertex(cornerX[0], cornerY[0], 5.9);
    s.Vertex(ex - tx, ey - ty, 5.9);
    s.Vertex(ex + tx, ey + ty, 5.9);
    s.Vertex(cornerX[1], cornerY[1], 5.9);
  }
  s.Gl.End();
}

}  // namespace scene
