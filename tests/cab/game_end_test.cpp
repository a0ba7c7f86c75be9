// The end of a game: every accident of the player's tram in any tick of a frame ends the game after
// that frame, also when the world has cleared it again before the frame ends.
#include <gtest/gtest.h>

#include "cab/game.h"
#include "cab/scene.h"
#include "cab/sounds.h"
#include "platform/gl_calls.h"
#include "tests/cab/cab_fixture.h"
#include "tests/scene/sample_city_scene.h"
#include "tests/trums/trum_world.h"

using namespace trum_tests;

namespace {

// One frame of the cab view whose clock polls find two ticks due: the first before the scene, the
// second after it. Returns the game's end code after the frame.
uint8_t FrameOfTwoTicks(TCabGame& game, TTrum& player, const std::function<void()>& worldStep,
                        const std::function<void()>& scene = {}) {
  TSounds sounds;
  uint32_t now = game.NextTickTime + 100;  // the next two ticks are due
  TFrameHooks hooks;
  hooks.RunSimulationClock = [&] {
    if (ClockTickDue(game, now)) GameTick(game, player, sounds, worldStep);
  };
  hooks.DrawScene = [&](platform::TGlCalls&, const TSceneView&) {
    if (scene) scene();
  };
  platform::TGlRecorder gl;
  TSceneView view;
  RenderFrame(game, gl, &player, view, false, hooks);
  return GameEndAccident(game, player);
}

// The player's tram out on the line, in a game, driven by hand.
TTrum& TakeThePlayersTram() {
  EXPECT_TRUE(RunUntil(3000, [] { return TrumList[0]->Active != 0; }));
  TTrum& t = *TrumList[0];
  PlayerTram = &t;
  t.Viewed = 1;
  t.Visible = 1;
  t.OnAutopilot = false;
  GameRunning = ViewingTrums = true;
  return t;
}

}  // namespace

TEST(GameEnd, OverspeedClearedByTheNextTickOfTheFrameStillEndsTheGame) {
  // A loop of class-0 track: its limit is 15 km/h. The player runs at 15.2 km/h with full brake:
  // the first tick of the frame derails him, the brake takes him under the limit, and the second
  // tick clears the accident before the frame looks at it.
  TTrumWorld w;
  w.WriteType("T", kPlainType);
  TMapDescription d = Loop();
  for (TRail& r : d.Rails) r.Param = 0;
  ASSERT_TRUE(w.Load(d));
  CreateAllTrams();
  TTrum& t = TakeThePlayersTram();
  // On the long straight, well away from its ends.
  ASSERT_TRUE(RunUntil(20000, [&] {
    t.Speed = 0.1;
    return t.Axles[0].Rail == 0 && t.Axles[t.AxleCount - 1].Rail == 0 && t.Axles[0].Run > 60 * 65536.0;
  }));
  TCabGame game;
  game.NextTickTime = 1000;
  game.ControllerNotch = -5;
  t.ControllerCommand = t.ControllerValue(-5);
  t.Controller = -1;
  t.Speed = 15.2 / 90;
  std::vector<uint8_t> afterEachStep;
  const uint8_t end = FrameOfTwoTicks(game, t, [&] {
    WorldStep();
    afterEachStep.push_back(t.Accident);
  });
  ASSERT_EQ(afterEachStep, (std::vector<uint8_t>{1, 0}));  // the case itself: set, then cleared
  EXPECT_EQ(end, 1);
}

TEST(GameEnd, EveryAccidentCodeOfAnyTickEndsTheGame) {
  struct TCase {
    const char* When;
    int SetBy;  // the world step (0, 1) of the frame that sets the code, or -1: the scene drawn between
  };
  const TCase cases[] = {{"set by the first tick, cleared by the second", 0},
                         {"set by the second tick", 1},
                         {"set while the scene is drawn, cleared by the next tick", -1}};
  for (uint8_t code = 1; code <= 8; ++code)
    for (const TCase& c : cases) {
      cab_tests::TCabFixture f;
      TTrum& player = *f.Tram;
      f.Game.NextTickTime = 1000;
      int step = 0;
      const uint8_t end = FrameOfTwoTicks(
          f.Game, player, [&] { player.Accident = step++ == c.SetBy ? code : 0; },
          [&] { if (c.SetBy < 0) player.Accident = code; });
      EXPECT_EQ(step, 2);
      EXPECT_EQ(end, code) << c.When;
      // A game that has ended stays ended, also with the tram's code cleared.
      EXPECT_EQ(FrameOfTwoTicks(f.Game, player, [&] { player.Accident = 0; }), code) << c.When;
    }
  // No accident: the game goes on.
  cab_tests::TCabFixture f;
  f.Game.NextTickTime = 1000;
  EXPECT_EQ(FrameOfTwoTicks(f.Game, *f.Tram, [] {}), 0);
}

TEST(GameEnd, OnTheSampleCityDrivingFlatOutEndsTheGame) {
  // The shipped city, the first tram out taken by the player at full power, frames of two ticks.
  scene_tests::TSampleCityScene city;
  ASSERT_TRUE(city.LoadSample(true)) << ModelErrors;
  TTrum* player = nullptr;
  for (int32_t i = 0; i < TrumCount && !player; ++i)
    if (TrumList[i]->Active) player = TrumList[i];
  ASSERT_NE(player, nullptr);
  PlayerTram = player;
  player->Viewed = player->Visible = 1;
  player->OnAutopilot = false;
  GameRunning = ViewingTrums = true;
  TCabGame game;
  game.NextTickTime = 1000;
  game.ControllerNotch = player->Type().CPositions[0];
  uint8_t first = 0;
  int32_t frames = 0;
  for (; frames < 25 * 600 && GameEndAccident(game, *player) == 0; ++frames)
    FrameOfTwoTicks(game, *player, [&] {
      WorldStep();
      if (first == 0) first = player->Accident;
    });
  ASSERT_NE(first, 0) << "no accident in " << frames << " frames";
  EXPECT_EQ(GameEndAccident(game, *player), first);
  // Braking hard afterwards clears the tram's code; the game has ended all the same.
  game.ControllerNotch = -player->Type().CPositions[1];
  for (int32_t i = 0; i < 500; ++i) FrameOfTwoTicks(game, *player, [] { WorldStep(); });
  EXPECT_EQ(player->Accident, 0);
  EXPECT_EQ(GameEndAccident(game, *player), first);
  PlayerTram = nullptr;
  GameRunning = ViewingTrums = false;
}
