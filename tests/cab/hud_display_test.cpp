// The head-up display recorded through the GL recorder, and the cab window's sizes and pause-menu
// choices as plain functions.
#include <gtest/gtest.h>

#include <cmath>

#include "cab/display.h"
#include "cab/hud.h"
#include "platform/gl_calls.h"
#include "platform/text1251.h"
#include "tests/cab/cab_fixture.h"

using namespace cab_tests;
using platform::TGlRecorder;
using TOp = platform::TGlRecorder::TOp;

namespace {

// The batches of a recording: each Begin's mode, the colour in force and its vertices.
struct TBatch {
  platform::TGlEnum Mode;
  float R, G, B;
  std::vector<std::array<float, 2>> Points;
};

std::vector<TBatch> Batches(const TGlRecorder& gl) {
  std::vector<TBatch> out;
  float r = 0, g = 0, b = 0;
  for (const auto& c : gl.Calls) {
    if (c.Op == TOp::Color) r = c.Args[0], g = c.Args[1], b = c.Args[2];
    if (c.Op == TOp::Begin) out.push_back({c.Enum, r, g, b, {}});
    if (c.Op == TOp::Vertex2 && !out.empty()) out.back().Points.push_back({c.Args[0], c.Args[1]});
  }
  return out;
}

// Segments lit by a run of line vertices that lie in one digit cell starting at x0.
int LitSegments(const TBatch& b, double x0) {
  int n = 0;
  for (size_t i = 0; i + 1 < b.Points.size(); i += 2)
    if (b.Points[i][0] >= x0 - 1e-4 && b.Points[i][0] <= x0 + 0.02 + 1e-4) ++n;
  return n;
}

}  // namespace

TEST(Hud, StateClockLoadAndArrowsForATableOfTrams) {
  struct {
    int32_t Delay;
    uint8_t State;
    int32_t Switch;
    double Passengers, Capacity;
    uint8_t StateAfter;
    float FrameR, FrameG;
    bool Clock;
    bool ClockRed;
    int Arrows;
    double Load;
  } cases[] = {
      {7500, 0, 0, 0, 100, 0, 0, 1, true, false, 0, 0},
      {7501, 0, 2, 50, 100, 1, 1, 1, true, false, 1, 0.5},
      {-7501, 1, 3, 100, 100, 1, 1, 1, true, true, 1, 1},
      {100, 1, 4, 10, 0, 0, 0, 1, true, false, 2, 0},   // back in time; no places: empty bar
      {0, 2, 4, 0, 100, 2, 1, 0, false, false, 2, 0},   // state 2 hides the clock
      {0, 4, 4, 0, 100, 4, 1, 0, false, false, 0, 0},   // state 4 hides the arrows too
      {0, 0, 1, 0, 100, 0, 0, 1, true, false, 0, 0},    // no switch ahead
  };
  for (const auto& c : cases) {
    TCabFixture f;
    TTrum& t = *f.Tram;
    t.Delay = c.Delay;
    t.State = c.State;
    t.SwitchRequest = c.Switch;
    t.Passengers = c.Passengers;
    t.Capacity = c.Capacity;
    TGlRecorder gl;
    DrawHud(gl, &t);
    SCOPED_TRACE(gl.Text());
    EXPECT_EQ(t.State, c.StateAfter) << c.Delay;
    const auto batches = Batches(gl);
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches[0].Mode, platform::glLineLoop);
    EXPECT_FLOAT_EQ(batches[0].R, c.FrameR);
    EXPECT_FLOAT_EQ(batches[0].G, c.FrameG);
    const TBatch& bar = batches[1];
    EXPECT_EQ(bar.Mode, platform::glQuads);
    EXPECT_NEAR(bar.Points[1][0] - bar.Points[0][0], 0.58 * c.Load, 1e-6);
    EXPECT_NEAR(bar.R, c.Load, 1e-6);
    for (const auto& b : batches)
      for (const auto& p : b.Points) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    int clocks = 0, arrows = 0;
    for (const auto& b : batches) {
      if (b.Mode == platform::glLines) {
        ++clocks;
        EXPECT_EQ(b.R == 1, c.ClockRed);
      }
      if (b.Mode == platform::glLineStrip) ++arrows;
    }
    EXPECT_EQ(clocks, c.Clock ? 1 : 0);
    EXPECT_EQ(arrows, c.Arrows);
    // The whole display is balanced on the matrix stack.
    int depth = 0;
    for (const auto& call : gl.Calls) depth += call.Op == TOp::Push ? 1 : call.Op == TOp::Pop ? -1 : 0;
    EXPECT_EQ(depth, 0);
  }
}

