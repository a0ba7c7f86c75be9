#include "cab/game.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cab/hud.h"
#include "cab/scene.h"
#include "cab/sounds.h"
#include "models/node_procs.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "world/tram_views.h"
#include "world/trums.h"

TCabGame CabGame;

// ---- The clock ----------------------------------------------------------------------------------

bool ClockTickDue(TCabGame& game, uint32_t now) {
  bool due = false;
  if (static_cast<int32_t>(now - game.NextTickTime) > 0 && game.PendingTicks > 0) {
    --game.PendingTicks;
    game.NextTickTime += GameTickMs;
    due = true;
  }
  const int32_t off = static_cast<int32_t>(game.NextTickTime - now);
  if (off > 1000 || off < -1000) game.NextTickTime = now;
  return due;
}

void StartFrameTicks(TCabGame& game) { game.PendingTicks = game.GameSpeed < 2 ? 0xFFFF : 1; }

void CountFrame(TCabGame& game, uint32_t now) {
  ++game.FrameCounter;
  if (now / 1000 != game.PreviousFrameTime / 1000) {
    game.Fps = game.FrameCounter;
    game.FrameCounter = 0;
  }
  game.PreviousFrameTime = now;
}

// ---- The game tick ------------------------------------------------------------------------------

void GameTick(TCabGame& game, TTrum& player, TSounds& sounds, const std::function<void()>& worldStep) {
  if (!player.OnAutopilot) game.GameSpeed = 1;
  // Before each step too: a model drawn between two ticks may have set it.
  for (int32_t i = 0; i < game.GameSpeed; ++i) {
    NoteAccident(game, player);
    worldStep();
    NoteAccident(game, player);
  }
  player.Sway = (platform::Random() * 2 - 1) * player.SwayAmplitude;
  PlayJointClicks(sounds, player, game.GameSpeed);
  PlayMotorSound(sounds, player, game.GameSpeed, *Map);
  player.ControllerCommand = player.ControllerValue(game.ControllerNotch);
  HeadTurnStep(game);
}

void NoteAccident(TCabGame& game, const TTrum& player) {
  if (game.PlayerAccident == 0) game.PlayerAccident = player.Accident;
}

uint8_t GameEndAccident(const TCabGame& game, const TTrum& player) {
  return game.PlayerAccident != 0 ? game.PlayerAccident : player.Accident;
}

void HeadTurnStep(TCabGame& game) {
  if (game.TurnLeftKey) {
    game.HeadTurn = std::max(-MaxHeadTurn, game.HeadTurn - 5);
  } else if (game.TurnRightKey) {
    game.HeadTurn = std::min(MaxHeadTurn, game.HeadTurn + 5);
  } else if (!game.MouseControl) {
    if (game.HeadTurn > 0) game.HeadTurn = std::max(0, game.HeadTurn - 5);
    else if (game.HeadTurn < 0) game.HeadTurn = std::min(0, game.HeadTurn + 5);
  }
}

// ---- Camera and light ---------------------------------------------------------------------------

double DayLightOf(double dayAngle) {
  constexpr double pi = std::numbers::pi;
  constexpr double a = 5 * pi / 24;
  if (dayAngle < a) return 0;
  if (dayAngle < a + pi / 2) return (dayAngle - a) / (pi / 2);
  if (dayAngle < a + pi) return 1;
  if (dayAngle < a + 3 * pi / 2) return (a + 3 * pi / 2 - dayAngle) / (pi / 2);
  return 0;
}

void PlaceCamera(TCabGame& game, const TTrum& player) {
  const int32_t c = std::clamp(player.ViewedCar, 0, MaxCars);
  const TFrame& f = player.FrameBodyFrames[c];
  const TModel& type = player.Type();
  const bool rearCab = player.Reversed && type.DoubleSided;
  const double h = VectorAngle(f.DirY, -f.DirX) + player.FrameSwayX[c];
  const double s = -std::sin(h), co = std::cos(h);
  game.CameraHeading = h + (rearCab ? std::numbers::pi : 0) + player.Sway;
  game.CameraRoll = player.FrameSwayY[c] * (rearCab ? 0.7 : -0.7);
  game.CameraPitch = VectorAngle(f.Horiz, f.Vert) * (rearCab ? -1 : 1);
  const double l = rearCab ? type.DriverDist[1] : -type.DriverDist[1];
  const double height = type.DriverDist[2];
  const double d = player.DriverOffset;
  const double up = d * f.Horiz + height * f.Vert;
  game.CameraX = f.Origin.X - up * s + l * co;
  game.CameraY = f.Origin.Y - up * co - l * s;
  game.CameraZ = f.Origin.Z - (d * f.Vert - height * f.Horiz);
  game.ViewHeading = game.FrameHeadTurn * 0.01 + game.CameraHeading;
}

