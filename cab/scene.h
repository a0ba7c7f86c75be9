// The 3-D scene of the cab view: the city around the eye drawn from the map's rails (ground,
// walls, fences, track, raised track, signals, trees, placed objects), the sky and the trams.
// The cab view fills a TSceneView each frame and calls DrawScene with its eye transform in place.
#pragma once
#include <functional>

#include "platform/gl_calls.h"

class TMap;
class TTrum;

struct TSceneView {
  double CameraX = 0, CameraY = 0, CameraZ = 0;  // the eye, map coordinates in metres
  double ViewHeading = 0;                        // radians: the direction the scene is culled for
  double DayLight = 1;                           // 0 at night .. 1 by day
  double LightFactor = 1;                        // multiplier of every scene colour
  bool WideScreen = false;
  double TrackVisibility = 1000, TreeVisibility = 1000, ObjectVisibility = 1000, FarVisibility = 4000;
  TTrum* EnvironmentTram = nullptr;              // the current tram while scenery models draw
  int WindowHeight = 768;                        // pixels: the line width of labels and far models
  std::function<void()> RunSimulationClock;     // may run game ticks in the middle of the walk
};

// The tram for which scenery models are drawn, as the cab view makes it: route digit 3 and suffix 5
// (a model reads "digit1" 4 and "digit2" 4), brake lights and both indicators on, headlights off,
// doors shut, neither reversed nor viewed. Set on its drawing state too, which is what models read.
void InitEnvironmentTram(TTrum& tram);

// Ground, items, trees and objects, then the trams, from the trams' snapshot poses.
void DrawScene(platform::TGlCalls& gl, const TSceneView& view);
// The sky dome with sun, moon and stars by the time of day, drawn before the eye's translation.
void DrawSky(platform::TGlCalls& gl, const TSceneView& view);
// Sets the end-cap bits of the fences (kind 3) where no wall meets them; run before a game.
void MarkRailEnds(TMap& map);
