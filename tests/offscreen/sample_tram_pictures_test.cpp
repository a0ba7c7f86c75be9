// The sample city's tram drawn by Mesa off-screen as the cab view draws it: the tram ahead in its
// body colour, its lamps by day and night, and the cab's dial whose needle follows the speed.
// KANDOR_SCENE_PICTURES=folder writes the pictures as PPM files to look at.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "cab/game.h"
#include "cab/scene.h"
#include "models/node_procs.h"
#include "platform/gui/gl_calls_opengl.h"
#include "tests/scene/sample_city_scene.h"
#include "tests/support/offscreen_gl.h"

using namespace testing_support;

namespace {

constexpr int Width = 400, Height = 300;

class TSampleTram : public scene_tests::TSampleCityScene {
 public:
  TSampleTram() {
    platform::SetGl(&Gl);
    CullFaces = true;
    InitEnvironmentTram(Environment);
    View.WindowHeight = Height;
    glViewport(0, 0, Width, Height);
  }
  ~TSampleTram() {
    platform::SetGl(nullptr);
    CullFaces = false;
    CurrentTrum = nullptr;
    PlayerTram = nullptr;
    DayAngle = 0;
  }

  // The first tram out, its snapshot taken.
  TTrum* FirstTram() {
    for (int32_t i = 0; i < TrumCount; ++i)
      if (TrumList[i]->Active) return TrumList[i];
    return nullptr;
  }

  // A frame of the cab view from the player's seat: sky, city, trams, cab, head-up display.
  void CabFrame(TTrum& player) {
    PlayerTram = &player;
    player.Viewed = 1;
    player.Visible = 1;  // as after the game's first frame
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFrustum(-0.1 * 4 / 3, 0.1 * 4 / 3, -0.1, 0.1, 0.1, 2000);  // the cab view's 90 degrees, 4:3
    TFrameHooks hooks;
    hooks.DrawSky = DrawSky;
    hooks.DrawScene = DrawScene;
    RenderFrame(Game, Gl, &player, View, false, hooks);
    glFinish();
  }

  // The scene from an eye at (x, y, z) looking at the map point (tx, ty) level.
  void FromEye(double x, double y, double z, double tx, double ty) {
    PlayerTram = nullptr;
    View.CameraX = x, View.CameraY = y, View.CameraZ = z;
    View.ViewHeading = std::atan2(tx - x, -(ty - y));
    LightLevel = View.LightFactor = DayLight(DayAngle) * 0.8 + 0.2;
    View.DayLight = DayLight(DayAngle);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFrustum(-0.1 * 4 / 3, 0.1 * 4 / 3, -0.1, 0.1, 0.1, 2000);
    glRotatef(-90, 1, 0, 0);
    glRotatef(static_cast<float>(View.ViewHeading * 180 / std::numbers::pi), 0, 0, 1);
    DrawSky(Gl, View);
    glTranslatef(static_cast<float>(-x), static_cast<float>(y), static_cast<float>(-z));
    DrawScene(Gl, View);
    glFinish();
  }

  static double DayLight(double angle) { return DayLightOf(angle); }

  uint32_t Pixel(int x, int y) const { return Screen.Pixel(x, y) & 0xFFFFFF; }

  // Pixels of the picture for which pred holds, within the given box (fractions of the picture).
  template <typename Pred>
  int Count(Pred pred, double x0 = 0, double y0 = 0, double x1 = 1, double y1 = 1) const {
    int n = 0;
    for (int y = static_cast<int>(y0 * Height); y < static_cast<int>(y1 * Height); ++y)
      for (int x = static_cast<int>(x0 * Width); x < static_cast<int>(x1 * Width); ++x) n += pred(Pixel(x, y));
    return n;
  }

  void Save(const std::string& name) const { Screen.SavePicture(name); }

  TOffscreenGl Screen{Width, Height};
  platform::TOpenGlCalls Gl;
  TCabGame Game;
};

// The body colour of the sample tram, 220 70 40 give or take the jitter of each tram and the light.
bool BodyColour(uint32_t p) {
  const int r = Red(p), g = Green(p), b = Blue(p);
  return r > 150 && g > 35 && g < 95 && b > 15 && b < 70 && r > 2 * g;
}

}  // namespace

TEST(SampleTramPictures, TheTramAheadShowsItsBodyColour) {
  TSampleTram w;
  ASSERT_TRUE(w.Screen.Ok());
  ASSERT_TRUE(w.LoadSample(true)) << ModelErrors;
  DayAngle = std::numbers::pi;
  TTrum* t = w.FirstTram();
  ASSERT_NE(t, nullptr);
  // 16 m behind the middle of its last car on its track, at the height of a driver's eye, looking at it.
  const TFrame& f = t->BodyFrames[t->CarCount - 1];
  w.FromEye(f.Origin.X + 16 * f.DirX, f.Origin.Y + 16 * f.DirY, 2, f.Origin.X, f.Origin.Y);
  w.Save("sample_tram_behind");
  EXPECT_GT(w.Count(BodyColour, 0.4, 0.3, 0.6, 0.6), 400);
  // From its front right, three quarters (its frames' direction runs to its rear; the map's Y south).
  const TFrame& h = t->BodyFrames[0];
  w.FromEye(h.Origin.X - 13 * h.DirX + 7 * h.DirY, h.Origin.Y - 13 * h.DirY - 7 * h.DirX, 2, h.Origin.X,
            h.Origin.Y);
  w.Save("sample_tram_front");
  EXPECT_GT(w.Count(BodyColour), 1500);
}