TEST(Hud, ClockDigitsForEarlyAndLateTrams) {
  struct {
    int32_t Delay;
    int Minutes, Tens, Ones;
  } cases[] = {{-30, 0, 0, 1}, {40000, 9, 5, 9}, {25 * 61, 1, 0, 1}};
  // Segments lit per digit: 0 -> 6, 1 -> 2, 5 -> 5, 9 -> 6.
  const int lit[10] = {6, 2, 5, 5, 4, 5, 5, 3, 7, 6};
  for (const auto& c : cases) {
    TCabFixture f;
    f.Tram->Delay = c.Delay;
    TGlRecorder gl;
    DrawHud(gl, f.Tram.get());
    const auto batches = Batches(gl);
    const TBatch* clock = nullptr;
    for (const auto& b : batches)
      if (b.Mode == platform::glLines) clock = &b;
    ASSERT_NE(clock, nullptr);
    // One digit of minutes centred on -0.95 (left edge -0.96), the seconds at -0.875 and -0.845.
    EXPECT_EQ(LitSegments(*clock, -0.96), lit[c.Minutes]) << c.Delay;
    EXPECT_EQ(LitSegments(*clock, -0.875), lit[c.Tens]) << c.Delay;
    EXPECT_EQ(LitSegments(*clock, -0.845), lit[c.Ones]) << c.Delay;
  }
}

TEST(Hud, NumbersAreCentredAndZeroHasOneDigit) {
  TGlRecorder gl;
  DrawHudNumber(gl, 0, 0, 0);
  EXPECT_EQ(gl.Calls.size(), 12u);  // six segments of a 0
  EXPECT_FLOAT_EQ(gl.Calls[0].Args[0], -0.01f);
  gl.Calls.clear();
  DrawHudNumber(gl, 88, 0, 0);  // two digits: left edges -0.025 and 0.005
  float lo = 1, hi = -1;
  for (const auto& c : gl.Calls) lo = std::min(lo, c.Args[0]), hi = std::max(hi, c.Args[0]);
  EXPECT_FLOAT_EQ(lo, -0.025f);
  EXPECT_FLOAT_EQ(hi, 0.025f);
}

TEST(Hud, NoPlayerTramDrawsNothing) {
  TGlRecorder gl;
  DrawHud(gl, nullptr);
  ASSERT_EQ(gl.Calls.size(), 2u);
  EXPECT_EQ(gl.Calls[0].Op, TOp::Push);
  EXPECT_EQ(gl.Calls[1].Op, TOp::Pop);
}

TEST(Display, NearestModeAndMenuItems) {
  EXPECT_EQ(NearestDisplayMode(false, 1000, 700), 7);  // 1024 x 768 beats 800 x 600
  EXPECT_EQ(NearestDisplayMode(false, 320, 220), 0);   // 320x200 and 320x240 tie: the first wins
  EXPECT_EQ(NearestDisplayMode(true, 1920, 1100), 8);
  const auto modes = DisplayModeItems(false);
  ASSERT_EQ(modes.size(), 11u);
  EXPECT_EQ(modes[7], "1024x768");
  EXPECT_EQ(modes[10], platform::FromUtf8("Окно"));
  EXPECT_EQ(DisplayModeItems(true)[2], "1024x600");
  const auto speeds = GameSpeedItems();
  ASSERT_EQ(speeds.size(), 12u);
  EXPECT_EQ(speeds[0], platform::FromUtf8("Автопилот x1"));
  EXPECT_EQ(speeds[10], platform::FromUtf8("Автопилот x1024"));
  EXPECT_EQ(speeds[11], platform::FromUtf8("ВРУЧНУЮ"));
}

