// The cab view's game without a window: the 40 ms clock, the game tick, camera and daylight, the
// driver's keys and mouse, the frame's order.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cab/game.h"
#include "cab/scene.h"
#include "cab/sounds.h"
#include "platform/gl_calls.h"
#include "tests/cab/cab_fixture.h"
#include "world/tram_views.h"

using namespace cab_tests;
using platform::TGlRecorder;

namespace {

constexpr double Pi = std::numbers::pi;

// Runs one frame's clock polls at the given times; returns the ticks that ran.
int RunPolls(TCabGame& game, std::initializer_list<uint32_t> times) {
  int ticks = 0;
  for (uint32_t t : times) ticks += ClockTickDue(game, t) ? 1 : 0;
  return ticks;
}

}  // namespace

// A tick is due only when the poll time is strictly after NextTickTime, and running it moves
// NextTickTime on by 40 ms.
TEST(GameClock, AFrameOf120MsIsFollowedByThreeTicks) {
  TCabGame game;
  game.NextTickTime = 1000;
  StartFrameTicks(game);
  // The poll at 1040 finds nothing due, because 1040 is not after 1040.
  EXPECT_EQ(RunPolls(game, {1001}), 1);  // due: runs, next due at 1040
  EXPECT_EQ(RunPolls(game, {1001, 1020, 1040}), 0);
  // The frame took 120 ms: the polls of the next frame run the three due ticks, one a poll.
  StartFrameTicks(game);
  // Ticks are due at 1040, 1080 and 1120; after the third, NextTickTime is 1160, which is not
  // after 1160, so the last two polls run nothing.
  EXPECT_EQ(RunPolls(game, {1160, 1160, 1160, 1160, 1160}), 3);
  EXPECT_EQ(game.NextTickTime, 1160u);
  EXPECT_EQ(RunPolls(game, {1161}), 1);
}

// 2500 ms behind is more than a second, so one tick runs and NextTickTime is set to the poll time
// instead of to 5040.
TEST(GameClock, AStallOverASecondIsSkippedNotCaughtUp) {
  TCabGame game;
  game.NextTickTime = 5000;
  StartFrameTicks(game);
  int ticks = RunPolls(game, {7500});
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(game.NextTickTime, 7500u);  // resynchronised to now
  // Polls at 7500 are never strictly after 7500, so none of the hundred polls runs a tick.
  for (int i = 0; i < 100; ++i) ticks += ClockTickDue(game, 7500) ? 1 : 0;
  EXPECT_EQ(ticks, 1);
}

TEST(GameClock, TheCounterWrappingDoesNotFreezeTheGame) {
  TCabGame game;
  // 0xFFFFFFF0 plus 40 wraps to 0x18, the value checked below.
  game.NextTickTime = 0xFFFFFFF0u;
  StartFrameTicks(game);
  // 0x10 is 32 ms after 0xFFFFFFF0: an unsigned comparison would wait another 49 days.
  EXPECT_TRUE(ClockTickDue(game, 0x10));
  EXPECT_EQ(game.NextTickTime, 0x18u);
  EXPECT_FALSE(ClockTickDue(game, 0x10));
  EXPECT_TRUE(ClockTickDue(game, 0x19));
}

// At a speed of 1024, one tick runs 1024 steps of the step callback, so the clock lets at most one
// tick through per frame.
TEST(GameClock, UnderTheSpeedUpAtMostOneTickRunsAFrame) {
  TCabFixture f;
  TCabGame& game = f.Game;
  f.Tram->OnAutopilot = true;
  game.GameSpeed = 1024;
  game.NextTickTime = 0;
  TSounds sounds;
  int steps = 0, ticks = 0;
  uint32_t now = 0;
  for (int frame = 0; frame < 10; ++frame) {
    // From 0, a poll at 500 is about twelve ticks behind, yet each frame still runs exactly one.
    now += 500;  // slow frames: many ticks would be due
    StartFrameTicks(game);
    for (int poll = 0; poll < 5; ++poll)
      if (ClockTickDue(game, now)) {
        ++ticks;
        GameTick(game, *f.Tram, sounds, [&] { ++steps; });
      }
  }
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(steps, 10 * 1024);
  // Back to manual driving: the next tick runs one step.
  f.Tram->OnAutopilot = false;
  steps = 0;
  GameTick(game, *f.Tram, sounds, [&] { ++steps; });
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(game.GameSpeed, 1);
}