int32_t ParkHeadTurn(int32_t frameHeadTurn, int32_t p) {
  if (p >= 2 && p <= 25) return std::max(frameHeadTurn, platform::RoundToInt(p * 160.0 / 25));
  if (p >= 375 && p <= 399) return platform::RoundToInt((64000.0 - 160.0 * p) / 25);
  return frameHeadTurn;
}

void TakeSnapshots() {
  for (int32_t i = 0; i < TrumCount; ++i) {
    TTrum* t = TrumList[i];
    if (!t) continue;
    t->FrameVisible = t->Active ? t->Visible : 0;
    t->FrameBogieFrames = t->BogieFrames;
    t->FrameBodyFrames = t->BodyFrames;
    t->FrameParkCounter = t->ParkCounter;
    std::copy(&t->ParkPose[0][0], &t->ParkPose[0][0] + 18, &t->FrameParkPose[0][0]);
    const int32_t cars = std::clamp(t->CarCount, 0, MaxCars + 1);
    for (int32_t c = 0; c < cars; ++c) {
      t->FrameSwayX[c] = t->CarSway[c].X;
      t->FrameSwayY[c] = t->CarSway[c].Y;
    }
  }
}

// ---- Keys and mouse -----------------------------------------------------------------------------

int32_t VirtualKeyOf(int32_t keysym) {
  switch (keysym) {
    case 0xff0d: case 0xff8d: return vkEnter;  // Return, keypad Enter
    case ' ': return vkSpace;
    case 0xffc9: return vkF12;
    case 'a': case 'A': case 0x6c6: case 0x6e6: return vkA;  // Ф
    case 'c': case 'C': case 0x6d3: case 0x6f3: return vkC;  // С
    case 'q': case 'Q': case 0x6ca: case 0x6ea: return vkQ;  // Й
    case 'r': case 'R': case 0x6cb: case 0x6eb: return vkR;  // К
    case 'z': case 'Z': case 0x6d1: case 0x6f1: return vkZ;  // Я
    case ',': case '<': case 0x6c2: case 0x6e2: return vkComma;   // Б
    case '.': case '>': case 0x6c0: case 0x6e0: return vkPeriod;  // Ю
    case '[': case '{': case 0x6c8: case 0x6e8: return vkOpenBracket;   // Х
    case ']': case '}': case 0x6df: case 0x6ff: return vkCloseBracket;  // Ъ
    default: return 0;
  }
}

int32_t VirtualKeyOfPlace(const std::string& place) {
  static const struct {
    const char* Place;
    int32_t Vk;
  } kPlaces[] = {{"RTRN", vkEnter}, {"KPEN", vkEnter},         {"SPCE", vkSpace},       {"FK12", vkF12},
                 {"AC01", vkA},     {"AB03", vkC},             {"AD01", vkQ},           {"AD04", vkR},
                 {"AB01", vkZ},     {"AB08", vkComma},         {"AB09", vkPeriod},      {"AD11", vkOpenBracket},
                 {"AD12", vkCloseBracket}};
  for (const auto& p : kPlaces)
    if (place == p.Place) return p.Vk;
  return 0;
}

TKeyResult CabKeyDown(TCabGame& game, TTrum& player, int32_t vk) {
  TKeyResult result = TKeyResult::None;
  switch (vk) {
    case vkEnter: player.CmdBell = 1; break;
    case vkSpace: result = TKeyResult::PauseMenu; break;
    case vkC: player.CmdPark = 1; break;
    case vkR: player.CmdReverse = 1; break;
    case vkF12: result = TKeyResult::Screenshot; break;
    case vkOpenBracket: player.CmdOpenDoors = 1; player.CmdCloseDoors = 0; break;
    case vkCloseBracket: player.CmdCloseDoors = 1; player.CmdOpenDoors = 0; break;
    default: break;
  }
  if (game.MouseControl) return result;
  const TModel& type = player.Type();
  switch (vk) {
    case vkA: game.ControllerNotch = 0; break;
    case vkQ:
      if (game.ControllerNotch < 0) game.ControllerNotch = 0;
      else if (game.ControllerNotch < type.CPositions[0] * (player.FullPower + 4) / 5) ++game.ControllerNotch;
      break;
    case vkZ:
      if (game.ControllerNotch > 0) game.ControllerNotch = 0;
      else if (game.ControllerNotch > -type.CPositions[1]) --game.ControllerNotch;
      break;
    case vkComma: game.TurnLeftKey = true; break;
    case vkPeriod: game.TurnRightKey = true; break;
    default: break;
  }
  return result;
}

void CabKeyUp(TCabGame& game, TTrum& player, int32_t vk) {
  switch (vk) {
    case vkEnter: player.CmdBell = 0; break;
    case vkC: player.CmdPark = 0; break;
    case vkR: player.CmdReverse = 0; break;
    default: break;
  }
  if (game.MouseControl) return;
  if (vk == vkComma) game.TurnLeftKey = false;
  if (vk == vkPeriod) game.TurnRightKey = false;
}

