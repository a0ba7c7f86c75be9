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
constexpr TGlEnum glDepthTestCap = 0x0B71, glBlendCap = 0x0BE2, glLightingCap = 0x0B50,
                  glLineSmoothCap = 0x0B20, glPointSmoothCap = 0x0B10;
constexpr TGlEnum glColorBufferBit = 0x4000, glDepthBufferBit = 0x0100;  // Clear masks
constexpr TGlEnum glNever = 0x0200, glLess = 0x0201, glEqual = 0x0202, glLequal = 0x0203, glAlways = 0x0207;
constexpr TGlEnum glFlat = 0x1D00, glSmooth = 0x1D01;
constexpr TGlEnum glSrcAlpha = 0x0302, glOneMinusSrcAlpha = 0x0303;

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
  // The views' own calls around the models: frame set-up, the scene's flat items, the head-up display.
  virtual void Vertex3f(float x, float y, float z) = 0;
  virtual void Vertex2f(float x, float y) = 0;
  virtual void Color4f(float r, float g, float b, float a) = 0;
  virtual void Clear(TGlEnum mask) = 0;
  virtual void ClearColor(float r, float g, float b, float a) = 0;
  virtual void DepthFunc(TGlEnum func) = 0;
  virtual void DepthMask(bool write) = 0;
  virtual void BlendFunc(TGlEnum source, TGlEnum destination) = 0;
  virtual void PointSize(float size) = 0;
  virtual void ShadeModel(TGlEnum mode) = 0;
  virtual void LoadIdentity() = 0;
  virtual void Viewport(int x, int y, int width, int height) = 0;
};

// Calls that go nowhere: where drawing goes without a view, and what a frame costs before any pixel.
class TNoGl : public TGlCalls {
 public:
  void Begin(TGlEnum) override {}
  void End() override {}
  void Vertex3fv(const float*) override {}
  void Color3f(float, float, float) override {}
  void Enable(TGlEnum) override {}
  void Disable(TGlEnum) override {}
  void CullFace(TGlEnum) override {}
  void LineWidth(float) override {}
  void PushMatrix() override {}
  void PopMatrix() override {}
  void Translatef(float, float, float) override {}
  void Scalef(float, float, float) override {}
  void Rotatef(float, float, float, float) override {}
  void MultMatrixf(const float*) override {}
  void Vertex3f(float, float, float) override {}
  void Vertex2f(float, float) override {}
  void Color4f(float, float, float, float) override {}
  void Clear(TGlEnum) override {}
  void ClearColor(float, float, float, float) override {}
  void DepthFunc(TGlEnum) override {}
  void DepthMask(bool) override {}
  void BlendFunc(TGlEnum, TGlEnum) override {}
  void PointSize(float) override {}
  void ShadeModel(TGlEnum) override {}
  void LoadIdentity() override {}
  void Viewport(int, int, int, int) override {}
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
    MultMatrix, Vertex2, Color4, Clear, ClearColor, DepthFunc, DepthMask, BlendFunc, PointSize, ShadeModel,
    LoadIdentity, Viewport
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
  void Vertex3f(float x, float y, float z) override { Add(TOp::Vertex, 0, {x, y, z}); }
  void Vertex2f(float x, float y) override { Add(TOp::Vertex2, 0, {x, y}); }
  void Color4f(float r, float g, float b, float a) override { Add(TOp::Color4, 0, {r, g, b, a}); }
  void Clear(TGlEnum mask) override { Add(TOp::Clear, mask, {}); }
  void ClearColor(float r, float g, float b, float a) override { Add(TOp::ClearColor, 0, {r, g, b, a}); }
  void DepthFunc(TGlEnum func) override { Add(TOp::DepthFunc, func, {}); }
  void DepthMask(bool write) override { Add(TOp::DepthMask, 0, {write ? 1.0f : 0.0f}); }
  void BlendFunc(TGlEnum source, TGlEnum destination) override {
    Add(TOp::BlendFunc, source, {static_cast<float>(destination)});
  }
  void PointSize(float size) override { Add(TOp::PointSize, 0, {size}); }
  void ShadeModel(TGlEnum mode) override { Add(TOp::ShadeModel, mode, {}); }
  void LoadIdentity() override { Add(TOp::LoadIdentity, 0, {}); }
  void Viewport(int x, int y, int width, int height) override {
    Add(TOp::Viewport, 0, {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                           static_cast<float>(height)});
  }

  std::vector<TCall> Calls;
  // One line a call ("Color 1 0.5 0"), for test messages and diffs.
  std::string Text() const;

 private:
  void Add(TOp op, TGlEnum e, std::initializer_list<float> args);
};

}  // namespace platform