// Fps is updated only when a frame's time falls in a new second: at 1005 it becomes 10, while 1500
// is in the same second and leaves it.
TEST(GameClock, FpsChangesOnlyWhenTheSecondChanges) {
  TCabGame game;
  game.PreviousFrameTime = 900;
  for (uint32_t t = 910; t < 1000; t += 10) CountFrame(game, t);
  EXPECT_EQ(game.Fps, 0);
  CountFrame(game, 1005);
  EXPECT_EQ(game.Fps, 10);
  CountFrame(game, 1500);
  EXPECT_EQ(game.Fps, 10);
}

// One tick turns the controller notch into the tram's command and moves the head turn 5 back
// toward zero, from 12 to 7.
TEST(GameTick, TheNotchBecomesTheControllerCommandAndTheHeadReturns) {
  TCabFixture f;
  TSounds sounds;
  f.Game.ControllerNotch = 2;
  f.Game.HeadTurn = 12;
  GameTick(f.Game, *f.Tram, sounds, [] {});
  EXPECT_DOUBLE_EQ(f.Tram->ControllerCommand, f.Tram->ControllerValue(2));
  EXPECT_EQ(f.Game.HeadTurn, 7);
}

// The expected angles are atan2(y, x), less 2π where that is positive, so all lie in (-2π, 0]; for
// example (0, 1) gives -3π/2 and the zero vector gives 0.
TEST(Camera, VectorAngleByOctant) {
  struct {
    double X, Y, Angle;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, -3 * Pi / 2}, {-1, 0, -Pi}, {0, -1, -Pi / 2},
               {1, 1, -7 * Pi / 4}, {1, -1, -Pi / 4}, {-2, 1, std::atan(-0.5) + Pi - 2 * Pi}};
  for (const auto& c : cases) EXPECT_NEAR(VectorAngle(c.X, c.Y), c.Angle, 1e-12) << c.X << ", " << c.Y;
}

// The light is 0 up to a = 5π/24, reaches 1 at π and is 0 again just past a + 3π/2.
TEST(Camera, DayLightOverTheDay) {
  const double a = 5 * Pi / 24;
  struct {
    double Angle, Light;
  } cases[] = {{0, 0}, {a - 0.01, 0}, {a, 0}, {a + Pi / 4, 0.5}, {Pi, 1}, {a + Pi + Pi / 4, 0.5},
               {a + 3 * Pi / 2 + 0.01, 0}, {2 * Pi, 0}};
  for (const auto& c : cases) EXPECT_NEAR(DayLightOf(c.Angle), c.Light, 1e-12) << c.Angle;
}

