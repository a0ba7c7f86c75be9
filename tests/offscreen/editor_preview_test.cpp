// The editor's preview and projections drawn by Mesa off-screen: sky and ground, the night lamps,
// the doors, the head and tail cars, depth cleared between paints, and one face in each of the six
// projections.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/caption.h"
#include "editor/preview.h"
#include "models/compiler.h"
#include "models/draw_model.h"
#include "models/library.h"
#include "models/node_procs.h"
#include "platform/clock.h"
#include "platform/gui/gl_calls_opengl.h"
#include "platform/text1251.h"
#include "tests/support/offscreen_gl.h"

using testing_support::TOffscreenGl;

namespace {

// Quads in the plane across the car's middle, facing the camera; pictures are 200 x 200 pixels,
// where a point (x, up) at the camera's start shows at pixel (100 + 10 x, 100 + 10 (up - 2)).
const char* const PreviewModel =
    "Width 2\r\nFLen 3\r\nend\r\n"
    ".open .*. passdoorstate 4\r\n"
    "end\r\n"
    "/ the head lamp\r\n"
    "c -2\r\nq 0 0 2  0 0 4  2 0 4  2 0 2\r\n"
    "cont hd htd\r\nc 0 0 255\r\nq -4 0 2  -4 0 4  -2 0 4  -2 0 2\r\ncont\r\n"
    "cont td htd\r\nc 255 255 0\r\nq -8 0 2  -8 0 4  -6 0 4  -6 0 2\r\ncont\r\n"
    "/ a door that slides by 4 m as it opens\r\n"
    "push\r\ntranslate .open 0 0\r\nc 0 255 0\r\nq 2.5 0 0.5  2.5 0 1.5  3.5 0 1.5  3.5 0 0.5\r\npop\r\n";

// A cube of 1 m with a colour on each face.
const char* const CubeModel =
    "end\r\nend\r\n"
    "c 255 0 0\r\nq -0.5 0.5 -0.5  0.5 0.5 -0.5  0.5 0.5 0.5  -0.5 0.5 0.5\r\n"        // right (+y) red
    "c 0 0 255\r\nq -0.5 -0.5 -0.5  0.5 -0.5 -0.5  0.5 -0.5 0.5  -0.5 -0.5 0.5\r\n"    // left (-y) blue
    "c 0 255 0\r\nq 0.5 -0.5 -0.5  0.5 0.5 -0.5  0.5 0.5 0.5  0.5 -0.5 0.5\r\n"        // front (+x) green
    "c 255 255 0\r\nq -0.5 -0.5 -0.5  -0.5 0.5 -0.5  -0.5 0.5 0.5  -0.5 -0.5 0.5\r\n"  // back (-x) yellow
    "c 255 255 255\r\nq -0.5 -0.5 0.5  0.5 -0.5 0.5  0.5 0.5 0.5  -0.5 0.5 0.5\r\n"    // top white
    "c 255 0 255\r\nq -0.5 -0.5 -0.5  0.5 -0.5 -0.5  0.5 0.5 -0.5  -0.5 0.5 -0.5\r\n";  // bottom magenta

enum class TColour { Black, Sky, Ground, Red, Green, Blue, Yellow, White, Magenta, Grey, Other };
using enum TColour;

TColour Classify(uint32_t rgba) {
  const int r = testing_support::Red(rgba), g = testing_support::Green(rgba), b = testing_support::Blue(rgba);
  auto is = [&](int R, int G, int B) { return std::abs(r - R) < 24 && std::abs(g - G) < 24 && std::abs(b - B) < 24; };
  if (is(0, 0, 0)) return Black;
  if (is(51, 128, 255)) return Sky;
  if (is(51, 26, 0)) return Ground;
  if (r > 200 && g > 200 && b > 200) return White;
  if (is(191, 191, 191)) return Grey;
  if (r > 200 && g > 200 && b < 60) return Yellow;
  if (r > 200 && b > 200 && g < 60) return Magenta;
  if (r > 200 && g < 60 && b < 60) return Red;
  if (g > 200 && r < 60 && b < 60) return Green;
  if (b > 200 && r < 60 && g < 60) return Blue;
  return Other;
}

class EditorPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.Ok());
    platform::SetClock(&clock);
    platform::SetGl(&gl);
    FreeAllModels();
    ModelErrors.clear();
    CreatePreviewTram();
    CheckedModel = nullptr;
    CameraAngle = 0;
    CameraDistance = -10;
    DefaultLineWidth = 1;
    SetCaptionProc([this](const std::string& c) { caption = platform::ToUtf8(c); });
    WindowCaption = platform::FromUtf8("Редактор моделей - Новый файл");
  }
  void TearDown() override {
    SetCaptionProc(nullptr);
    platform::SetGl(nullptr);
    platform::SetClock(nullptr);
    FreePreviewTram();
    FreeAllModels();
    CheckedModel = nullptr;
    CullFaces = false;
  }
  void Check(const char* text) {
    CheckedModel = NewModel();
    ASSERT_TRUE(LoadModel(text, false, CheckedModel, false, "", false));
    ASSERT_EQ(ModelErrors, "") << platform::ToUtf8(ModelErrors);
  }
  void Paint(const TPreviewControls& controls) {
    PaintPreview(0, 0, view.Width, view.Height, controls);
    glFinish();
  }
  // The colour at a point of the model's middle plane, (x, up) in metres, at the camera's start.
  TColour At(double x, double up) const {
    return Classify(view.Pixel(static_cast<int>(100 + 10 * x), static_cast<int>(100 + 10 * (up - 2))));
  }

  TOffscreenGl view{200, 200};
  platform::TOpenGlCalls gl;
  platform::TFixedClock clock{0.5};
  std::string caption;
};

}  // namespace

