// Model drawing's calls reach a real OpenGL: pixels drawn off-screen by Mesa.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "platform/gui/gl_calls_opengl.h"
#include "tests/support/offscreen_gl.h"

using namespace testing_support;

namespace {

// A square of half-size h around the origin at depth z, counter-clockwise as seen from +z.
void Square(platform::TGlCalls& gl, float h, float z, bool clockwise = false) {
  const float a[3] = {-h, -h, z}, b[3] = {h, -h, z}, c[3] = {h, h, z}, d[3] = {-h, h, z};
  gl.Begin(platform::glQuads);
  if (clockwise) {
    gl.Vertex3fv(a); gl.Vertex3fv(d); gl.Vertex3fv(c); gl.Vertex3fv(b);
  } else {
    gl.Vertex3fv(a); gl.Vertex3fv(b); gl.Vertex3fv(c); gl.Vertex3fv(d);
  }
  gl.End();
}

class OffscreenGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.Ok());
    glViewport(0, 0, view.Width, view.Height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  TOffscreenGl view{32, 32};
  platform::TOpenGlCalls gl;
};

}  // namespace

TEST_F(OffscreenGl, ColoursAndTransformsReachThePixels) {
  gl.Color3f(1, 0, 0);
  gl.PushMatrix();
  gl.Translatef(0.5f, 0, 0);
  gl.Scalef(0.5f, 0.5f, 1);
  Square(gl, 0.5f, 0);  // the right half's middle: x 0.25..0.75, y -0.25..0.25
  gl.PopMatrix();
  gl.Color3f(0, 0, 1);
  Square(gl, 0.1f, 0);  // after the pop: the middle
  EXPECT_EQ(Red(view.Pixel(24, 16)), 255);
  EXPECT_EQ(Blue(view.Pixel(24, 16)), 0);
  EXPECT_EQ(Blue(view.Pixel(16, 16)), 255);
  EXPECT_EQ(view.Pixel(4, 4) & 0xFFFFFF, 0u);
}

TEST_F(OffscreenGl, CullingDropsTheFacesItIsToldTo) {
  gl.Enable(platform::glCullFaceCap);
  gl.CullFace(platform::glBack);
  gl.Color3f(0, 1, 0);
  Square(gl, 0.8f, 0, /*clockwise=*/true);  // a back face: dropped
  EXPECT_EQ(Green(view.Pixel(16, 16)), 0);
  gl.CullFace(platform::glFront);
  Square(gl, 0.8f, 0, /*clockwise=*/true);
  EXPECT_EQ(Green(view.Pixel(16, 16)), 255);
  gl.Disable(platform::glCullFaceCap);
}

TEST_F(OffscreenGl, RotationAndMatricesTurnAsOpenGlTurns) {
  const float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1};  // column-major
  gl.Color3f(1, 1, 1);
  gl.PushMatrix();
  gl.Rotatef(90, 0, 0, 1);  // +x turns to +y
  gl.MultMatrixf(shift);    // first moved to x = -0.5 ...
  Square(gl, 0.2f, 0);      // ... then turned to y = -0.5: the bottom middle
  gl.PopMatrix();
  EXPECT_EQ(Red(view.Pixel(16, 8)), 255);
  EXPECT_EQ(Red(view.Pixel(8, 16)), 0);
}