// The car points along +x, which gives a heading of -π/2.
TEST(Camera, FrontAndRearCabFromTheViewedCarsFrame) {
  TCabFixture f;
  TTrum& t = *f.Tram;
  TFrame& frame = t.FrameBodyFrames[0];
  frame.Origin = {100, 200, 1};
  frame.DirX = 1, frame.DirY = 0;  // along the map's x, level
  frame.Horiz = 1, frame.Vert = 0;
  f.Type.DriverDist[1] = 0.5;  // to the side
  f.Type.DriverDist[2] = 2;    // up
  t.DriverOffset = 5;          // along the car
  PlaceCamera(f.Game, t);
  EXPECT_NEAR(f.Game.CameraHeading, -Pi / 2, 1e-12);
  // The driver sits 5 behind the origin along the car, 0.5 to the side and 2 up, which gives 95,
  // 200.5 and 3.
  EXPECT_NEAR(f.Game.CameraX, 95, 1e-9);
  EXPECT_NEAR(f.Game.CameraY, 200.5, 1e-9);
  EXPECT_NEAR(f.Game.CameraZ, 3, 1e-9);
  EXPECT_NEAR(f.Game.CameraPitch, 0, 1e-12);
  EXPECT_NEAR(f.Game.CameraRoll, 0, 1e-12);

  // From the rear cab of a double-sided type: turned round, the side and the pitch mirrored.
  f.Type.DoubleSided = true;
  t.Reversed = 1;
  frame.Horiz = std::cos(0.1), frame.Vert = std::sin(0.1);
  t.FrameSwayY[0] = 0.05;
  PlaceCamera(f.Game, t);
  // Driving from the rear cab turns the heading by π, moves the side offset to 199.5 and gives the
  // frame's 0.1 pitch as 2π - 0.1.
  EXPECT_NEAR(f.Game.CameraHeading, Pi / 2, 1e-12);
  // With the frame pitched by 0.1, the along-car and up offsets mix through the cosine and sine of
  // 0.1.
  EXPECT_NEAR(f.Game.CameraX, 100 - (5 * std::cos(0.1) + 2 * std::sin(0.1)), 1e-9);
  EXPECT_NEAR(f.Game.CameraY, 199.5, 1e-9);
  EXPECT_NEAR(f.Game.CameraZ, 1 - (5 * std::sin(0.1) - 2 * std::cos(0.1)), 1e-9);
  EXPECT_NEAR(f.Game.CameraPitch, 2 * Pi - 0.1, 1e-9);
  EXPECT_NEAR(f.Game.CameraRoll, 0.035, 1e-12);
  // A reversed tram of a one-sided type is still driven from the front.
  f.Type.DoubleSided = false;
  PlaceCamera(f.Game, t);
  EXPECT_NEAR(f.Game.CameraHeading, -Pi / 2, 1e-12);
}

// The head turns out by 160/25 = 6.4 a count, reaching 160 at count 25, and holds there at 375.
TEST(Camera, TheParkAnimationTurnsTheHeadOutAndBack) {
  EXPECT_EQ(ParkHeadTurn(0, 1), 0);
  EXPECT_EQ(ParkHeadTurn(0, 2), 13);  // 12.8 rounded
  // A head already turned further than the animation's value (100 against 13) is left where it is.
  EXPECT_EQ(ParkHeadTurn(100, 2), 100);
  EXPECT_EQ(ParkHeadTurn(0, 25), 160);
  EXPECT_EQ(ParkHeadTurn(0, 375), 160);
  // Near count 400 the head comes back as 160 × (400 - count) / 25.
  EXPECT_EQ(ParkHeadTurn(-50, 399), 6);  // (64000 - 160 * 399) / 25 = 6.4
}

// Q raises the notch to 2, or to 3 with full power; Z from a driving notch goes straight to 0; Q
// from a braking notch does the same; the lowest notch is -5.
TEST(Keys, NotchLimitsFollowFullPower) {
  struct {
    uint8_t FullPower;
    int32_t Top;
  } cases[] = {{0, 2}, {1, 3}};
  for (const auto& c : cases) {
    TCabFixture f;
    f.Tram->FullPower = c.FullPower;
    for (int i = 0; i < 6; ++i) CabKeyDown(f.Game, *f.Tram, vkQ);
    EXPECT_EQ(f.Game.ControllerNotch, c.Top);
    CabKeyDown(f.Game, *f.Tram, vkZ);  // from driving straight to neutral
    EXPECT_EQ(f.Game.ControllerNotch, 0);
    for (int i = 0; i < 7; ++i) CabKeyDown(f.Game, *f.Tram, vkZ);
    EXPECT_EQ(f.Game.ControllerNotch, -5);
    CabKeyDown(f.Game, *f.Tram, vkQ);
    EXPECT_EQ(f.Game.ControllerNotch, 0);
  }
}

