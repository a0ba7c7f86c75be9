// Small services of the trams for the views: the angle of a vector (the cab view's headings and the
// driver's walk), the rail-joint test behind the wheel clicks, the colour packer of the 2-D drawing,
// and the tram drawn onto the map's view bitmap (TTrum::DrawOnMap, in tram_views.cpp).
#pragma once
#include <cstdint>

#include "world/trums.h"

// Sections of rail between two joints: 25 m of run.
constexpr int64_t JointSection16 = 0x190000;

// 0 for (0, 0) and for any non-finite part; otherwise the angle of (x, y) measured from the x axis,
// brought into (-2 pi, 0].
double AngleOfVector(double x, double y);
// The cab view's name for the same angle.
inline double VectorAngle(double x, double y) { return AngleOfVector(x, y); }

// False when both points lie on one rail in one joint section.
bool JointCrossed(const TAxlePoint& a, const TAxlePoint& b);

// The window system's colour order: red in the low byte.
constexpr int32_t PackRGB(int32_t r, int32_t g, int32_t b) { return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16); }
