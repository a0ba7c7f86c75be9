// The cab view's pictures drawn by Mesa off-screen: the head-up display over a frame, and a
// screenshot of it written as a BMP file and read back upright.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cab/game.h"
#include "cab/hud.h"
#include "cab/scene.h"
#include "cab/screenshot.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/gui/gl_calls_opengl.h"
#include "platform/replace_file.h"
#include "platform/text1251.h"
#include "tests/cab/cab_fixture.h"
#include "tests/support/bmp32.h"
#include "tests/support/map_writer.h"
#include "tests/support/offscreen_gl.h"

using namespace testing_support;
using namespace cab_tests;

namespace {

constexpr int W = 400, H = 300;

// The pixel at normalised device coordinates (x, y).
uint32_t At(const TOffscreenGl& view, double x, double y) {
  return view.Pixel(static_cast<int>((x + 1) / 2 * W), static_cast<int>((y + 1) / 2 * H)) & 0xFFFFFF;
}

// A frame of the cab view for a tram on time, half full, with both switch arrows.
void DrawFrame(TCabFixture& f) {
  TTrum& t = *f.Tram;
  t.Delay = 25 * 75;  // 1:15 behind: green
  t.Passengers = 50;
  t.Capacity = 100;
  t.SwitchRequest = 4;
  glViewport(0, 0, W, H);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glLineWidth(3);
  platform::TOpenGlCalls gl;
  TSceneView view;
  RenderFrame(f.Game, gl, &t, view, /*showFps=*/true, {});
  glFinish();
}

}  // namespace

TEST(CabPictures, TheHeadUpDisplayOverAFrame) {
  TOffscreenGl view(W, H);
  ASSERT_TRUE(view.Ok());
  TCabFixture f;
  f.Game.Fps = 8;
  DrawFrame(f);
  EXPECT_EQ(At(view, 0.65, -0.8), 0x00FF00u);        // the state frame's top edge: on time
  EXPECT_EQ(At(view, 0.35, -0.85), 0x00FF00u);       // its left edge
  const uint32_t bar = At(view, 0.5, -0.85);         // the load bar, half way: (0.5, 0.5, 0)
  EXPECT_NEAR(Red(bar), 128, 2);
  EXPECT_NEAR(Green(bar), 128, 2);
  EXPECT_EQ(Blue(bar), 0);
  EXPECT_EQ(At(view, 0.8, -0.85), 0u);               // beyond the half: empty
  EXPECT_EQ(At(view, -0.42, -0.92), 0x0080FFu);      // the left arrow's shaft, orange
  EXPECT_EQ(At(view, -0.18, -0.92), 0x0080FFu);      // the right arrow's
  EXPECT_EQ(At(view, 0, 0), 0u);                     // no scene: black
  // The fps figure "8" in white at the top left: its middle bar.
  EXPECT_EQ(At(view, -0.75, 0.85), 0xFFFFFFu);
}

TEST(CabPictures, AScreenshotIsWrittenAndReadsBackUpright) {
  TOffscreenGl view(W, H);
  ASSERT_TRUE(view.Ok());
  TCabFixture f;
  DrawFrame(f);
  TScreenshot shot;
  shot.Width = W;
  shot.Height = H;
  shot.Bgra.resize(W * H * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, shot.Bgra.data());
  TTempFolder folder;
  std::filesystem::create_directories(folder.Path() + "/screenshots");
  const std::string programFolder = platform::BackslashPath(folder.Path());
  std::string message;
  ASSERT_TRUE(SaveScreenshot(programFolder, shot, message)) << message;
  platform::TBmpImage image;
  ASSERT_TRUE(testing_support::ReadBmp32(programFolder + "\\screenshots\\scrn0.bmp", image));
  ASSERT_EQ(image.Width, W);
  ASSERT_EQ(image.Height, H);
  // The state frame lies near the bottom of the picture (rows counted from the top in the file).
  const int x = static_cast<int>(1.65 / 2 * W), y = H - 1 - static_cast<int>(0.2 / 2 * H);
  EXPECT_EQ(image.Pixel(x, y), 0x00FF00u);
  EXPECT_EQ(image.Pixel(x, H - 1 - y), 0u);
  EXPECT_EQ(NextScreenshotName(programFolder), programFolder + "\\screenshots\\scrn1.bmp");
}

bool FailingWrite(int, const char*, size_t) { return false; }

// Two games on one program folder may choose the same number at once: the picture the other saved
// first stays, and this one goes under the next number.
TEST(CabPictures, AScreenshotNeverReplacesOneSavedMeanwhile) {
  TTempFolder folder;
  std::filesystem::create_directories(folder.Path() + "/screenshots");
  static std::string taken;
  taken = folder.Path() + "/screenshots/scrn0.bmp";
  // The other game saves its picture while this one writes.
  platform::SetReplaceFileWriter([](int fd, const char* data, size_t n) {
    if (!std::filesystem::exists(taken)) std::ofstream(taken, std::ios::binary) << "other";
    return ::write(fd, data, n) == static_cast<ssize_t>(n);
  });
  TScreenshot shot;
  shot.Width = 4;
  shot.Height = 2;
  shot.Bgra.assign(4 * 2 * 4, 0x80);
  std::string message;
  const bool saved = SaveScreenshot(platform::BackslashPath(folder.Path()), shot, message);
  platform::SetReplaceFileWriter(nullptr);
  EXPECT_TRUE(saved) << message;
  EXPECT_EQ(std::filesystem::file_size(taken), 5u);
  EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/screenshots/scrn1.bmp"), 54u + 4 * 2 * 4);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path() + "/screenshots")) ++entries;
  EXPECT_EQ(entries, 2u);  // no temporary file left
}

TEST(CabPictures, AFailedScreenshotLeavesNothingAndTakenNamesAreSkipped) {
  TTempFolder folder;
  std::filesystem::create_directories(folder.Path() + "/screenshots/scrn0.bmp");  // a folder takes the name
  const std::string programFolder = platform::BackslashPath(folder.Path());
  TScreenshot shot;
  shot.Width = 4;
  shot.Height = 2;
  shot.Bgra.assign(4 * 2 * 4, 0x80);
  std::string message;
  platform::SetReplaceFileWriter(FailingWrite);  // a full disk
  EXPECT_FALSE(SaveScreenshot(programFolder, shot, message));
  platform::SetReplaceFileWriter(nullptr);
  EXPECT_NE(platform::ToUtf8(message).find("screenshots/scrn1.bmp"), std::string::npos) << platform::ToUtf8(message);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path() + "/screenshots")) ++entries;
  EXPECT_EQ(entries, 1u);  // the folder alone: no broken picture, no temporary file
  ASSERT_TRUE(SaveScreenshot(programFolder, shot, message)) << message;
  EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/screenshots/scrn1.bmp"), 54u + 4 * 2 * 4);
}

