// The picture a call stream draws, for comparing two ways of drawing a model: every vertex taken
// through the matrix stack and the matrix calls left out, colours sent after a primitive's last
// vertex moved behind its end, primitives without vertices left out. Points blocks are left out
// too: folded ones send their points whatever the lamp state, a difference models rely on.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl_calls.h"

struct TPictureCall {
  platform::TGlRecorder::TOp Op;
  uint32_t Enum;
  std::vector<double> Args;
};

std::vector<TPictureCall> Picture(const std::vector<platform::TGlRecorder::TCall>& calls);
// Empty when the two agree within tol; else the first difference.
std::string ComparePictures(const std::vector<TPictureCall>& a, const std::vector<TPictureCall>& b, double tol);
