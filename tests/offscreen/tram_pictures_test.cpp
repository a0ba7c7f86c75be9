// The sample tram drawn by Mesa off-screen: pixels pin down the axes of the model language and the
// winding of faces (outside faces clockwise, the inside culled) from the side, the front and above.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "models/compiler.h"
#include "models/draw_model.h"
#include "models/folders.h"
#include "models/library.h"
#include "platform/files.h"
#include "platform/gui/gl_calls_opengl.h"
#include "tests/support/offscreen_gl.h"

using namespace testing_support;

namespace {

// 10 pixels a metre: x -8..8 m over 160 pixels, y -4..4 m over 80.
constexpr int Width = 160, Height = 80;

class TramPictures : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.Ok());
    FreeAllModels();
    ModelErrors = GetParam() ? "" : "as compiled";  // the optimiser leaves models alone then
    ProgramFolder = platform::BackslashPath(KANDOR_DRAW_FIXTURES);
    tram = FindModel("tram", "tram", "city", {}, false);
    ModelErrors.clear();
    ASSERT_NE(tram, nullptr);
    platform::SetGl(&gl);
    state.RouteDigit = 2;  // no route sign
    SetCurrentTrum(&state);
    LightLevel = 1;
    CullFaces = true;
    glViewport(0, 0, Width, Height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8, 8, -4, 4, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void TearDown() override {
    platform::SetGl(nullptr);
    CurrentTrum = nullptr;
    CullFaces = false;
    FreeAllModels();
  }
  // The colour at screen coordinates in metres.
  uint32_t At(double x, double y) const {
    return view.Pixel(static_cast<int>((x + 8) * 10), static_cast<int>((y + 4) * 10)) & 0xFFFFFF;
  }
  static uint32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

  TOffscreenGl view{Width, Height};
  platform::TOpenGlCalls gl;
  TDrawState state;
  TModel* tram = nullptr;
};

TEST_P(TramPictures, FromItsLeftSide) {
  DrawModel(tram, false);  // looking along -y: x to the right, z up
  EXPECT_EQ(At(3.6, 2.75), Rgb(255, 0, 0));    // the front half of the left side
  EXPECT_EQ(At(-3.6, 2.75), Rgb(0, 0, 255));   // its rear half; the right side is culled
  const uint32_t glass = At(-5, 1.85);          // the window's glass, by day: 0.3 of full
  for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>(glass >> shift & 0xFF), 76, 1);
  EXPECT_EQ(At(0, 3.5), Rgb(0, 0, 0));         // above the roof
  EXPECT_EQ(At(7.6, 2), Rgb(0, 0, 0));         // beyond the front
}

TEST_P(TramPictures, FromItsFront) {
  glRotatef(-90, 0, 1, 0);  // looking along -x: the left side (+y) on the screen's left
  DrawModel(tram, false);
  EXPECT_EQ(At(-0.6, 2), Rgb(0, 255, 0));    // the front's left half
  EXPECT_EQ(At(0.6, 2), Rgb(0, 255, 255));   // its right half; the back is culled
  EXPECT_EQ(At(-2, 2), Rgb(0, 0, 0));
  EXPECT_EQ(At(0, 3.5), Rgb(0, 0, 0));
}

TEST_P(TramPictures, FromAbove) {
  glRotatef(90, 1, 0, 0);  // looking down: x to the right, the left side (+y) at the bottom
  DrawModel(tram, false);
  EXPECT_EQ(At(3.6, -0.6), Rgb(255, 255, 255));  // the roof, the floor culled under it
  EXPECT_EQ(At(0, -0.6), Rgb(0, 0, 128));        // the box on the roof's left half
  EXPECT_EQ(At(0, 0.6), Rgb(255, 255, 255));
  EXPECT_EQ(At(0, 2), Rgb(0, 0, 0));
}

TEST_P(TramPictures, WithoutCullingTheFarSideShows) {
  CullFaces = false;  // the right side is drawn after the left and covers it
  DrawModel(tram, false);
  EXPECT_EQ(At(3.6, 2.75), Rgb(255, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(OptimisedAndAsCompiled, TramPictures, ::testing::Bool());

}  // namespace
