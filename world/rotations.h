// 3 x 3 rotations for placing the parts of a car in space. A matrix is nine floats in row order
// (m[r][c] at 3r + c).
#pragma once
#include <array>

using TMatrix3 = std::array<float, 9>;

// Each turns dst := src by the angle whose sine and cosine are s and c.
void RotateX(const TMatrix3& src, TMatrix3& dst, float s, float c);
void RotateY(const TMatrix3& src, TMatrix3& dst, float s, float c);
void RotateZ(const TMatrix3& src, TMatrix3& dst, float s, float c);
// The identity turned about z by a1, then about y by a2, then about x by a3 (radians).
void EulerToMatrix(TMatrix3& out, double a1, double a2, double a3);
// out := m p + offset.
void TransformPoint(const TMatrix3& m, const std::array<float, 3>& p, std::array<float, 3>& out,
                    const std::array<double, 3>& offset);
