/*
 * Flattens a recorded GL call stream into the picture it draws, and compares two such pictures.
 * Picture applies matrix calls to a stack of column-major 4x4 matrices instead of emitting them,
 * takes each vertex through the top matrix, and buffers the calls between Begin and End until End
 * emits them. ComparePictures walks two results in step and reports the first mismatch.
 */
#include "tests/draw/picture.h"

#include <sstream>

namespace {

using TOp = platform::TGlRecorder::TOp;
using TMatrix = std::array<double, 16>;  // column-major

TMatrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Returns a·b with element (row, col) at col * 4 + row; Picture calls it as Multiply(top, t), so
// the newest transform acts on vertices first, as GL's matrix stack does.
TMatrix Multiply(const TMatrix& a, const TMatrix& b) {
  TMatrix r{};
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) r[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
  return r;
}

// Axis-angle rotation by angle degrees about (x, y, z), written column by column; the axis is
// normalised first, and a zero axis gives the identity instead of a division by zero.
TMatrix Rotation(double angle, double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  if (len == 0) return Identity();
  x /= len, y /= len, z /= len;
  const double a = angle * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
  return {x * x * k + c,     y * x * k + z * s, x * z * k - y * s, 0,
          x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
          x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
          0, 0, 0, 1};
}

}  // namespace

std::vector<TPictureCall> Picture(const std::vector<platform::TGlRecorder::TCall>& calls) {
  std::vector<TPictureCall> out;
  std::vector<TMatrix> stack = {Identity()};
  std::vector<TPictureCall> block;  // the current primitive
  bool inBlock = false;
  uint32_t mode = 0;
  for (const auto& c : calls) {
    TMatrix& m = stack.back();
    switch (c.Op) {
      case TOp::Push: stack.push_back(m); break;
      // The base identity is never popped, so a surplus Pop leaves the stack as it is.
      case TOp::Pop: if (stack.size() > 1) stack.pop_back(); break;
      case TOp::Translate: {
        TMatrix t = Identity();
        t[12] = c.Args[0], t[13] = c.Args[1], t[14] = c.Args[2];
        m = Multiply(m, t);
        break;
      }
      case TOp::Scale: {
        TMatrix t = Identity();
        t[0] = c.Args[0], t[5] = c.Args[1], t[10] = c.Args[2];
        m = Multiply(m, t);
        break;
      }
      case TOp::Rotate: m = Multiply(m, Rotation(c.Args[0], c.Args[1], c.Args[2], c.Args[3])); break;
      case TOp::MultMatrix: {
        TMatrix t;
        for (int i = 0; i < 16; ++i) t[i] = c.Args[i];
        m = Multiply(m, t);
        break;
      }
      case TOp::Begin:
        inBlock = true;
        mode = c.Enum;
        block.clear();
        break;
      case TOp::Vertex: {
        std::vector<double> v(3);
        // Takes (x, y, z, 1) through the top matrix and keeps the first three rows; the fourth is
        // not applied.
        for (int row = 0; row < 3; ++row)
          v[row] = m[row] * c.Args[0] + m[4 + row] * c.Args[1] + m[8 + row] * c.Args[2] + m[12 + row];
        block.push_back({TOp::Vertex, 0, v});
        break;
      }
      case TOp::End: {
        inBlock = false;
        // last ends just past the block's final vertex: for Color, Vertex, Vertex, Color it is 3,
        // so the result is Begin, Color, Vertex, Vertex, End, Color.
        size_t last = block.size();
        while (last > 0 && block[last - 1].Op != TOp::Vertex) --last;
        // A block with no vertex, or any points block, keeps only its non-vertex calls, in the
        // place the block stood.
        if (last == 0 || mode == platform::glPoints) {
          for (const TPictureCall& p : block)
            if (p.Op != TOp::Vertex) out.push_back(p);
        } else {
          out.push_back({TOp::Begin, mode, {}});
          out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(last));
          out.push_back({TOp::End, 0, {}});
          out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(last), block.end());
        }
        break;
      }
      default: {
        // Other calls keep their first Count arguments; inside a block they are buffered to keep
        // their place among the vertices. A Begin never closed by End leaves its block out of the
        // result.
        TPictureCall p{c.Op, c.Enum, std::vector<double>(c.Args.begin(), c.Args.begin() + c.Count)};
        (inBlock ? block : out).push_back(p);
        break;
      }
    }
  }
  return out;
}

std::string ComparePictures(const std::vector<TPictureCall>& a, const std::vector<TPictureCall>& b, double tol) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    bool same = a[i].Op == b[i].Op && a[i].Enum == b[i].Enum && a[i].Args.size() == b[i].Args.size();
    for (size_t k = 0; same && k < a[i].Args.size(); ++k)
      same = std::fabs(a[i].Args[k] - b[i].Args[k]) <= tol * (1 + std::fabs(a[i].Args[k]));
    if (!same) {
      std::ostringstream s;
      s << "call " << i << " differs: op " << static_cast<int>(a[i].Op) << " / " << static_cast<int>(b[i].Op);
      for (double v : a[i].Args) s << ' ' << v;
      s << " /";
      for (double v : b[i].Args) s << ' ' << v;
      return s.str();
    }
  }
  if (a.size() != b.size())
    return "lengths differ: " + std::to_string(a.size()) + " / " + std::to_string(b.size());
  return "";
}