TEST(SampleTramPictures, ItsLampsFollowTheTramsLamps) {
  TSampleTram w;
  ASSERT_TRUE(w.Screen.Ok());
  ASSERT_TRUE(w.LoadSample(true)) << ModelErrors;
  DayAngle = 0;  // midnight
  TTrum* t = nullptr;
  for (int32_t i = 0; i < TrumCount && !t; ++i)
    if (TrumList[i]->Active && !TrumList[i]->Reversed) t = TrumList[i];
  ASSERT_NE(t, nullptr);
  const TFrame& h = t->BodyFrames[0];
  const TFrame& b = t->BodyFrames[t->CarCount - 1];
  auto white = [](uint32_t p) { return Red(p) == 255 && Green(p) == 255 && Blue(p) < 100; };
  auto red = [](uint32_t p) { return Red(p) == 255 && Green(p) == 0 && Blue(p) == 0; };
  struct TCase {
    uint8_t Headlights, BrakeLights;
    bool WhiteAhead, RedBehind;
  } cases[] = {{1, 0, true, true}, {0, 0, false, false}, {0, 1, false, true}};
  for (const TCase& c : cases) {
    const std::string name = "lamps_" + std::to_string(c.Headlights) + std::to_string(c.BrakeLights);
    t->Headlights = c.Headlights;
    t->BrakeLights = c.BrakeLights;
    w.FromEye(h.Origin.X - 16 * h.DirX, h.Origin.Y - 16 * h.DirY, 1.5, h.Origin.X, h.Origin.Y);
    w.Save("sample_tram_ahead_" + name);
    EXPECT_EQ(w.Count(white) > 4, c.WhiteAhead) << name;
    EXPECT_EQ(w.Count(red), 0) << name;  // the head end shows no tail lamps
    t->Headlights = c.Headlights;
    t->BrakeLights = c.BrakeLights;
    w.FromEye(b.Origin.X + 16 * b.DirX, b.Origin.Y + 16 * b.DirY, 1.5, b.Origin.X, b.Origin.Y);
    w.Save("sample_tram_behind_" + name);
    EXPECT_EQ(w.Count(red) > 4, c.RedBehind) << name;
    EXPECT_EQ(w.Count(white), 0) << name;
  }
  // Its right side by day, close up: the doors.
  DayAngle = std::numbers::pi;
  w.FromEye(h.Origin.X - 9 * h.DirX + 8 * h.DirY, h.Origin.Y - 9 * h.DirY - 8 * h.DirX, 2, h.Origin.X, h.Origin.Y);
  w.Save("sample_tram_right");
}

TEST(SampleTramPictures, TheCabDialFollowsTheSpeed) {
  // From either cab: a tram driving from its front cab and one driving from its rear cab.
  TSampleTram w;
  ASSERT_TRUE(w.Screen.Ok());
  ASSERT_TRUE(w.LoadSample(true)) << ModelErrors;
  // The city runs until a tram has changed cabs at a terminus.
  auto withCab = [](uint8_t reversed) -> TTrum* {
    for (int32_t i = 0; i < TrumCount; ++i)
      if (TrumList[i]->Active && TrumList[i]->Reversed == reversed) return TrumList[i];
    return nullptr;
  };
  for (int32_t step = 0; step < 100000 && !(withCab(0) && withCab(1)); ++step) WorldStep();
  DayAngle = std::numbers::pi;
  for (uint8_t reversed : {0, 1}) {
    TTrum* t = withCab(reversed);
    ASSERT_NE(t, nullptr) << int{reversed};
    t->UpdateGeometry();
    // The needle's red: its centre of gravity in the picture at each speed.
    auto needle = [&](double kmh) {
      t->Speed = kmh / 90;
      w.CabFrame(*t);
      w.Save(std::string("sample_cab_") + (reversed ? "rear_" : "front_") + std::to_string(static_cast<int>(kmh)));
      double sx = 0, sy = 0;
      int n = 0;
      for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
          const uint32_t p = w.Pixel(x, y);
          if (Red(p) == 230 && Green(p) == 30 && Blue(p) == 20) sx += x, sy += y, ++n;
        }
      EXPECT_GT(n, 15) << kmh;
      return std::array<double, 2>{sx / std::max(n, 1), sy / std::max(n, 1)};
    };
    const auto stopped = needle(0), sixty = needle(60);
    // Standing, the needle points down to the left; at 60 km/h up to the right.
    EXPECT_GT(sixty[0], stopped[0] + 5) << int{reversed};
    EXPECT_GT(sixty[1], stopped[1] + 5) << int{reversed};
  }
}
