// The cab view's game, without a window: the 40 ms game clock, the game tick, the camera placed
// from the player tram's snapshot frames, the daylight, the driver's keys and mouse, and the frame
// drawn through TGlCalls. The window (view3d.h) only turns toolkit events into these calls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gl_calls.h"

class TTrum;
class TSounds;
struct TSceneView;

// Virtual-key codes of the driver's keys.
enum : int32_t {
  vkEnter = 13, vkSpace = 32, vkA = 65, vkC = 67, vkQ = 81, vkR = 82, vkZ = 90, vkF12 = 123,
  vkComma = 188, vkPeriod = 190, vkOpenBracket = 219, vkCloseBracket = 221
};

constexpr uint32_t GameTickMs = 40;     // one game tick of the clock
constexpr int32_t MaxHeadTurn = 160;    // hundredths of a radian either way
constexpr int32_t MouseBoxWidth = 320, MouseBoxHeight = 180;

struct TCabGame {
  int32_t GameSpeed = 1;        // world steps per game tick
  uint32_t NextTickTime = 0;    // milliseconds at which the next game tick is due
  int32_t PendingTicks = 0;     // game ticks the clock may still run in this frame
  int32_t Fps = 0;
  int32_t HeadTurn = 0, FrameHeadTurn = 0;
  double CameraX = 4300, CameraY = 8200, CameraZ = 0;
  double CameraHeading = 3.14, CameraRoll = 0, CameraPitch = 0;
  double ViewHeading = 3.14;
  double LightFactor = 1;
  int32_t ControllerNotch = 0;
  bool TurnLeftKey = false, TurnRightKey = false;
  bool MouseControl = false;    // the start window's "mouse control" box, for this game
  int32_t MouseBoxX = 0, MouseBoxY = 0;
  // The first accident of the player's tram in this game. The world clears a tram's accident for
  // good once it is slow again, possibly in a later tick of the same frame; the game ends on it
  // all the same.
  uint8_t PlayerAccident = 0;
  // The frame counter of the idle handler.
  int32_t FrameCounter = 0;
  uint32_t PreviousFrameTime = 0;
};

extern TCabGame CabGame;

// ---- The clock ----------------------------------------------------------------------------------

// One poll of the 40 ms clock at time now: true when a game tick is due and may run in this frame
// (the tick is then counted off PendingTicks and the next one scheduled). The clock is compared as
// a signed difference, so the 49.7-day wrap of the millisecond counter changes nothing; a clock
// more than a second off (a stall, a pause) resynchronises to now instead of catching up.
bool ClockTickDue(TCabGame& game, uint32_t now);
// The frame's allowance of ticks: every due tick at real-time speed, one under the speed-up.
void StartFrameTicks(TCabGame& game);
// Counts a drawn frame; Fps changes when the second of the clock changes.
void CountFrame(TCabGame& game, uint32_t now);

// ---- The game tick ------------------------------------------------------------------------------

// One tick of the game for the player tram: world steps (GameSpeed of them, 1 unless the autopilot
// drives), the sway, the sound cues, the controller notch into the tram's command, the head turn.
void GameTick(TCabGame& game, TTrum& player, TSounds& sounds, const std::function<void()>& worldStep);
// Keeps the player tram's accident, when it has one and none was kept yet.
void NoteAccident(TCabGame& game, const TTrum& player);
// The accident that ends the game after a frame: the one kept in any tick of the frame or set since
// (by a model drawn in the frame); 0 while the game goes on.
uint8_t GameEndAccident(const TCabGame& game, const TTrum& player);
// The head turn of one tick: ',' and '.' turn it, otherwise it returns to the front (the mouse
// keeps its own).
void HeadTurnStep(TCabGame& game);

// ---- Camera and light ---------------------------------------------------------------------------

// Daylight 0..1 from the angle of the day (0 at midnight, pi at noon).
double DayLightOf(double dayAngle);
// The eye in the driver's seat from the snapshot frame of the viewed car.
void PlaceCamera(TCabGame& game, const TTrum& player);
// The head turn of the park animation: the driver looks out while he leaves and comes back.
int32_t ParkHeadTurn(int32_t frameHeadTurn, int32_t parkCounter);
// The park animation shows the driver from its own camera.
inline bool ParkCameraInUse(int32_t parkCounter) { return parkCounter >= 25 && parkCounter <= 375; }

// Copies every tram's pose into its snapshot fields. A tram that is not active counts as not
// visible, so one that becomes active during a tick in this frame waits for the next snapshot.
void TakeSnapshots();

// ---- Keys and mouse -----------------------------------------------------------------------------

enum class TKeyResult { None, PauseMenu, Screenshot };
// The toolkit's key (a keysym: letters lower case, Cyrillic letters of a Russian layout, F12...) as
// the virtual-key code of the driver's key on the same physical key; 0 for any other key.
int32_t VirtualKeyOf(int32_t keysym);
// The same by the key's place on the keyboard (the keyboard's name of it, "AB09" the key right of
// M): the only way to tell the keys apart on a layout that puts '.' or ',' on another key, as the
// Russian layout does on the '/' key. 0 for a place that holds no driver's key.
int32_t VirtualKeyOfPlace(const std::string& place);
TKeyResult CabKeyDown(TCabGame& game, TTrum& player, int32_t vk);
void CabKeyUp(TCabGame& game, TTrum& player, int32_t vk);
void CabMouseMove(TCabGame& game, const TTrum& player, int32_t x, int32_t y);
void CentreMouseBox(TCabGame& game, int32_t clientWidth, int32_t clientHeight);
// After the pause menu: keys released, neutral controller, no pending door command.
void ResumeAfterPause(TCabGame& game, TTrum& player, uint32_t now);

// ---- The frame ----------------------------------------------------------------------------------

struct TFrameHooks {
  std::function<void()> RunSimulationClock;  // polled before, inside and after the scene
  std::function<void(platform::TGlCalls&, const TSceneView&)> DrawSky, DrawScene;
};
// Steps of one frame after the window's own first-frame set-up: allowance, snapshots, camera,
// daylight, sky and scene, fps, head-up display, clock. The caller swaps the buffers.
void RenderFrame(TCabGame& game, platform::TGlCalls& gl, TTrum* player, TSceneView& view, bool showFps,
                 const TFrameHooks& hooks);
