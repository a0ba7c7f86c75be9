#include "world/rotations.h"

#include <cmath>

namespace {

// Turns the columns i and j of every row: (m[r][i], m[r][j]) := (m[r][i] c - m[r][j] s, m[r][j] c + m[r][i] s).
void RotateColumns(const TMatrix3& src, TMatrix3& dst, int i, int j, float s, float c) {
  TMatrix3 m = src;  // src and dst may be the same matrix
  for (int r = 0; r < 3; ++r) {
    const float a = src[3 * r + i], b = src[3 * r + j];
    m[3 * r + i] = a * c - b * s;
    m[3 * r + j] = b * c + a * s;
  }
  dst = m;
}

}  // namespace

void RotateX(const TMatrix3& src, TMatrix3& dst, float s, float c) { RotateColumns(src, dst, 1, 2, s, c); }
void RotateY(const TMatrix3& src, TMatrix3& dst, float s, float c) { RotateColumns(src, dst, 0, 2, s, c); }
void RotateZ(const TMatrix3& src, TMatrix3& dst, float s, float c) { RotateColumns(src, dst, 0, 1, s, c); }

void EulerToMatrix(TMatrix3& out, double a1, double a2, double a3) {
  out = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  RotateZ(out, out, static_cast<float>(std::sin(a1)), static_cast<float>(std::cos(a1)));
  RotateY(out, out, static_cast<float>(std::sin(a2)), static_cast<float>(std::cos(a2)));
  RotateX(out, out, static_cast<float>(std::sin(a3)), static_cast<float>(std::cos(a3)));
}

void TransformPoint(const TMatrix3& m, const std::array<float, 3>& p, std::array<float, 3>& out,
                    const std::array<double, 3>& offset) {
  std::array<float, 3> r;
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<float>(m[3 * i] * p[0] + m[3 * i + 1] * p[1] + m[3 * i + 2] * p[2] + offset[i]);
  out = r;
}
