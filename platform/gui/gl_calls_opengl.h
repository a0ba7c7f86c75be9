// Model drawing's calls sent to the real OpenGL of the current context. The library holding this
// does not link an OpenGL itself: the program links the system's, the off-screen tests link Mesa's.
#pragma once
#include "platform/gl_calls.h"

namespace platform {

class TOpenGlCalls : public TGlCalls {
 public:
  void Begin(TGlEnum mode) override;
  void End() override;
  void Vertex3fv(const float* v) override;
  void Color3f(float r, float g, float b) override;
  void Enable(TGlEnum cap) override;
  void Disable(TGlEnum cap) override;
  void CullFace(TGlEnum face) override;
  void LineWidth(float width) override;
  void PushMatrix() override;
  void PopMatrix() override;
  void Translatef(float x, float y, float z) override;
  void Scalef(float x, float y, float z) override;
  void Rotatef(float angle, float x, float y, float z) override;
  void MultMatrixf(const float* m) override;
  void Vertex3f(float x, float y, float z) override;
  void Vertex2f(float x, float y) override;
  void Color4f(float r, float g, float b, float a) override;
  void Clear(TGlEnum mask) override;
  void ClearColor(float r, float g, float b, float a) override;
  void DepthFunc(TGlEnum func) override;
  void DepthMask(bool write) override;
  void BlendFunc(TGlEnum source, TGlEnum destination) override;
  void PointSize(float size) override;
  void ShadeModel(TGlEnum mode) override;
  void LoadIdentity() override;
  void Viewport(int x, int y, int width, int height) override;
};

}  // namespace platform
