#include "models/builtins.h"

#include <cmath>
#include <cstdint>

#include "platform/numeric.h"

TTrie<const TPointFunctionInfo*> PointFunctions;
TTrie<const TFloatFunctionInfo*> FloatFunctions;

// ---- vectors in the language's coordinates ----
// A point is stored (x, z, y); these helpers work on (x, y, z) so that every formula below reads
// as written in the language.

namespace {

struct V3 { double x, y, z; };

V3 P(const TModelNode* n) { return {n->Value[0], n->Value[2], n->Value[1]}; }
V3 Arg(const TModelNode* node, int i) { return P(node->Args[i]); }
float F(const TModelNode* node, int i) { return node->Args[i]->Value[0]; }
void SetPoint(TModelNode* node, V3 v) {
  node->Value[0] = static_cast<float>(v.x);
  node->Value[1] = static_cast<float>(v.z);
  node->Value[2] = static_cast<float>(v.y);
}
void SetFloat(TModelNode* node, double v) { node->Value[0] = static_cast<float>(v); }

V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double f) { return {a.x * f, a.y * f, a.z * f}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V3 a) { return std::sqrt(Dot(a, a)); }
double Det(V3 a, V3 b, V3 c) { return Dot(a, Cross(b, c)); }

// ---- point-valued built-ins ----

// mix p a q b -> p*a + q*b
void MixProc(TModelNode* n) { SetPoint(n, Arg(n, 0) * F(n, 1) + Arg(n, 2) * F(n, 3)); }

// move p q d1 r d2 -> p moved d1 towards q and d2 towards r
void MoveProc(TModelNode* n) {
  const V3 p = Arg(n, 0), u = Arg(n, 1) - p, v = Arg(n, 3) - p;
  V3 r = p;
  const double lu = Len(u), lv = Len(v);
  if (lu > 0) r = r + u * (F(n, 2) / lu);  // a zero-length direction contributes nothing
  if (lv > 0) r = r + v * (F(n, 4) / lv);
  SetPoint(n, r);
}

// corner p q r f -> the point on the bisector of q-p-r at distance f from both sides
void CornerProc(TModelNode* n) {
  const V3 p = Arg(n, 0), u = Arg(n, 1) - p, v = Arg(n, 2) - p;
  const double c = Len(Cross(u, v));
  if (c == 0) { SetPoint(n, p); return; }
  SetPoint(n, p + (u * Len(v) + v * Len(u)) * (F(n, 3) / c));
}

// findperp p q -> p plus a vector perpendicular to q-p
void FindPerpProc(TModelNode* n) {
  const V3 p = Arg(n, 0), d = Arg(n, 1) - p;
  if (std::fabs(d.x) >= std::fabs(d.z) && std::fabs(d.x) >= std::fabs(d.y))
    SetPoint(n, {p.x + d.z, p.y, p.z - d.x});
  else
    SetPoint(n, {p.x, p.y - d.z, p.z + d.y});
}

// perp p q r -> p plus the normal of the plane p q r, as long as q-p
void PerpProc(TModelNode* n) {
  const V3 p = Arg(n, 0), u = Arg(n, 1) - p, nn = Cross(u, Arg(n, 2) - p);
  const double l2 = Dot(nn, nn);
  if (!(l2 > 0)) { SetPoint(n, nn); return; }
  SetPoint(n, p + nn * (Len(u) / std::sqrt(l2)));
}

// normalize p -> p / |p|
void NormalizeProc(TModelNode* n) {
  const V3 p = Arg(n, 0);
  const double l = Len(p);
  SetPoint(n, l == 0 ? V3{0, 0, 0} : p * (1 / l));
}

// crosslt a b c d e -> where the line a-b meets the plane c d e
void CrossLtProc(TModelNode* n) {
  const V3 a = Arg(n, 0), b = Arg(n, 1), c = Arg(n, 2), d = Arg(n, 3), e = Arg(n, 4);
  const double A = Det(c - a, d - a, e - a), B = Det(c - b, d - b, e - b);
  if (B == A) { SetPoint(n, a); return; }
  SetPoint(n, a * (B / (B - A)) - b * (A / (B - A)));
}

