// The 3-D scene drawn by Mesa off-screen and checked by its pixels: a switch from above for either
// hand, a ramp and a fence from the side, a tree line and a three-car tram from the cab's eye, and
// the sky at noon and at night.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "cab/scene.h"
#include "cab/scene_internal.h"
#include "models/node_procs.h"
#include "platform/gui/gl_calls_opengl.h"
#include "tests/scene/sample_city_scene.h"
#include "tests/scene/scene_test_support.h"
#include "tests/support/offscreen_gl.h"

using namespace scene_tests;
using testing_support::Blue;
using testing_support::Green;
using testing_support::Red;
using testing_support::TOffscreenGl;

namespace {

constexpr int Width = 320, Height = 240;

class TScenePictures : public TSampleCityScene {
 public:
  TScenePictures() {
    platform::SetGl(&Gl);
    CullFaces = true;
    LightLevel = 1;
    View.LightFactor = 1;
    View.DayLight = 1;
    View.WindowHeight = Height;
    glViewport(0, 0, Width, Height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  ~TScenePictures() {
    platform::SetGl(nullptr);
    CullFaces = false;
    CurrentTrum = nullptr;
  }

  // An orthographic picture of the scene's x (right) and y (up) over the given map square, seen
  // from above.
  void FromAbove(double x0, double y0, double x1, double y1) {
    glLoadIdentity();
    glOrtho(x0, x1, -y1, -y0, -100, 100);  // scene y is the negated map Y
    DrawScene(Gl, View);
  }
  // An orthographic picture of map x (right) and height (up), seen from the map's +Y side.
  void FromSide(double x0, double z0, double x1, double z1) {
    glLoadIdentity();
    glOrtho(x0, x1, z0, z1, -2000, 2000);
    glRotatef(-90, 1, 0, 0);
    DrawScene(Gl, View);
  }
  // The cab's eye: 90 degrees of height, 4:3, the sky first, then the scene.
  void FromEye() {
    glLoadIdentity();
    glFrustum(-0.1 * 4 / 3, 0.1 * 4 / 3, -0.1, 0.1, 0.1, 2000);
    glRotatef(-90, 1, 0, 0);
    glRotatef(static_cast<float>(View.ViewHeading * 180 / std::numbers::pi), 0, 0, 1);
    DrawSky(Gl, View);
    glTranslatef(static_cast<float>(-View.CameraX), static_cast<float>(View.CameraY), static_cast<float>(-View.CameraZ));
    DrawScene(Gl, View);
    glDisable(GL_DEPTH_TEST);
  }

  // The eye's transform alone, with the depth test on, for drawing parts of the scene directly.
  void EyeOnly() {
    glLoadIdentity();
    glFrustum(-0.1 * 4 / 3, 0.1 * 4 / 3, -0.1, 0.1, 0.1, 2000);
    glRotatef(-90, 1, 0, 0);
    glRotatef(static_cast<float>(View.ViewHeading * 180 / std::numbers::pi), 0, 0, 1);
    glTranslatef(static_cast<float>(-View.CameraX), static_cast<float>(View.CameraY), static_cast<float>(-View.CameraZ));
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  void LookAt(double x, double y) { View.ViewHeading = std::atan2(x - View.CameraX, -(y - View.CameraY)); }

  // The pixel at a fraction of the picture's width and height from its lower left corner.
  uint32_t At(double fx, double fy) const {
    return Screen.Pixel(std::clamp(static_cast<int>(fx * Width), 0, Width - 1),
                        std::clamp(static_cast<int>(fy * Height), 0, Height - 1)) & 0xFFFFFF;
  }
  // The pixel at a scene point of an orthographic picture over [x0, x1] x [y0, y1].
  uint32_t AtPoint(double x, double y, double x0, double y0, double x1, double y1) const {
    return At((x - x0) / (x1 - x0), (y - y0) / (y1 - y0));
  }
  void Save(const std::string& name) const { Screen.SavePicture(name); }

  TOffscreenGl Screen{Width, Height};
  platform::TOpenGlCalls Gl;
};


}  // namespace

TEST(ScenePictures, FrogLiesBetweenTheDivergingRails) {
  for (bool right : {true, false}) {
    TScenePictures w;
    ASSERT_TRUE(w.Screen.Ok());
    // Rail 0 runs east to the switch at (1000, 1000); rail 1 goes straight on, rail 2 turns off
    // towards +Y (to the right of a tram on rail 0: the map's Y runs south) or -Y (to its left).
    const int32_t dy = right ? 40 : -40;
    ASSERT_TRUE(w.LoadRails({MakeRail(kindTrack, 900, 1000, 1000, 1000, 255),
                             MakeRail(kindTrack, 1000, 1000, 1100, 1000, 255),
                             MakeRail(kindTrack, 1000, 1000, 1040, 1000 + dy, 255)}));
    const TRailInfo& info = *w.M().RailInfo[0];
    ASSERT_NE(info.Next0, info.Next1);
    w.View.CameraX = 1000;
    w.View.CameraY = 1000 - dy;  // the eye well away from the switch: no wire over the frog
    w.View.CameraZ = 200;
    w.View.ViewHeading = right ? std::numbers::pi : 0;
    const double x0 = 988, x1 = 1000, y0 = right ? 997 : 994, y1 = y0 + 9;
    w.FromAbove(x0, y0, x1, y1);
    w.Save(right ? "switch_right" : "switch_left");
    // The frog fills the wedge where the straight leg's rail on the turning side and the turning
    // leg's rail on that side part, just past the points; nothing is filled on the other side of
    // that rail, inside the straight track.
    const double side = right ? 1 : -1;
    int between = 0, outside = 0;
    for (int px = 0; px < Width; ++px)
      for (int py = 0; py < Height; ++py) {
        const double x = x0 + (px + 0.5) * (x1 - x0) / Width;
        const double y = y1 - (py + 0.5) * (y1 - y0) / Height;  // map Y: the picture's top is -y1
        const double beyond = (y - 1000) * side - 0.762;           // past the turning side's rail
        if (x < 990.5 || x > 995.5) continue;
        const uint32_t p = w.Screen.Pixel(px, py) & 0xFFFFFF;
        const bool rail = Blue(p) > 200 && Red(p) > 100;
        if (beyond > 0.05 && beyond < 1) between += rail;
        if (beyond < -0.1 && beyond > -0.7) outside += rail;
      }
    EXPECT_GT(between, 150) << (right ? "right" : "left");
    EXPECT_EQ(outside, 0) << (right ? "right" : "left");
  }
}

TEST(ScenePictures, RampClimbsFromTheGroundToTheDeck) {
  TScenePictures w;
  ASSERT_TRUE(w.Screen.Ok());
  TRail raised = MakeRail(kindRaisedTrack, 1000, 1000, 1300, 1000, 255, 1);  // a ramp at the start
  ASSERT_TRUE(w.LoadRails({raised}));
  w.View.CameraX = 1150;
  w.View.CameraY = 1000;
  const double x0 = 990, x1 = 1310, z0 = -4, z1 = 16;
  w.FromSide(x0, z0, x1, z1);
  w.Save("ramp_side");
  auto at = [&](double x, double z) { return w.AtPoint(x, z, x0, z0, x1, z1); };
  auto rail = [](uint32_t p) { return Blue(p) > 200 && Red(p) > 100; };
  // Half way up the ramp the rails stand at 0.04 m a metre past its foot, at the level part at 6.
  bool onRamp = false, onLevel = false;
  for (double dz = -0.2; dz <= 0.2; dz += 0.01) {
    onRamp |= rail(at(1085, 3 + dz));
    onLevel |= rail(at(1250, 6 + dz));
  }
  EXPECT_TRUE(onRamp);
  EXPECT_TRUE(onLevel);
  EXPECT_FALSE(rail(at(1085, 6)));
  EXPECT_FALSE(rail(at(1250, 1)));

  // From above: the deck is 2 m either side of the track.
  TScenePictures above;
  ASSERT_TRUE(above.LoadRails({raised}));
  above.View.CameraX = 1150;
  above.View.CameraY = 1000;
  above.FromAbove(1190, 990, 1210, 1005);
  above.Save("ramp_above");
  const uint32_t deck = above.AtPoint(1200, -1001.5, 1190, -1005, 1210, -990);
  EXPECT_EQ(Red(deck), 64);
  EXPECT_EQ(Green(deck), 64);
  EXPECT_EQ(above.AtPoint(1200, -1003, 1190, -1005, 1210, -990), 0u);
}

TEST(ScenePictures, FenceHasNoEndLineWhereAWallMeetsIt) {
  TScenePictures w;
  ASSERT_TRUE(w.Screen.Ok());
  TRail fence = MakeRail(kindCappedLine, 1000, 1000, 1020, 1000, 255, 0);
  fence.Load = 0;
  TRail wall = MakeRail(kindArea1, 1020, 1000, 1020, 990, 0, 255);  // across, green
  ASSERT_TRUE(w.LoadRails({fence, wall}));
  MarkRailEnds(w.M());
  w.View.CameraX = 1010;
  w.View.CameraY = 1000;
  const double x0 = 995, x1 = 1025, z0 = -1, z1 = 8;
  w.FromSide(x0, z0, x1, z1);
  w.Save("fence_side");
  auto at = [&](double x, double z) { return w.AtPoint(x, z, x0, z0, x1, z1); };
  auto red = [](uint32_t p) { return Red(p) > 200 && Green(p) < 50; };
  auto redNear = [&](double x, double z) {
    for (double dx = -0.15; dx <= 0.15; dx += 0.01)
      for (double dz = -0.1; dz <= 0.1; dz += 0.01)
        if (red(at(x + dx, z + dz))) return true;
    return false;
  };
  EXPECT_TRUE(redNear(1000, 2.5));   // the free end's line
  EXPECT_TRUE(redNear(1010, 5));     // the top
  EXPECT_FALSE(redNear(1010, 2.5));  // open below
  EXPECT_FALSE(redNear(1020, 2.5));  // no line where the wall stands
}

TEST(ScenePictures, SkyAtNoonAndAtNight) {
  auto picture = [](double dayAngle, double dayLight, double heading, const char* name) {
    auto w = std::make_unique<TScenePictures>();
    EXPECT_TRUE(w->LoadRails({MakeRail(0, 5000, 5000, 5001, 5000)}));
    DayAngle = dayAngle;
    w->View.DayLight = dayLight;
    w->View.LightFactor = dayLight * 0.8 + 0.2;
    w->View.ViewHeading = heading;
    w->FromEye();
    w->Save(name);
    DayAngle = 0;
    return w;
  };
  auto bright = [](uint32_t p) { return Red(p) > 150 && Green(p) > 150 && Blue(p) > 120; };
  auto count = [&](const TScenePictures& w, int fromRow) {
    int n = 0;
    for (int y = fromRow; y < Height; ++y)
      for (int x = 0; x < Width; ++x) n += bright(w.Screen.Pixel(x, y) & 0xFFFFFF);
    return n;
  };
  const double pi = std::numbers::pi;
  // Noon, facing the sun (map +Y): the sun a third of the way up the sky, no stars, the ground below.
  auto noon = picture(pi, 1, pi, "sky_noon");
  const uint32_t sun = noon->At(0.5, 0.5 + std::tan(std::atan(6.5 / 10)) / 2);
  EXPECT_EQ(Red(sun), 255);
  EXPECT_EQ(Green(sun), 255);
  EXPECT_NEAR(Blue(sun), 102, 1);
  const uint32_t sky = noon->At(0.1, 0.9);
  EXPECT_GT(Blue(sky), 200);
  const uint32_t ground = noon->At(0.5, 0.2);
  EXPECT_NEAR(Red(ground), 51, 1);
  EXPECT_NEAR(Green(ground), 25, 1);
  // Turned away from the sun nothing bright remains: no stars by day.
  auto noonAway = picture(pi, 1, 0, "sky_noon_away");
  EXPECT_EQ(count(*noonAway, Height / 2), 0);

  // Midnight, facing map +Y: the moon up there and stars around it.
  auto night = picture(0, 0, pi, "sky_night");
  const uint32_t moon = night->At(0.5, 0.5 + 5.5 / 10 / 2);
  EXPECT_EQ(Red(moon), 255);
  EXPECT_EQ(Blue(moon), 204);
  auto nightAway = picture(0, 0, 0, "sky_night_away");
  EXPECT_GT(count(*nightAway, Height / 2), 30);
  // Early in the afternoon the moon is down (cos a < 0): facing where it would be, only the sky.
  auto afternoon = picture(0.7 * pi, 0.3, 0, "sky_afternoon");
  EXPECT_EQ(count(*afternoon, Height / 2), 0);
}

TEST(ScenePictures, TreesShowTheirOutsideUnderCulling) {
  TScenePictures w;
  ASSERT_TRUE(w.Screen.Ok());
  ASSERT_TRUE(w.LoadRails({MakeRail(0, 5000, 5000, 5001, 5000)}));
  // A pointed tree 30 m ahead, seen at 8 m: the crown's near face, not the trunk inside it.
  w.View.CameraZ = 8;
  w.EyeOnly();
  scene::TScene s(w.Gl, w.View, w.M());
  scene::AddTree(s, 1, 1.0, 1000, 970);
  scene::FlushTrees(s);
  w.Save("tree_pointed");
  const uint32_t crown = w.At(0.5, 0.5);
  EXPECT_NEAR(Blue(crown), 25, 1);   // the crown's blue 0.1
  EXPECT_GT(Green(crown), 0);
}

TEST(ScenePictures, TreeLineFromTheEye) {
  TScenePictures w;
  ASSERT_TRUE(w.Screen.Ok());
  TRail avenue = MakeRail(kindSceneryLine, 900, 960, 1100, 960, 0, 3);
  TRail wood = MakeRail(kindSceneryLine, 960, 900, 1040, 900, 2, 9);
  ASSERT_TRUE(w.LoadRails({avenue, wood}));
  w.View.ViewHeading = 0;
  DayAngle = std::numbers::pi;  // noon
  w.FromEye();
  DayAngle = 0;
  w.Save("tree_line");
  // Above the horizon, trees stand before the sky: green crowns in the lower part of the sky.
  int crowns = 0;
  for (int y = Height / 2 + 2; y < Height * 3 / 4; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t p = w.Screen.Pixel(x, y) & 0xFFFFFF;
      crowns += Green(p) > 40 && Blue(p) < 60;
    }
  EXPECT_GT(crowns, 500);
}

namespace {

const char* kBoxCar =
    "Width 2.5\nArrangement W\nFLen 7\nBLen 7\nCapacity 100\nDoorWidth 4\nMaxSpeed 60\nPower 180\n"
    "CPositions 3 5\nColor 200 40 30\nCModel jc\nBogieName bg\nend\n"
    "fr 6.9 1.25 0.5\nfl 6.9 -1.25 0.5\nbr -6.9 1.25 0.5\nbl -6.9 -1.25 0.5\nup 0 0 2.5\n"
    "fr1 + fr up\nfl1 + fl up\nbr1 + br up\nbl1 + bl up\nend\n"
    "back\nc 255 0 0\nq br br1 fr1 fr\nc 255 255 0\nq fl fl1 bl1 bl\nc 255 255 255\nq br1 bl1 fl1 fr1\n";
const char* kBellows =
    "Part\nend\n:p0 0 0 0\n:p1 0 0 0\n:p2 0 0 0\n:p3 0 0 0\n:p4 0 0 0\n:p5 0 0 0\n:p6 0 0 0\n:p7 0 0 0\nend\n"
    "c 0 255 0\nq p0 p2 p6 p4\nq p1 p3 p7 p5\nq p0 p4 p6 p2\nq p1 p5 p7 p3\n";

}  // namespace

TEST(ScenePictures, AThreeCarTramFromItsRightSide) {
  TScenePictures w;
  ASSERT_TRUE(w.Screen.Ok());
  w.WriteModel("city/T/T.md", kBoxCar);
  w.WriteModel("city/T/-T.md", "Part\nend\nend\n");
  w.WriteModel("city/T/jc.md", kBellows);
  w.WriteModel("city/T/bg.md", "Part\nend\nend\nc 0 0 255\nl 0 0 0  0 0 1\n");
  ASSERT_TRUE(w.Load(trum_tests::Loop(3))) << ModelErrors;
  CreateAllTrams();
  ASSERT_EQ(TrumCount, 1);
  w.Run(1);
  TTrum& t = *TrumList[0];
  ASSERT_TRUE(t.Active);
  ASSERT_EQ(t.CarCount, 3);
  t.UpdateGeometry();
  t.FrameVisible = 1;
  t.FrameBodyFrames = t.BodyFrames;
  t.FrameBogieFrames = t.BogieFrames;
  // 25 m off the middle car's right side (the car's direction runs to its rear), at 1.5 m.
  const TFrame& f = t.BodyFrames[1];
  w.View.CameraX = f.Origin.X + 25 * f.DirY;
  w.View.CameraY = f.Origin.Y - 25 * f.DirX;
  w.View.CameraZ = 1.5;
  w.LookAt(f.Origin.X, f.Origin.Y);
  w.FromEye();
  w.Save("tram_right");
  int red = 0, yellow = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t p = w.Screen.Pixel(x, y) & 0xFFFFFF;
      red += Red(p) > 200 && Green(p) < 50 && Blue(p) < 50;
      yellow += Red(p) > 200 && Green(p) > 200 && Blue(p) < 50;
    }
  EXPECT_GT(red, 2000);   // three right sides
  EXPECT_EQ(yellow, 0);   // the left sides face away and are culled
  EXPECT_EQ(w.At(0.5, 0.5) & 0xFFFF, 0xFFu);  // the middle car's side straight ahead
}

TEST(ScenePictures, SampleCityTowerAndRaisedTrack) {
  TScenePictures w;
  ASSERT_TRUE(w.Screen.Ok());
  ASSERT_TRUE(w.LoadSample(false)) << ModelErrors;
  DayAngle = std::numbers::pi;
  const double ox = TSampleCityScene::OriginX, oy = TSampleCityScene::OriginY;
  // From the main line, 150 m south of the tower, looking north: the tower stands 50 m high.
  w.View.CameraX = ox + 2015;
  w.View.CameraY = oy + 30;
  w.View.CameraZ = 2;
  w.View.ViewHeading = 0;
  w.FromEye();
  w.Save("sample_tower");
  auto tower = [](uint32_t p) { return Red(p) > 100 && Blue(p) > Green(p) && Green(p) > Red(p); };
  EXPECT_TRUE(tower(w.At(0.5, 0.5 + 0.5 * 30 / 150.0)));  // 32 m up its face
  EXPECT_FALSE(tower(w.At(0.5, 0.5 + 0.5 * 55 / 150.0)));  // above its top: the sky

  // From inside the small loop, looking east along its raised stretch: the deck above the eye.
  TScenePictures r;
  ASSERT_TRUE(r.LoadSample(false)) << ModelErrors;
  r.View.CameraX = ox + 2100 + 150;
  r.View.CameraY = oy + 150 + 12;
  r.View.CameraZ = 2;
  r.LookAt(ox + 2100 + 300, oy + 150);
  r.FromEye();
  r.Save("sample_deck");
  DayAngle = 0;
  int deck = 0;
  for (int y = Height / 2; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t p = r.Screen.Pixel(x, y) & 0xFFFFFF;
      deck += Red(p) == 64 && Green(p) == 64 && Blue(p) == 64;
    }
  EXPECT_GT(deck, 200);
}

TEST(ScenePictures, SampleCityStreetByDayAndByNight) {
  // From the cab's eye on the loop's left side, looking north along the street: houses stand on
  // both sides of the track by day, and the street lamps beside it shine at night (drawn without
  // the sky, so that no star counts as a lamp).
  const double ox = TSampleCityScene::OriginX, oy = TSampleCityScene::OriginY;
  auto street = [&](double dayLight, bool sky, const char* name) {
    auto w = std::make_unique<TScenePictures>();
    EXPECT_TRUE(w->LoadSample(false)) << ModelErrors;
    DayAngle = dayLight > 0 ? std::numbers::pi : 0;
    w->View.DayLight = dayLight;
    w->View.LightFactor = LightLevel = dayLight * 0.8 + 0.2;
    w->View.CameraX = ox;
    w->View.CameraY = oy + 1700;
    w->View.CameraZ = 2.5;
    w->View.ViewHeading = 0;
    if (sky) {
      w->FromEye();
    } else {
      w->EyeOnly();
      DrawScene(w->Gl, w->View);
    }
    w->Save(name);
    DayAngle = 0;
    LightLevel = 1;
    return w;
  };
  auto day = street(1, true, "sample_street_day");
  auto wall = [](uint32_t p) { return Red(p) > 100 && !(Blue(p) > 200 && Red(p) < 100); };  // not sky, not ground
  int left = 0, right = 0;
  for (int y = Height / 2 + 4; y < Height * 3 / 4; ++y)
    for (int x = 0; x < Width / 4; ++x) {
      left += wall(day->Screen.Pixel(x, y) & 0xFFFFFF);
      right += wall(day->Screen.Pixel(Width - 1 - x, y) & 0xFFFFFF);
    }
  EXPECT_GT(left, Width / 4 * Height / 8) << "houses west of the track";
  EXPECT_GT(right, Width / 4 * Height / 8) << "houses east of the track";

  auto lamp = [](uint32_t p) { return Red(p) > 200 && Green(p) > 200 && Blue(p) > 150; };
  auto lamps = [&](const TScenePictures& w) {
    int n = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) n += lamp(w.Screen.Pixel(x, y) & 0xFFFFFF);
    return n;
  };
  EXPECT_GT(lamps(*street(0, false, "sample_street_night")), 8);
  EXPECT_EQ(lamps(*street(1, false, "sample_street_noon")), 0);  // by day they are unlit
}

TEST(ScenePictures, SampleCityKioskStandsAtItsFullSize) {
  // A placed object is stretched to the length of its line: the kiosk's line is as long as the
  // kiosk, so from above its roof covers its 4 x 2.8 m.
  TScenePictures w;
  ASSERT_TRUE(w.LoadSample(false)) << ModelErrors;
  const double x = TSampleCityScene::OriginX + 506, y = TSampleCityScene::OriginY + 13;  // inside the loop
  w.View.CameraX = x;  // what the walk draws is what lies ahead of the eye: it stands south of it
  w.View.CameraY = y + 40;
  w.View.CameraZ = 50;
  w.View.ViewHeading = 0;
  w.FromAbove(x - 15, y - 15, x + 15, y + 15);
  w.Save("sample_kiosk");
  int roof = 0;
  for (int py = 0; py < Height; ++py)
    for (int px = 0; px < Width; ++px) {
      const uint32_t p = w.Screen.Pixel(px, py) & 0xFFFFFF;
      roof += Red(p) == 230 && Green(p) == 230 && Blue(p) == 230;
    }
  const double squareMetre = (Width / 30.0) * (Height / 30.0);
  EXPECT_NEAR(roof / squareMetre, 4 * 2.8, 1.5);
}

TEST(ScenePictures, SampleCityStopSignsFaceTheApproachingDriver) {
  // From the cab's eye 8 m before each of a stop's signs, hung under the wire ahead: the front one
  // white with a red edge, the end one yellow. They face the driver (they were made edge on to the
  // track, and no tram's driver could see them).
  for (const double before : {9.8, 0.2}) {
    TScenePictures w;
    ASSERT_TRUE(w.LoadSample(false)) << ModelErrors;
    int32_t stop = -1;
    for (int32_t i = 0; i < Map->RailCount && stop < 0; ++i) {
      const TRail& r = Map->Rails[i];
      if (r.Kind() == kindTrack && r.Flags >= 64 && Map->RailInfo[i] && RailLength(*Map, i) > 40) stop = i;
    }
    ASSERT_GE(stop, 0);
    const TRail& r = Map->Rails[stop];
    const double length = RailLength(*Map, stop), ux = (r.X2 - r.X1) / length, uy = (r.Y2 - r.Y1) / length;
    const double back = Map->RailInfo[stop]->Fillet + before + 8;
    w.View.CameraX = r.X2 - back * ux;
    w.View.CameraY = r.Y2 - back * uy;
    w.View.CameraZ = 2.5;
    w.LookAt(r.X2, r.Y2);
    w.FromEye();
    w.Save(before > 1 ? "sample_stop_front_sign" : "sample_stop_end_sign");
    int red = 0, white = 0, yellow = 0;
    for (int y = Height / 2; y < Height; ++y)  // above the eye's height
      for (int x = 0; x < Width; ++x) {
        const uint32_t p = w.Screen.Pixel(x, y) & 0xFFFFFF;
        red += Red(p) > 150 && Green(p) < 60 && Blue(p) < 60;
        white += Red(p) > 230 && Green(p) > 230 && Blue(p) > 230;
        yellow += Red(p) > 200 && Green(p) > 160 && Blue(p) < 80;
      }
    if (before > 1) {
      EXPECT_GT(red, 5);
      EXPECT_GT(white, 50);
    } else {
      EXPECT_GT(yellow, 20);
    }
  }
}
