// The head-up display over the cab view: the state frame, the passenger load bar, the schedule
// deviation in seven-segment digits, the arrows of the switch ahead, and the frame rate. Drawn in
// normalised device coordinates (the caller's matrices give x and y from -1 to 1, y up).
#pragma once
#include <cstdint>

#include "platform/gl_calls.h"

class TTrum;

// Seven-segment digits as line pairs; the caller opens the line batch and sets the colour.
void DrawHudDigit(platform::TGlCalls& gl, int32_t digit, double y, double x);
void DrawHudNumber(platform::TGlCalls& gl, int32_t n, double y, double x);  // n >= 0, centred on x
void DrawHudTwoDigits(platform::TGlCalls& gl, int32_t n, double y, double x);
// The display for the player tram (nothing but the matrix push and pop without one). It also sets
// the tram's off-schedule state from its delay.
void DrawHud(platform::TGlCalls& gl, TTrum* player);
// The frame rate in white at the top left.
void DrawFps(platform::TGlCalls& gl, int32_t fps);
// The share of the places taken; 0 for a tram without places (no NaN colour or vertex).
double LoadRatio(double passengers, double capacity);