TEST_F(EditorPictures, SkyAndGroundBeforeAnyCheck) {
  Paint({});
  EXPECT_EQ(Classify(view.Pixel(100, 150)), Sky);
  EXPECT_EQ(Classify(view.Pixel(100, 50)), Ground);
  EXPECT_EQ(Classify(view.Pixel(5, 195)), Sky);
  EXPECT_EQ(Classify(view.Pixel(195, 5)), Ground);
  EXPECT_EQ(caption, "Редактор моделей - Новый файл. Полигонов: 0");
}

TEST_F(EditorPictures, PreviewTramStates) {
  Check(PreviewModel);
  struct TCase {
    TPreviewControls Controls;
    TColour Lamp, HeadMark, TailMark, DoorClosed, DoorOpen;
  } cases[] = {
      // Day, head and tail car, doors closed: the lamp is unlit grey.
      {{true, true, false, false, "44", 100, 100}, Other, Blue, Yellow, Green, Ground},
      // Night: the head car's lamp is lit.
      {{true, true, false, false, "44", 100, 0}, Yellow, Blue, Yellow, Green, Ground},
      // Doors fully open: the door moved 4 m.
      {{true, false, false, false, "44", 0, 100}, Other, Blue, Sky, Ground, Green},
      {{false, true, false, false, "44", 100, 100}, Other, Sky, Yellow, Green, Ground},
      // A middle car: neither mark; no lamp lit at night either.
      {{false, false, false, false, "44", 100, 0}, Other, Sky, Sky, Green, Ground},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("head " + std::to_string(c.Controls.Head) + " tail " + std::to_string(c.Controls.Tail) +
                 " doors " + std::to_string(c.Controls.DoorPosition) + " light " +
                 std::to_string(c.Controls.LightPosition));
    Paint(c.Controls);
    const TColour lamp = At(1, 3);
    if (c.Lamp == Other) EXPECT_NE(lamp, Yellow);
    else EXPECT_EQ(lamp, c.Lamp);
    if (c.Controls.LightPosition == 100) {  // by night every ordinary colour is dimmed
      EXPECT_EQ(At(-3, 3), c.HeadMark);
      EXPECT_EQ(At(-7, 3), c.TailMark);
      EXPECT_EQ(At(3, 1), c.DoorClosed);
      EXPECT_EQ(At(7, 1), c.DoorOpen);
    }
  }
  EXPECT_NE(caption.find(". Полигонов: "), std::string::npos);
  EXPECT_NE(caption.substr(caption.size() - 2), ": 0");
}

// The previous frame's depth must not punch holes into this one's ground and sky.
TEST_F(EditorPictures, DepthClearedEveryPaint) {
  Check(PreviewModel);
  // Zoomed in up to the near plane, the lamp fills the upper right of the picture with depths
  // nearer than the ground's and the sky's.
  CameraDistance = -0.015;
  Paint({});
  ASSERT_EQ(Classify(view.Pixel(130, 130)), Other);
  CameraDistance = -10;
  CameraAngle = 180;  // now the quads face away and are culled
  Paint({});
  EXPECT_EQ(Classify(view.Pixel(130, 130)), Sky);
  EXPECT_EQ(Classify(view.Pixel(130, 70)), Ground);
}

// "2ст.вид." turns face culling off: the back of the lamp's quad shows from behind.
TEST_F(EditorPictures, TwoSidedShowsTheBackOfFaces) {
  Check(PreviewModel);
  CameraAngle = 180;  // from behind: the quads at x 0..2 now show at x -2..0
  TPreviewControls oneSided, twoSided;
  twoSided.TwoSided = true;
  Paint(oneSided);
  EXPECT_TRUE(CullFaces);
  EXPECT_EQ(At(-1, 3), Sky);
  Paint(twoSided);
  EXPECT_FALSE(CullFaces);
  EXPECT_NE(At(-1, 3), Sky);
}

// The views as the help names them: from the right (+y), the front, the left, the rear, the top
// and the bottom.
TEST_F(EditorPictures, SixProjections) {
  TOffscreenGl big(960, 680);
  ASSERT_TRUE(big.Ok());
  Check(CubeModel);
  LightLevel = 1;
  CullFaces = false;
  PaintProjections(big.Width, big.Height);
  glFinish();
  struct TView {
    double X, Y;
    TColour Face;
  } views[] = {
      {-4, 3.3, Red}, {7, 3.3, Green}, {-4, -1.7, Blue}, {7, -1.7, Yellow}, {-4, -3.5, White}, {-4, -6.5, Magenta},
  };
  // 40 pixels a metre from the window's middle.
  for (const TView& v : views) {
    const uint32_t px = big.Pixel(static_cast<int>(480 + 40 * v.X), static_cast<int>(340 + 40 * v.Y));
    EXPECT_EQ(Classify(px), v.Face) << v.X << " " << v.Y;
  }
  EXPECT_EQ(Classify(big.Pixel(480, 340)), Grey);
  // A cube's face is exactly 40 pixels wide.
  EXPECT_EQ(Classify(big.Pixel(480 - 160 - 19, 340 + 132)), Red);
  EXPECT_EQ(Classify(big.Pixel(480 - 160 - 22, 340 + 132)), Grey);
}