TEST(Keys, CommandsDoorsAndHeadKeys) {
  TCabFixture f;
  TTrum& t = *f.Tram;
  // Space and F12 are not cab commands: they are returned to the caller as results.
  EXPECT_EQ(CabKeyDown(f.Game, t, vkSpace), TKeyResult::PauseMenu);
  EXPECT_EQ(CabKeyDown(f.Game, t, vkF12), TKeyResult::Screenshot);
  CabKeyDown(f.Game, t, vkEnter);
  CabKeyDown(f.Game, t, vkC);
  CabKeyDown(f.Game, t, vkR);
  // Enter, C and R hold the bell, park and reverse commands only while the key is down.
  EXPECT_EQ(t.CmdBell + t.CmdPark + t.CmdReverse, 3);
  CabKeyUp(f.Game, t, vkEnter);
  CabKeyUp(f.Game, t, vkC);
  CabKeyUp(f.Game, t, vkR);
  EXPECT_EQ(t.CmdBell + t.CmdPark + t.CmdReverse, 0);
  CabKeyDown(f.Game, t, vkCloseBracket);
  CabKeyDown(f.Game, t, vkOpenBracket);  // cancels the pending close
  EXPECT_EQ(t.CmdOpenDoors, 1);
  EXPECT_EQ(t.CmdCloseDoors, 0);
  CabKeyDown(f.Game, t, vkComma);
  // The comma key turns the head left until it stops at -160; on release each step brings it back
  // by 5.
  for (int i = 0; i < 40; ++i) HeadTurnStep(f.Game);
  EXPECT_EQ(f.Game.HeadTurn, -160);
  CabKeyUp(f.Game, t, vkComma);
  HeadTurnStep(f.Game);
  EXPECT_EQ(f.Game.HeadTurn, -155);
}

// Under mouse control the drive, brake and head keys are ignored, and the head does not return by
// itself.
TEST(Keys, MouseControlLeavesOnlyTheCommandKeys) {
  TCabFixture f;
  TTrum& t = *f.Tram;
  f.Game.MouseControl = true;
  f.Game.HeadTurn = 40;
  for (int vk : {vkA, vkQ, vkZ, vkComma, vkPeriod}) CabKeyDown(f.Game, t, vk);
  EXPECT_EQ(f.Game.ControllerNotch, 0);
  EXPECT_FALSE(f.Game.TurnLeftKey || f.Game.TurnRightKey);
  HeadTurnStep(f.Game);
  EXPECT_EQ(f.Game.HeadTurn, 40);  // the mouse's turn stays
  EXPECT_EQ(CabKeyDown(f.Game, t, vkSpace), TKeyResult::PauseMenu);
  CabKeyDown(f.Game, t, vkOpenBracket);
  EXPECT_EQ(t.CmdOpenDoors, 1);
}

// For a 640 × 480 client the box's corner is (160, 150). The head turn is x minus the box's left
// edge minus 160, and the top to bottom rows map from notch 3 down to -5.
TEST(Keys, TheMouseBoxMapsToHeadTurnAndNotch) {
  TCabFixture f;
  f.Game.MouseControl = true;
  CentreMouseBox(f.Game, 640, 480);
  EXPECT_EQ(f.Game.MouseBoxX, 160);
  EXPECT_EQ(f.Game.MouseBoxY, 150);
  struct {
    int X, Y, Head, Notch;
  } cases[] = {
      {320, 150, 0, 3},        // top edge: full drive
      {320, 239, 0, 0},        // just above the middle
      {160, 329, -160, -5},    // bottom edge: full brake
      {479, 240, 159, 0},
  };
  for (const auto& c : cases) {
    CabMouseMove(f.Game, *f.Tram, c.X, c.Y);
    EXPECT_EQ(f.Game.HeadTurn, c.Head) << c.X << "," << c.Y;
    EXPECT_EQ(f.Game.ControllerNotch, c.Notch) << c.X << "," << c.Y;
  }
  // Beyond the box the box follows: turn and notch saturate.
  CabMouseMove(f.Game, *f.Tram, 900, 0);
  EXPECT_EQ(f.Game.HeadTurn, 160);
  EXPECT_EQ(f.Game.MouseBoxX, 580);
  EXPECT_EQ(f.Game.MouseBoxY, 0);
  EXPECT_EQ(f.Game.ControllerNotch, 3);
}

