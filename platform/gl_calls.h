// The OpenGL 1.1 calls that model drawing makes, behind a narrow interface: the views send them to
// the real OpenGL, tests send them to a recorder and compare the streams. No GL header here, so the
// model code builds and tests without a display; the enum values are OpenGL's own.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using TGlEnum = uint32_t;
constexpr TGlEnum glPoints = 0x0000, glLines = 0x0001, glLineLoop = 0x0002, glLineStrip = 0x0003,
                  glTriangles = 0x0004, glTriangleStrip = 0x0005, glTriangleFan = 0x0006, glQuads = 0x0007,
                  glQuadStrip = 0x0008, glPolygon = 0x0009;
constexpr TGlEnum glCullFaceCap = 0x0B44;  // GL_CULL_FACE
constexpr TGlEnum glFront = 0x0404, glBack = 0x0405;

class TGlCalls {
 public:
  virtual ~TGlCalls() = default;
  virtual void Begin(TGlEnum mode) = 0;
  virtual void End() = 0;
  virtual void Vertex3fv(const float* v) = 0;
  virtual void Color3f(float r, float g, float b) = 0;
  virtual void Enable(TGlEnum cap) = 0;
  virtual void Disable(TGlEnum cap) = 0;
  virtual void CullFace(TGlEnum face) = 0;
  virtual void LineWidth(float width) = 0;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  virtual void Translatef(float x, float y, float z) = 0;
  virtual void Scalef(float x, float y, float z) = 0;
  virtual void Rotatef(float angle, float x, float y, float z) = 0;
  virtual void MultMatrixf(const float* m) = 0;  // column-major 4 x 4
};

// Where model drawing sends its calls; a view installs its own before drawing. Without one the calls
// go nowhere.
TGlCalls& Gl();
void SetGl(TGlCalls* calls);

// Keeps every call, so that tests can compare what two ways of drawing sent.
class TGlRecorder : public TGlCalls {
 public:
  enum class TOp : uint8_t {
    Begin, End, Vertex, Color, Enable, Disable, CullFace, LineWidth, Push, Pop, Translate, Scale, Rotate,
    MultMatrix
  };
  struct TCall {
    TOp Op;
    TGlEnum Enum = 0;
    uint8_t Count = 0;  // floats used in Args
    std::array<float, 16> Args{};
    bool operator==(const TCall& other) const;
  };

  void Begin(TGlEnum mode) override { Add(TOp::Begin, mode, {}); }
  void End() override { Add(TOp::End, 0, {}); }
  void Vertex3fv(const float* v) override { Add(TOp::Vertex, 0, {v[0], v[1], v[2]}); }
  void Color3f(float r, float g, float b) override { Add(TOp::Color, 0, {r, g, b}); }
  void Enable(TGlEnum cap) override { Add(TOp::Enable, cap, {}); }
  void Disable(TGlEnum cap) override { Add(TOp::Disable, cap, {}); }
  void CullFace(TGlEnum face) override { Add(TOp::CullFace, face, {}); }
  void LineWidth(float width) override { Add(TOp::LineWidth, 0, {width}); }
  void PushMatrix() override { Add(TOp::Push, 0, {}); }
  void PopMatrix() override { Add(TOp::Pop, 0, {}); }
  void Translatef(float x, float y, float z) override { Add(TOp::Translate, 0, {x, y, z}); }
  void Scalef(float x, float y, float z) override { Add(TOp::Scale, 0, {x, y, z}); }
  void Rotatef(float angle, float x, float y, float z) override { Add(TOp::Rotate, 0, {angle, x, y, z}); }
  void MultMatrixf(const float* m) override;

  std::vector<TCall> Calls;
  // One line a call ("Color 1 0.5 0"), for test messages and diffs.
  std::string Text() const;

 private:
  void Add(TOp op, TGlEnum e, std::initializer_list<float> args);
};

}  // namespace platform