// point x y z
void PointProc(TModelNode* n) { SetPoint(n, {F(n, 0), F(n, 1), F(n, 2)}); }
void AddProc(TModelNode* n) { SetPoint(n, Arg(n, 0) + Arg(n, 1)); }
void SubProc(TModelNode* n) { SetPoint(n, Arg(n, 0) - Arg(n, 1)); }
void ScalePrefixProc(TModelNode* n) { SetPoint(n, Arg(n, 1) * F(n, 0)); }
void ScaleSuffixProc(TModelNode* n) { SetPoint(n, Arg(n, 0) * F(n, 1)); }

// ---- number-valued built-ins ----

void GetXProc(TModelNode* n) { SetFloat(n, Arg(n, 0).x); }
void GetYProc(TModelNode* n) { SetFloat(n, Arg(n, 0).y); }
void GetZProc(TModelNode* n) { SetFloat(n, Arg(n, 0).z); }
void FMixProc(TModelNode* n) { SetFloat(n, double(F(n, 0)) * F(n, 1) + double(F(n, 2)) * F(n, 3)); }
void LengthProc(TModelNode* n) { SetFloat(n, Len(Arg(n, 1) - Arg(n, 0))); }
void DivideProc(TModelNode* n) { SetFloat(n, double(F(n, 0)) / F(n, 1)); }  // no guard: x/0 is infinite
constexpr double DegToRad = 3.14159265358979323846 / 180;
void DSinProc(TModelNode* n) { SetFloat(n, std::sin(F(n, 0) * DegToRad)); }
void DCosProc(TModelNode* n) { SetFloat(n, std::cos(F(n, 0) * DegToRad)); }

void SinProc(TModelNode* n) {
  const V3 p = Arg(n, 0), u = Arg(n, 1) - p, v = Arg(n, 2) - p;
  const V3 c = Cross(u, v);
  SetFloat(n, std::sqrt(Dot(c, c) / (Dot(u, u) * Dot(v, v))));
}
void CosProc(TModelNode* n) {
  const V3 p = Arg(n, 0), u = Arg(n, 1) - p, v = Arg(n, 2) - p;
  SetFloat(n, Dot(u, v) / std::sqrt(Dot(u, u) * Dot(v, v)));
}

// angle p q r -> the angle at p in degrees, minus 360 (models rely on that offset)
void AngleProc(TModelNode* n) {
  const V3 p = Arg(n, 0), u = Arg(n, 1) - p, v = Arg(n, 2) - p;
  const double X = Dot(u, v), Y = Len(Cross(u, v));
  constexpr double Pi = 3.14159265358979323846;
  double r0;
  if (X == 0 && Y == 0) r0 = 0;
  else if (X >= Y && X >= -Y) r0 = std::atan(Y / X);
  else if (Y > X && Y > -X) r0 = Pi / 2 - std::atan(X / Y);
  else if (X <= Y && X <= -Y) r0 = std::atan(Y / X) + Pi;
  else r0 = 3 * Pi / 2 - std::atan(X / Y);
  // Compared with the exact 2*pi and stored as a Single after every step: a zero angle ends at
  // -2*pi (-360), not at 0.
  constexpr double twoPi = 2 * Pi;
  float r = static_cast<float>(r0);
  while (r <= twoPi) r = static_cast<float>(r + twoPi);  // a NaN fails both tests and passes through
  while (r > 0) r = static_cast<float>(r - twoPi);
  SetFloat(n, r * 57.29577951308232);
}

void AbsProc(TModelNode* n) { SetFloat(n, std::fabs(F(n, 0))); }

// Rounds to an integral value through the saturating conversions: NaN gives 0.
double RoundHalfEven(double a) {
  if (std::fabs(a) >= 4503599627370496.0 && std::isfinite(a)) return a;  // already integral
  return static_cast<double>(platform::RoundToInt64(a));
}
void RoundProc(TModelNode* n) { SetFloat(n, RoundHalfEven(F(n, 0))); }