// Latin and Cyrillic keysyms of the same physical key give the same key code; any keysym the cab
// does not use gives 0.
TEST(Keys, RussianLayoutKeysAreTheSamePhysicalKeys) {
  struct {
    int Keysym, Vk;
  } cases[] = {{'q', vkQ}, {0x6ca, vkQ}, {'a', vkA}, {0x6c6, vkA}, {0x6d1, vkZ}, {0x6d3, vkC}, {0x6cb, vkR},
               {0x6c8, vkOpenBracket}, {0x6df, vkCloseBracket}, {0x6c2, vkComma}, {0x6c0, vkPeriod},
               {0xff0d, vkEnter}, {' ', vkSpace}, {0xffc9, vkF12}, {0xff1b, 0}, {'x', 0}};
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyOf(c.Keysym), c.Vk) << std::hex << c.Keysym;
}

// XKB key names map by position, so the layout does not matter; an unknown or empty name gives 0.
TEST(Keys, KeysFromTheKeyboardGoByTheirPlace) {
  struct {
    const char* Place;
    int Vk;
  } cases[] = {{"AD01", vkQ},   {"AC01", vkA},          {"AB01", vkZ},           {"AB03", vkC},
               {"AD04", vkR},   {"AD11", vkOpenBracket}, {"AD12", vkCloseBracket}, {"AB08", vkComma},
               {"AB09", vkPeriod}, {"RTRN", vkEnter},   {"KPEN", vkEnter},       {"SPCE", vkSpace},
               {"FK12", vkF12},
               // The '/' key gives '.' and ',' on a Russian layout: it is no driver's key.
               {"AB10", 0},     {"ESC", 0},             {"AB02", 0},             {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyOfPlace(c.Place), c.Vk) << c.Place;
}

TEST(Frame, TheCullWedgeFollowsTheParkAnimationsHeadTurn) {
  TCabFixture f;
  TTrum& t = *f.Tram;
  t.BodyFrames[0].Origin = {10, 10, 0};
  // Count 20 gives 160 × 20 / 25 = 128, and the scene is culled for the camera heading plus 1.28.
  t.ParkCounter = 20;  // the head turns out: 128
  TrumList[0] = &t;
  TrumCount = 1;
  TGlRecorder gl;
  TSceneView view;
  double culledFor = 0;
  TFrameHooks hooks;
  hooks.DrawScene = [&](platform::TGlCalls&, const TSceneView& v) { culledFor = v.ViewHeading; };
  RenderFrame(f.Game, gl, &t, view, false, hooks);
  // The global tram list is cleared right after the frame, so it never points at the fixture's
  // tram once the fixture is gone.
  TrumList[0] = nullptr;
  TrumCount = 0;
  EXPECT_EQ(f.Game.FrameHeadTurn, 128);
  EXPECT_NEAR(culledFor, f.Game.CameraHeading + 1.28, 1e-12);
}

// A snapshot copies the visible flag only for an active tram, and a change made between snapshots
// shows only at the next snapshot.
TEST(Frame, ATramNotYetActiveIsNotDrawnFromItsSnapshot) {
  TCabFixture f;
  TTrum& t = *f.Tram;
  t.Visible = 1;
  t.Active = 0;
  TrumList[0] = &t;
  TrumCount = 1;
  TakeSnapshots();
  EXPECT_EQ(t.FrameVisible, 0);
  t.Active = 1;  // a tick in the middle of the frame
  EXPECT_EQ(t.FrameVisible, 0);
  TakeSnapshots();
  EXPECT_EQ(t.FrameVisible, 1);
  TrumList[0] = nullptr;
  TrumCount = 0;
}