TEST(Display, HudScaleAndAspectLock) {
  EXPECT_EQ(HudScale(267), 1);
  EXPECT_EQ(HudScale(400), 1);
  EXPECT_EQ(HudScale(1000), 2.5);
  struct {
    TClientSize In, Screen, Out;
  } cases[] = {
      {{1000, 400}, {1280, 1024}, {500, 400}},
      {{200, 150}, {1280, 1024}, {320, 256}},
      {{640, 800}, {1280, 1024}, {640, 512}},
      {{1280, 720}, {1920, 1080}, {1280, 720}},
      // One side is the other's at the aspect, to the pixel: the size is kept (533 x 300 had become
      // 533 x 299, then 531 x 299, 531 x 298 ... at each lock).
      {{533, 300}, {1920, 1080}, {533, 300}},
      {{533, 299}, {1920, 1080}, {533, 299}},
      {{1000, 100}, {1920, 1080}, {320, 180}},
      {{300, 1000}, {1080, 1920}, {320, 568}},
  };
  for (const auto& c : cases) {
    const TClientSize out = AspectLock(c.In, c.Screen);
    EXPECT_EQ(out.Width, c.Out.Width) << c.In.Width << "x" << c.In.Height;
    EXPECT_EQ(out.Height, c.Out.Height) << c.In.Width << "x" << c.In.Height;
  }
}

// A window given back the size it was locked to (by a window manager, after full screen, or read
// from config.txt) keeps it, on screens of either orientation; nothing is smaller than the minimum
// the window announces.
TEST(Display, TheAspectLockKeepsALockedSize) {
  for (const TClientSize screen : {TClientSize{1280, 1024}, TClientSize{1920, 1080}, TClientSize{1024, 768},
                                   TClientSize{1080, 1920}, TClientSize{1366, 768}}) {
    const TClientSize least = SmallestWindow(screen);
    EXPECT_EQ(least.Width, 320);
    EXPECT_EQ(least.Height, 320 * screen.Height / screen.Width);
    int changed = 0;
    for (int32_t w = 100; w <= 1300; w += 7)
      for (int32_t h = 100; h <= 1300; h += 11) {
        const TClientSize once = AspectLock({w, h}, screen);
        const TClientSize twice = AspectLock(once, screen);
        if (twice.Width != once.Width || twice.Height != once.Height) ++changed;
        EXPECT_GE(once.Width, least.Width);
        EXPECT_GE(once.Height, least.Height);
      }
    EXPECT_EQ(changed, 0) << screen.Width << "x" << screen.Height;
  }
}

TEST(Display, GameModeAndVisibility) {
  TCabFixture f;
  EXPECT_EQ(ApplyGameMode(0, *f.Tram), 1);
  EXPECT_TRUE(f.Tram->OnAutopilot);  // x1: real time, the computer drives
  EXPECT_EQ(ApplyGameMode(10, *f.Tram), 1024);
  EXPECT_TRUE(f.Tram->OnAutopilot);
  EXPECT_EQ(ApplyGameMode(ManualItem, *f.Tram), 1);
  EXPECT_FALSE(f.Tram->OnAutopilot);
  const TVisibility v = VisibilityFor(700);
  EXPECT_EQ(v.Track, 700);
  EXPECT_EQ(v.Tree, 700);
  EXPECT_EQ(v.Object, 700);
  EXPECT_EQ(v.Far, 2800);
}
