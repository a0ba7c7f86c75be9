// Signals, trees, line objects and the sky. Trees and line objects are buffered during the walk and
// drawn after it, nearest first; everything grown from the random generator seeds it from the map
// item and puts the seed back, so the picture is the same in every frame and the world's sequence
// does not depend on the view.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "cab/scene_internal.h"
#include "models/compiler.h"
#include "models/draw_model.h"
#include "models/node_procs.h"
#include "platform/random.h"
#include "world/trums.h"

namespace scene {

namespace {

// Captures the generator's seed when constructed and writes it back when the scope ends, so any
// reseeding or drawing inside the scope leaves the caller's sequence unchanged.
struct TSavedSeed {
  uint32_t Seed = platform::RandSeed;
  ~TSavedSeed() { platform::RandSeed = Seed; }
};

double RailLength(const TRail& r) { return std::hypot(double(r.X2) - r.X1, double(r.Y2) - r.Y1); }

// ---------------------------------------------------------------- traffic lights and signal posts

void Lamp(const TScene& s, const TRail& r, double z0, double z1) {
  // Draws a vertical line at the rail's start point from height z0 to z1. Point below draws a
  // single point at that place. Both functions use only X1 and Y1.
  s.Gl.Begin(platform::glLines);
  s.Vertex(r.X1, r.Y1, z0);
  s.Vertex(r.X1, r.Y1, z1);
  s.Gl.End();
}

void Point(const TScene& s, const TRail& r, double z) {
  s.Gl.Begin(platform::glPoints);
  s.Vertex(r.X1, r.Y1, z);
  s.Gl.End();
}

}  // namespace

void DrawTrafficLight(const TScene& s, int32_t rail) {
  const TRail& r = s.Map.Rails[rail];
  // Uses the map's light phase for this rail when one exists, and otherwise the rail's Load.
  const int32_t k = rail < static_cast<int32_t>(s.Map.LightPhase.size()) ? s.Map.LightPhase[rail] : r.Load;
  const int32_t p = r.Param, g = r.Flags;
  bool lit[3];
  // Worked case with Param p = 10 and Flags g = 20: red shows for phases 3 to 12, yellow below 3
  // and for 10 to 12, and green above 12. From phase 27 on, green is dark whenever TickCount % 18
  // is 9 to 17.
  lit[0] = k >= 3 && k <= p + 2;
  lit[1] = k < 3 || (k >= p && k <= p + 2);
  lit[2] = k > p + 2 && !(k >= p + g - 3 && TickCount % 18 > 8);
  static constexpr float Full[3][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Each lit lamp gets a point in full colour that LightFactor does not scale, so it stays bright
  // at night.
  for (int i = 0; i < 3; ++i) {
    if (!lit[i]) continue;
    s.Gl.Color3f(Full[i][0], Full[i][1], Full[i][2]);
    Point(s, r, 4.75 - 0.3 * i);
  }
  // Lamps are 0.3 m apart with red on top. Lit lamps use full colour; dark ones use 30 % of their
  // colour, scaled by the light.
  for (int i = 0; i < 3; ++i) {
    if (lit[i]) s.Gl.Color3f(Full[i][0], Full[i][1], Full[i][2]);
    else s.SetLitColor(Full[i][0] * 0.3, Full[i][1] * 0.3, Full[i][2] * 0.3);
    Lamp(s, r, 4.9 - 0.3 * i, 4.6 - 0.3 * i);
  }
  // The grey pole rises from 0 to 4 m.
  s.SetLitColor(0.5, 0.5, 0.5);
  Lamp(s, r, 0, 4);
}

void DrawSignalPost(const TScene& s, int32_t rail) {
  const TMap& map = s.Map;
  const TRail& r = map.Rails[rail];
  bool occupied = false;
  // A rail with no info record counts as free.
  const TRailInfo* info = rail < static_cast<int32_t>(map.RailInfo.size()) ? map.RailInfo[rail] : nullptr;
  if (info)
    for (int32_t o = 0; o < MaxOthers && info->Others[o] >= 0; ++o) {
      // The Others list ends at its first negative entry or after MaxOthers entries. Indices
      // beyond Occupancy are ignored.
      const int32_t other = info->Others[o];
      if (other < static_cast<int32_t>(Occupancy.size()) && Occupancy[other] != 0) occupied = true;
    }
  // The upper red lamp is bright while any listed rail is occupied, and the lower green lamp is
  // bright otherwise. The dimmed one uses 0.3 without the light factor.
  if (occupied) s.Gl.Color3f(1, 0, 0);
  else s.Gl.Color3f(0.3f, 0, 0);
  Point(s, r, 1.2);
  Lamp(s, r, 0.8, 1.6);
  if (occupied) s.Gl.Color3f(0, 0.3f, 0);
  else s.Gl.Color3f(0, 1, 0);
  Point(s, r, 0.4);
  Lamp(s, r, 0, 0.8);
}

// ---------------------------------------------------------------- trees

namespace {

constexpr int32_t MaxTrees = 2048;

// Vertices are kept as floats in map coordinates. X and Y, the tree's base, are the depth-sort key
// and the axis TreeTriangle winds faces against.
struct TTree {
  float Trunk[3][3];
  float Lower[6][3];
  float Upper[6][3];
  float Top[3];
  float C0, C1, C2;
  float Kind;
  float X, Y;
};

std::vector<TTree> TreeBuffer;  // reserved once for MaxTrees

// One of the 13 table angles, 60 degrees apart from the start angle r; masked into the tables.
int32_t TreeAngle(int32_t i, int32_t r) { return (i * 128 / 3 + r) & 255; }

// r rotates the whole tree. Trunk and lower ring use even steps of TreeAngle and the upper ring
// uses odd ones, so upper points sit 60 degrees off the lower ones. Radii are 2, 1 and 6 times
// size.
void FillTree(TTree& t, int32_t kind, double size, double x, double y) {
  const int32_t r = platform::Random(256);
  for (int k = 0; k < 3; ++k) {
    const int32_t a = TreeAngle(2 * k, r);
    t.Trunk[k][0] = static_cast<float>(x + 2 * size * CosTable[a]);
    t.Trunk[k][1] = static_cast<float>(y + 2 * size * SinTable[a]);
    t.Trunk[k][2] = 0;
  }
  for (int k = 0; k < 6; ++k) {
    const int32_t a = TreeAngle(2 * k, r);
    t.Lower[k][0] = static_cast<float>(x + size * CosTable[a]);
    t.Lower[k][1] = static_cast<float>(y + size * SinTable[a]);
    t.Lower[k][2] = static_cast<float>(size * (2.8 + platform::Random() * 0.4));
  }
  for (int k = 0; k < 6; ++k) {
    const int32_t a = TreeAngle(2 * k + 1, r);
    t.Upper[k][0] = static_cast<float>(x + 6 * size * CosTable[a]);
    t.Upper[k][1] = static_cast<float>(y + 6 * size * SinTable[a]);
    // The (2 - kind) factor makes kind 0 upper rings twice as high as kind 1.
    t.Upper[k][2] = static_cast<float>(size * (2.3 + platform::Random() * 0.4) * (2 - kind));
  }
  t.Top[0] = static_cast<float>(x + size * (platform::Random() * 2 - 1));
  t.Top[1] = static_cast<float>(y + size * (platform::Random() * 2 - 1));
  t.Top[2] = static_cast<float>(size * (16 + platform::Random() * 8));
  t.C0 = static_cast<float>(platform::Random() * 0.3);
  t.C1 = static_cast<float>(0.2 + platform::Random() * 0.6);
  // C2 is drawn below C1, so a broad crown's red, C2, never exceeds its green, C1.
  t.C2 = static_cast<float>(platform::Random() * t.C1);
  t.Kind = static_cast<float>(kind);
  t.X = static_cast<float>(x);
  t.Y = static_cast<float>(y);
}

// A face of a tree, wound so that its front faces away from the tree's axis (back faces are culled).
void TreeTriangle(const TScene& s, const TTree& t, const float* a, const float* b, const float* c) {
  // In scene coordinates (y negated) the winding of map coordinates is mirrored.
  const double ax = a[0], ay = -a[1], az = a[2];
  // Builds two edges in scene coordinates (y negated) and the horizontal part of their cross
  // product. It compares that part with the face centre's horizontal offset from the tree axis. A
  // non-negative dot keeps a, b, c in order; otherwise b and c are swapped. A face whose normal is
  // vertical keeps its order.
  const double e1x = b[0] - ax, e1y = -b[1] - ay, e1z = b[2] - az;
  const double e2x = c[0] - ax, e2y = -c[1] - ay, e2z = c[2] - az;
  const double nx = e1y * e2z - e1z * e2y, ny = e1z * e2x - e1x * e2z;
  const double ox = (a[0] + b[0] + c[0]) / 3 - t.X, oy = -((a[1] + b[1] + c[1]) / 3 - t.Y);
  const bool outward = nx * ox + ny * oy >= 0;
  s.Vertex(a[0], a[1], a[2]);
  if (outward) {
    s.Vertex(b[0], b[1], b[2]);
    s.Vertex(c[0], c[1], c[2]);
  } else {
    s.Vertex(c[0], c[1], c[2]);
    s.Vertex(b[0], b[1], b[2]);
  }
}

void DrawTree(const TScene& s, const TTree& t) {
  auto mid = [](const float* a, const float* b, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = (a[k] + b[k]) / 2;
  };
  s.Gl.Begin(platform::glTriangles);
  // Kind 1 and up: three crown faces from the upper ring to Top, then a trunk cone to halfway up.
  // Kind 0: on each of three sides, a trunk-to-lower quad and a lower-to-upper quad as triangle
  // pairs, plus one face to Top.
  if (t.Kind >= 1) {  // pointed
    s.SetLitColor(0.7 * t.C2, 0.7 * t.C1, 0.1);
    for (int k = 0; k < 3; ++k) TreeTriangle(s, t, t.Upper[k], t.Upper[(k + 1) % 3], t.Top);
    float half[3];
    const float base[3] = {t.X, t.Y, 0};
    mid(base, t.Top, half);
    s.SetLitColor(0.4, t.C0, 0);
    for (int k = 0; k < 3; ++k) TreeTriangle(s, t, t.Trunk[k], t.Trunk[(k + 1) % 3], half);
  } else {  // broad
    for (int k = 0; k < 3; ++k) {
      const int n = (k + 1) % 3;
      s.SetLitColor(0.5, t.C0, 0);
      TreeTriangle(s, t, t.Trunk[k], t.Trunk[n], t.Lower[n]);
      TreeTriangle(s, t, t.Trunk[k], t.Lower[n], t.Lower[k]);
      s.SetLitColor(t.C2, t.C1, 0.1);
      TreeTriangle(s, t, t.Lower[k], t.Lower[n], t.Upper[k]);
      TreeTriangle(s, t, t.Lower[n], t.Upper[n], t.Upper[k]);
      TreeTriangle(s, t, t.Upper[k], t.Upper[n], t.Top);
    }
  }
  s.Gl.End();
}

// Gives the distance along the view direction, negative behind the eye. Both buffers sort by it.
double Depth(const TScene& s, double x, double y) {
  return (x - s.View.CameraX) * s.ViewX + (y - s.View.CameraY) * s.ViewY;
}

}  // namespace

int32_t TreeCount() { return static_cast<int32_t>(TreeBuffer.size()); }

void AddTree(const TScene& s, int32_t kind, double size, double x, double y) {
  // Culls with a 5 m radius against the tree visibility range.
  if (s.InViewWedge(5, x, y, s.View.TreeVisibility)) {
    // Reserves the buffer lazily, so its storage is allocated once and then reused after each
    // clear.
    if (TreeBuffer.capacity() < MaxTrees) TreeBuffer.reserve(MaxTrees);
    // A full buffer is drawn early, so trees are sorted only within one batch.
    if (TreeCount() >= MaxTrees) FlushTrees(s);
    // Restores the seed after FillTree, so the caller's sequence advances by exactly the one step
    // on the next lines, whether the tree is culled or not.
    TSavedSeed saved;
    TreeBuffer.emplace_back();
    FillTree(TreeBuffer.back(), kind, size, x, y);
  }
  platform::Random();  // one step a tree, drawn or not: culling never changes the trees that follow
}

void FlushTrees(const TScene& s) {
  if (TreeBuffer.empty()) return;
  // Sorts nearest first. The stable sort keeps insertion order for equal depths, and the
  // comparator takes nothing from the generator.
  std::stable_sort(TreeBuffer.begin(), TreeBuffer.end(), [&](const TTree& a, const TTree& b) {
    return Depth(s, a.X, a.Y) < Depth(s, b.X, b.Y);
  });
  // Back-face culling lets only the faces that TreeTriangle wound outward draw. Culling is
  // switched off again afterwards.
  s.Gl.Enable(platform::glCullFaceCap);
  s.Gl.CullFace(platform::glBack);
  for (const TTree& t : TreeBuffer) DrawTree(s, t);
  s.Gl.Disable(platform::glCullFaceCap);
  // Clearing keeps the capacity for the next batch.
  TreeBuffer.clear();
}

void DrawTreeLine(const TScene& s, int32_t rail) {
  const TRail& r = s.Map.Rails[rail];
  if (!s.InViewWedge(5, r.X1, r.Y1, r.X2, r.Y2, s.View.TreeVisibility)) return;
  TSavedSeed saved;
  // Seeds the generator from Flags and Load, so the same rail plants the same trees every frame.
  // The saved seed restores the world's sequence on return.
  platform::RandSeed = uint32_t{r.Flags} << 8 | uint32_t{r.Load} << 16;
  const double length = RailLength(r);
  // A zero-length rail gives a zero direction and plants nothing, because t starts at zero or
  // above.
  const double ux = length > 0 ? (r.X2 - r.X1) / length : 0, uy = length > 0 ? (r.Y2 - r.Y1) / length : 0;
  // With Param 0 or 1, trees are planted along the line every 5 to 10 m, of kind Param. Squaring q
  // makes small sizes more common. Param 2 is handled below, and any other Param plants nothing.
  if (r.Param <= 1) {  // an avenue
    for (double t = platform::Random() * 10; t < length; t += 5 + platform::Random() * 5) {
      const double q = platform::Random();
      AddTree(s, r.Param, 0.4 + 0.4 * q * q, r.X1 + t * ux, r.Y1 + t * uy);
    }
  } else if (r.Param == 2) {  // a wood 20 m wide
    for (double t = platform::Random(); t < length; t += 0.5 + platform::Random() * 0.5) {
      const double side = platform::Random() * 20 - 10;
      const double q = platform::Random();
      const int32_t kind = platform::Random(2);
      // (-uy, ux) is the rail's left normal, so side spreads trees across a strip 20 m wide.
      AddTree(s, kind, 0.2 + 1.4 * q * q, r.X1 + t * ux - side * uy, r.Y1 + t * uy + side * ux);
    }
  }
}

// ---------------------------------------------------------------- line objects

namespace {

constexpr int32_t MaxLineObjects = 2047;
std::vector<int32_t> LineObjectBuffer;

}  // namespace

void AddLineObject(const TScene& s, int32_t rail) {
  // A full buffer is drawn before the new rail is added.
  if (static_cast<int32_t>(LineObjectBuffer.size()) >= MaxLineObjects) FlushLineObjects(s);
  LineObjectBuffer.push_back(rail);
}

void FlushLineObjects(const TScene& s) {
  if (LineObjectBuffer.empty()) return;
  const TMap& map = s.Map;
  // A sort that takes nothing from the generator: the world's sequence must not depend on the view.
  std::stable_sort(LineObjectBuffer.begin(), LineObjectBuffer.end(), [&](int32_t a, int32_t b) {
    // Sorts by the depth of each rail's midpoint.
    const TRail& ra = map.Rails[a];
    const TRail& rb = map.Rails[b];
    return Depth(s, (ra.X1 + ra.X2) / 2.0, (ra.Y1 + ra.Y2) / 2.0) < Depth(s, (rb.X1 + rb.X2) / 2.0, (rb.Y1 + rb.Y2) / 2.0);
  });
  for (int32_t rail : LineObjectBuffer) DrawLineObject(s, rail);
  LineObjectBuffer.clear();
}

void DrawLineObject(const TScene& s, int32_t rail) {
  const TMap& map = s.Map;
  const TRail& r = map.Rails[rail];
  // Skips an out-of-range model index, a missing model and a model that is not Static.
  if (r.ObjectModel < 0 || r.ObjectModel >= static_cast<int32_t>(map.TypeModels.size())) return;
  TModel* model = map.TypeModels[r.ObjectModel];
  if (!model || !model->Static) return;
  // The environment tram is prepared once and shared by every copy on this rail.
  TDrawState& env = s.PrepareEnvironment();
  TSavedSeed saved;
  // This seed's layout differs from the tree line's, so a rail's objects draw a different sequence
  // than its trees would.
  platform::RandSeed = uint32_t{r.Flags} << 8 | r.Load;

  const double f = model->FLen[1] + model->BLen[1];
  const double length = RailLength(r);
  const double ux = length > 0 ? (r.X2 - r.X1) / length : 1, uy = length > 0 ? (r.Y2 - r.Y1) / length : 0;
  int32_t n = 1;
  double stretch = 1, step = 0;
  if (f > 0 && std::isfinite(f)) {  // a model of no length is drawn once, as it is
    // Copies are the whole number of middle-part lengths that fit, at least 1 and at most 65536.
    // stretch makes them fill the rail exactly: a length of 25 with f = 10 gives n = 2 and stretch
    // 1.25.
    n = std::max(1, static_cast<int32_t>(std::min(length / f, 65536.0)));
    stretch = length / f / n;
    step = f;
  }
  const double heading = VectorAngle(ux, uy) * 180 / std::numbers::pi;
  s.Gl.PushMatrix();
  // Copies are laid from the rail's end (X2, Y2) back toward its start, with y negated into scene
  // coordinates.
  s.Gl.Translatef(static_cast<float>(r.X2), static_cast<float>(-r.Y2), 0);
  s.Gl.Rotatef(90, 1, 0, 0);
  s.Gl.Rotatef(static_cast<float>(-heading), 0, 1, 0);
  // Scaling x by stretch turns each later -step translation into step × stretch in the world, the
  // same distance that back uses for the cull point.
  s.Gl.Scalef(static_cast<float>(stretch), 1, 1);
  for (int32_t j = 0; j < n; ++j) {
    // Picks the model part used for the cull radius: 0 for the first copy, 2 for the last, and 1
    // for middle or lone copies.
    const int ix = n == 1 ? 1 : j == 0 ? 0 : j == n - 1 ? 2 : 1;
    const double radius = model->FLen[ix] + model->BLen[ix] + model->Width;
    const double back = j * step * stretch;
    const double x = r.X2 - back * ux, y = r.Y2 - back * uy;
    // A culled copy still takes two steps from the generator, as many as the visible branch takes
    // when the model has its own colour.
    if (!s.InViewWedge(radius, x, y, s.View.ObjectVisibility)) {
      platform::Random();
      platform::Random();
    } else {
      env.RandomSeed = platform::Random(65537);
      // Headlights switch on when daylight is below a randomly raised threshold of at least 0.1,
      // so copies light up at different moments.
      env.Headlights = 0.1 + platform::Random() * 0.3 > s.View.DayLight;
      // The first copy, at the rail's end, is both head car and camera car.
      env.HeadCar = j == 0;
      env.TailCar = j == n - 1;
      env.MiddleCar = !env.HeadCar && !env.TailCar;
      env.CameraCar = j == 0;
      env.PackedColour = model->Color >= 0 ? model->Color : platform::Random(0x1000000);
      s.SetLabelScale(env, x, y);
      DrawModel(model, false);
    }
    s.Gl.Translatef(static_cast<float>(-step), 0, 0);
  }
  s.Gl.PopMatrix();
}

}  // namespace scene

// ---------------------------------------------------------------- the sky

void DrawSky(platform::TGlCalls& gl, const TSceneView& view) {
  const double a = DayAngle;
  const double L = view.DayLight;
  // The ring has 32 steps of 11.25 degrees. f is 8 at midnight (a = 0) and -8 at noon (a = pi).
  const double f = 8 - 16 * a / std::numbers::pi;  // the sun's place in ring steps
  // Glow peaks at 2 where f = 3 (a = 5 pi / 16) and at 3 where f = -18 (a = 13 pi / 8), and is
  // zero far from both.
  const double glow = std::max({2 - std::fabs(f - 3), 3 - std::fabs(f + 18), 0.0});
  const float zenith[3] = {static_cast<float>(L * 0.2), static_cast<float>(L * 0.5), static_cast<float>(L * 0.95 + 0.05)};
  float ring[33][3], colour[33][3];
  for (int i = 0; i <= 32; ++i) {
    const int k8 = (i * 8) & 255;
    ring[i][0] = 10 * CosTable[k8];
    ring[i][1] = 10 * SinTable[k8];
    ring[i][2] = 0;
    // Gives the circular distance in ring steps between vertex i and the sun, folded into 0 to 16.
    double k = std::fmod(std::fabs(i - f), 32.0);
    if (k > 16) k = 32 - k;
    const double w = std::max(0.0, glow / (k + 10) - 0.05);
    // Once f is below zero (a past pi / 2), the glow added to red is also taken from green and
    // blue.
    const double fade = f < 0 ? w : 0;
    colour[i][0] = static_cast<float>(L * 0.2 + w);
    colour[i][1] = static_cast<float>(L * 0.5 - fade);
    colour[i][2] = static_cast<float>(L * 0.95 + 0.05 - fade);
  }
  // Smooth shading blends each ring colour up to the zenith colour.
  gl.ShadeModel(platform::glSmooth);
  gl.Begin(platform::glTriangles);
  for (int i = 0; i < 32; ++i) {
    gl.Color3f(colour[i][0], colour[i][1], colour[i][2]);
    gl.Vertex3f(ring[i][0], ring[i][1], 0);
    gl.Color3f(colour[i + 1][0], colour[i + 1][1], colour[i + 1][2]);
    gl.Vertex3f(ring[i + 1][0], ring[i + 1][1], 0);
    gl.Color3f(zenith[0], zenith[1], zenith[2]);
    gl.Vertex3f(0, 0, 10);
  }
  gl.End();

  auto starColour = [&](double s) {
    gl.Color3f(static_cast<float>(s + (1 - s) * zenith[0]), static_cast<float>(s + (1 - s) * zenith[1]),
               static_cast<float>(0.8 * s + (1 - s) * zenith[2]));
  };
  {
    // A fixed seed gives the same star field every frame. The caller's seed is restored
    // afterwards.
    const uint32_t saved = platform::RandSeed;
    platform::RandSeed = 212;
    gl.Begin(platform::glPoints);
    for (int i = 0; i < 2048; ++i) {
      const double phi = platform::Random() * 2 * std::numbers::pi + a;
      const double height = platform::Random() * 20 - 5 - 4.5 * std::cos(phi);
      // Brightness rises with cos a, so stars are brightest at midnight. Draws at or below zero
      // are skipped, so stars thin out toward noon.
      double s = platform::Random() + 2 * std::cos(a) - 1.5;
      if (s <= 0) continue;
      s = std::min(s, 1.0);
      starColour(s);
      gl.Vertex3f(static_cast<float>(10 * std::sin(phi)), static_cast<float>(10 * std::cos(phi)), static_cast<float>(height));
    }
    gl.End();
    platform::RandSeed = saved;
  }

  // A disc of 32 points facing the view.
  const double h = view.ViewHeading;
  // A horizontal vector across the view heading, 0.6 long, makes each disc face the viewer.
  const double sideX = std::cos(h) * 0.6, sideY = -std::sin(h) * 0.6;
  auto disc = [&](double x, double y, double z) {
    gl.Begin(platform::glPolygon);
    for (int i = 0; i < 32; ++i) {
      const int k8 = (i * 8) & 255;
      gl.Vertex3f(static_cast<float>(x + CosTable[k8] * sideX), static_cast<float>(y + CosTable[k8] * sideY),
                  static_cast<float>(z + 0.6 * SinTable[k8]));
    }
    gl.End();
  };
  gl.Color3f(1, static_cast<float>(L), static_cast<float>(0.4 * L));
  // The sun sits on the ring at angle a, at height 2 - 4.5 cos a: 6.5 at noon and -2.5 at
  // midnight. Its green and blue fall with daylight.
  disc(10 * std::sin(a), 10 * std::cos(a), 2 - 4.5 * std::cos(a));
  // The moon is drawn opposite the sun only while cos a is positive, tinted like a star of
  // brightness cos a.
  if (std::cos(a) > 0) {
    starColour(std::min(1.0, std::cos(a)));
    disc(-10 * std::sin(a), -10 * std::cos(a), 1 + 4.5 * std::cos(a));
  }

  const double light = view.LightFactor;
  // The ground is a dark cone from the ring down to -10, scaled by LightFactor. Its ring vertices
  // run in the opposite order to the sky's.
  gl.Color3f(static_cast<float>(0.2 * light), static_cast<float>(0.1 * light), 0);
  gl.Begin(platform::glTriangles);
  for (int i = 0; i < 32; ++i) {
    gl.Vertex3f(ring[i + 1][0], ring[i + 1][1], 0);
    gl.Vertex3f(ring[i][0], ring[i][1], 0);
    gl.Vertex3f(0, 0, -10);
  }
  gl.End();
}