void CabMouseMove(TCabGame& game, const TTrum& player, int32_t x, int32_t y) {
  if (!game.MouseControl) return;
  if (x < game.MouseBoxX) game.MouseBoxX = x;
  if (x >= game.MouseBoxX + MouseBoxWidth) game.MouseBoxX = x - MouseBoxWidth;
  if (y < game.MouseBoxY) game.MouseBoxY = y;
  if (y >= game.MouseBoxY + MouseBoxHeight) game.MouseBoxY = y - MouseBoxHeight;
  game.HeadTurn = x - game.MouseBoxX - MouseBoxWidth / 2;
  const int32_t dy = y - game.MouseBoxY;
  const int32_t half = MouseBoxHeight / 2;
  const TModel& type = player.Type();
  if (dy < half) game.ControllerNotch = ((half - dy) * type.CPositions[0] + 45) / half;
  else game.ControllerNotch = -(((dy - half) * type.CPositions[1] + 45) / half);
}

void CentreMouseBox(TCabGame& game, int32_t clientWidth, int32_t clientHeight) {
  game.MouseBoxX = clientWidth / 2 - MouseBoxWidth / 2;
  game.MouseBoxY = clientHeight / 2 - MouseBoxHeight / 2;
}

void ResumeAfterPause(TCabGame& game, TTrum& player, uint32_t now) {
  game.NextTickTime = now;
  game.TurnLeftKey = game.TurnRightKey = false;
  game.ControllerNotch = 0;
  player.CmdOpenDoors = player.CmdCloseDoors = 0;
  player.ControllerCommand = 0;
}

// ---- The frame ----------------------------------------------------------------------------------

namespace {

constexpr double Degrees = 180 / std::numbers::pi;

float F(double x) { return static_cast<float>(x); }

}  // namespace

void RenderFrame(TCabGame& game, platform::TGlCalls& gl, TTrum* player, TSceneView& view, bool showFps,
                 const TFrameHooks& hooks) {
  auto runClock = [&] {
    if (hooks.RunSimulationClock) hooks.RunSimulationClock();
  };
  StartFrameTicks(game);
  RefreshFleetGeometry();
  TakeSnapshots();
  game.FrameHeadTurn = game.HeadTurn;
  if (player) PlaceCamera(game, *player);
  ::DayLight = DayLightOf(DayAngle);
  game.LightFactor = ::DayLight * 0.8 + 0.2;
  LightLevel = game.LightFactor;
  runClock();

  // The sky and the ground cover the picture; until they are drawn the frame starts black.
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(platform::glColorBufferBit | platform::glDepthBufferBit);
  gl.Disable(platform::glDepthTestCap);  // the sky and the ground lie under everything; the scene turns it on
  gl.PushMatrix();
  const int32_t p = player ? player->FrameParkCounter : 0;
  game.FrameHeadTurn = ParkHeadTurn(game.FrameHeadTurn, p);
  double eyeX = game.CameraX, eyeY = game.CameraY, eyeZ = game.CameraZ;
  if (!ParkCameraInUse(p) || !player) {
    gl.Translatef(0, 0, 0.2f);
    gl.Rotatef(-90, 1, 0, 0);
    gl.Rotatef(F(game.FrameHeadTurn * 1.8 / std::numbers::pi), 0, 0, 1);
    gl.Rotatef(F(game.CameraRoll * Degrees), 0, 1, 0);
    gl.Rotatef(F(game.CameraPitch * Degrees), 1, 0, 0);
  } else {
    const double* q = player->FrameParkPose[1];
    game.CameraHeading = q[3];
    game.FrameHeadTurn = 0;
    gl.Rotatef(-90, 1, 0, 0);
    gl.Rotatef(F(q[4] * Degrees), 0, 1, 0);
    gl.Rotatef(F(q[5] * Degrees), -1, 0, 0);
    gl.Translatef(0, -0.5f, 0);
    eyeX = q[0], eyeY = q[1], eyeZ = q[2];
  }
  // The cull wedge follows the direction really looked in: after the park animation's turn and camera.
  game.ViewHeading = game.FrameHeadTurn * 0.01 + game.CameraHeading;
  gl.Rotatef(F(game.CameraHeading * Degrees), 0, 0, 1);

  view.CameraX = game.CameraX;
  view.CameraY = game.CameraY;
  view.CameraZ = game.CameraZ;
  view.ViewHeading = game.ViewHeading;
  view.DayLight = ::DayLight;
  view.LightFactor = game.LightFactor;
  view.RunSimulationClock = hooks.RunSimulationClock;
  if (hooks.DrawSky) hooks.DrawSky(gl, view);
  gl.Translatef(F(-eyeX), F(eyeY), F(-eyeZ));
  gl.PushMatrix();
  if (hooks.DrawScene) hooks.DrawScene(gl, view);
  gl.PopMatrix();
  gl.PopMatrix();

  gl.Disable(platform::glDepthTestCap);
  if (showFps) DrawFps(gl, game.Fps);
  if (!ParkCameraInUse(p)) DrawHud(gl, player);
  runClock();
}