// trunc is the floor, as models expect.
void TruncProc(TModelNode* n) {
  const double a = F(n, 0);
  if (std::fabs(a) >= 4503599627370496.0 && std::isfinite(a)) { SetFloat(n, a); return; }
  double t = static_cast<double>(platform::SaturateToInt64(a));
  if (t > a) t -= 1;
  SetFloat(n, t);
}
void FracProc(TModelNode* n) {
  const float a = F(n, 0);
  float f = a - std::trunc(a);
  if (f < 0) f += 1;
  SetFloat(n, f);
}
void SqrtProc(TModelNode* n) { SetFloat(n, std::sqrt(F(n, 0))); }
void SignProc(TModelNode* n) {
  const float a = F(n, 0);
  SetFloat(n, a > 0 ? 1 : a == 0 ? 0 : -1);
}
void CaseSignProc(TModelNode* n) {
  const float x = F(n, 0);
  SetFloat(n, x > 0 ? F(n, 1) : x == 0 ? F(n, 2) : F(n, 3));
}
void MaxProc(TModelNode* n) { SetFloat(n, F(n, 0) > F(n, 1) ? F(n, 0) : F(n, 1)); }
void MinProc(TModelNode* n) { SetFloat(n, F(n, 0) >= F(n, 1) ? F(n, 1) : F(n, 0)); }
void FAddProc(TModelNode* n) { SetFloat(n, double(F(n, 0)) + F(n, 1)); }
void FSubProc(TModelNode* n) { SetFloat(n, double(F(n, 0)) - F(n, 1)); }
void FMulProc(TModelNode* n) { SetFloat(n, double(F(n, 0)) * F(n, 1)); }
void DotProc(TModelNode* n) { SetFloat(n, Dot(Arg(n, 0), Arg(n, 1))); }

}  // namespace

void PointMake(TModelNode* n) { PointProc(n); }

const TPointFunctionInfo PointFunctionTable[PointFunctionCount] = {
    {"mix", "pfpf", MixProc},         {"move", "ppfpf", MoveProc},   {"corner", "pppf", CornerProc},
    {"findperp", "pp", FindPerpProc}, {"perp", "ppp", PerpProc},     {"normalize", "p", NormalizeProc},
    {"crosslt", "ppppp", CrossLtProc}, {"point", "fff", PointProc},  {"+", "pp", AddProc},
    {"-", "pp", SubProc},             {".*", "fp", ScalePrefixProc}, {"*.", "pf", ScaleSuffixProc},
};

const TFloatFunctionInfo FloatFunctionTable[FloatFunctionCount] = {
    {"getx", "p", GetXProc},   {"gety", "p", GetYProc},     {"getz", "p", GetZProc},
    {".mix", "ffff", FMixProc}, {"length", "pp", LengthProc}, {":", "ff", DivideProc},
    {".sin", "f", DSinProc},   {".cos", "f", DCosProc},     {"sin", "ppp", SinProc},
    {"cos", "ppp", CosProc},   {"angle", "ppp", AngleProc}, {"abs", "f", AbsProc},
    {"round", "f", RoundProc}, {"trunc", "f", TruncProc},   {"frac", "f", FracProc},
    {"sqrt", "f", SqrtProc},   {"sign", "f", SignProc},     {"casesign", "ffff", CaseSignProc},
    {"max", "ff", MaxProc},    {"min", "ff", MinProc},      {".+.", "ff", FAddProc},
    {".-.", "ff", FSubProc},   {".*.", "ff", FMulProc},     {"*", "pp", DotProc},
};

void BuiltinsStartUp() {
  PointFunctions.Free();
  FloatFunctions.Free();
  for (const auto& f : PointFunctionTable) PointFunctions.Put(f.Name, &f);
  for (const auto& f : FloatFunctionTable) FloatFunctions.Put(f.Name, &f);
}

void BuiltinsShutDown() {
  PointFunctions.Free();
  FloatFunctions.Free();
}
