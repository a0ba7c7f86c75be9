/*
 * Draws the head-up display with lines and quads through TGlCalls. Numbers are built from
 * seven-segment digits, and each lit segment is one vertex pair in a line batch the caller has
 * already opened. DrawHud replaces the current matrix with identity inside a push and pop, updates
 * the player tram's state from its delay, and then draws the frame, the load bar, the delay and
 * the switch arrows, each shifted left by the tram's sway.
 */
#include "cab/hud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/numeric.h"
#include "world/trums.h"

using platform::TGlCalls;

namespace {

// Segment k of a digit runs between two points of a 2 x 4 grid: (a1, b1) to (a2, b2).
constexpr int8_t Segments[7][4] = {
    {0, 0, 2, 0}, {0, 0, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {0, 2, 0, 4}, {2, 2, 2, 4}, {0, 4, 2, 4},
};
// Bit k of a mask selects row k of Segments for that digit.
constexpr uint8_t DigitMasks[10] = {119, 18, 93, 109, 46, 107, 122, 37, 127, 111};

float F(double x) { return static_cast<float>(x); }

// Draws an arrow near height -0.9 that starts at u: i = 1 points it right, and i = -1 mirrors the
// x offsets about u so it points left.
void Arrow(TGlCalls& gl, double u, double i) {
  static constexpr double Points[7][2] = {{0.02, -0.92}, {0.14, -0.92}, {0.14, -0.94}, {0.18, -0.90},
                                          {0.14, -0.86}, {0.14, -0.88}, {0.02, -0.88}};
  gl.Begin(platform::glLineStrip);
  for (const auto& p : Points) gl.Vertex2f(F(u + p[0] * i), F(p[1]));
  gl.End();
}

}  // namespace

void DrawHudDigit(TGlCalls& gl, int32_t digit, double y, double x) {
  const uint8_t mask = DigitMasks[std::clamp(digit, 0, 9)];
  // Grid steps are 0.01, so a digit spans x to x + 0.02 across and y + 0.02 down to y - 0.02.
  const double top = y + 0.02;
  for (int k = 0; k < 7; ++k) {
    if (!(mask & (1 << k))) continue;
    const int8_t* s = Segments[k];
    gl.Vertex2f(F(x + 0.01 * s[0]), F(top - 0.01 * s[1]));
    gl.Vertex2f(F(x + 0.01 * s[2]), F(top - 0.01 * s[3]));
  }
}

void DrawHudNumber(TGlCalls& gl, int32_t n, double y, double x) {
  const std::string digits = std::to_string(std::max(0, n));
  const int32_t d = static_cast<int32_t>(digits.size());
  // Digits sit 0.03 apart and are centred on x: with three digits and x = 0, the left edges are
  // -0.04, -0.01 and 0.02, so the run spans -0.04 to 0.04.
  const double last = x - 0.025 + 0.015 * d;
  for (int32_t i = 0; i < d; ++i) DrawHudDigit(gl, digits[i] - '0', y, last - 0.03 * (d - 1 - i));
}

void DrawHudTwoDigits(TGlCalls& gl, int32_t n, double y, double x) {
  // Always draws two digits with a leading zero: 5 gives 0 and 5, 123 gives 2 and 3, -7 gives 0
  // and 7.
  n = std::abs(n % 100);
  DrawHudDigit(gl, n / 10, y, x - 0.025);
  DrawHudDigit(gl, n % 10, y, x + 0.005);
}

double LoadRatio(double passengers, double capacity) {
  if (!(capacity > 0)) return 0;
  const double r = passengers / capacity;
  return std::isfinite(r) ? r : 0;
}

void DrawFps(TGlCalls& gl, int32_t fps) {
  gl.PushMatrix();
  gl.LoadIdentity();
  gl.Color3f(1, 1, 1);
  gl.Begin(platform::glLines);
  DrawHudNumber(gl, fps, 0.85, -0.75);
  gl.End();
  gl.PopMatrix();
}

void DrawHud(TGlCalls& gl, TTrum* player) {
  // The push comes before the null check, so every path pops exactly once.
  gl.PushMatrix();
  if (!player) {
    gl.PopMatrix();
    return;
  }
  TTrum& t = *player;
  gl.LoadIdentity();
  // Delay counts 1/25 s, so the threshold is 300 seconds. States 2 and above are left unchanged.
  if (t.State < 2) t.SetState(std::abs(t.Delay) > 7500 ? 1 : 0);
  const double s = t.Sway;

  if (t.State == 0) gl.Color3f(0, 1, 0);
  else if (t.State == 1) gl.Color3f(1, 1, 0);
  else gl.Color3f(1, 0, 0);
  gl.Begin(platform::glLineLoop);
  gl.Vertex2f(F(0.35 - s), -0.8f);
  gl.Vertex2f(F(0.95 - s), -0.8f);
  gl.Vertex2f(F(0.95 - s), -0.9f);
  gl.Vertex2f(F(0.35 - s), -0.9f);
  gl.End();

  const double r = LoadRatio(t.Passengers, t.Capacity);
  gl.Color3f(F(r), F(1 - r), 0);
  gl.Begin(platform::glQuads);
  gl.Vertex2f(F(0.36 - s), -0.81f);
  gl.Vertex2f(F(0.36 - s + 0.58 * r), -0.81f);
  gl.Vertex2f(F(0.36 - s + 0.58 * r), -0.89f);
  gl.Vertex2f(F(0.36 - s), -0.89f);
  gl.End();

  if (t.State < 2) {
    // Clamped to 9 min 59 s either way: a Delay of 1550 is 62 s, drawn as 1 and 02.
    const int32_t secs = std::clamp(platform::RoundToInt(t.Delay / 25.0), -599, 599);
    if (secs < 0) gl.Color3f(1, 0, 0);
    else gl.Color3f(0, 1, 0);
    gl.Begin(platform::glLines);
    DrawHudNumber(gl, std::abs(secs) / 60, -0.9, -0.95 - s);
    DrawHudTwoDigits(gl, std::abs(secs) % 60, -0.9, -0.85 - s);
    gl.End();
  }

  if (t.State < 4 && t.SwitchRequest > 1) {
    gl.Color3f(1, 0.5f, 0);
    const double u = -0.3 - s;
    const int32_t v = t.SwitchRequest;
    // SwitchRequest 2 draws one left arrow and 4 draws both; any other value above 1 draws one
    // right arrow.
    const bool left = v == 2 || v == 4;
    Arrow(gl, u, left ? -1 : 1);
    if (left && v >= 4) Arrow(gl, u, 1);
  }
  gl.PopMatrix();
}
