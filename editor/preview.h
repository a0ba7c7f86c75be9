// The preview: the checked model drawn as the simulator draws it on a tram, the tram's state taken
// from the controls under the picture, turned and zoomed by four buttons; and the six orthographic
// projections at 40 pixels a metre. Both draw through platform::Gl() into whichever OpenGL context
// the caller made current.
#pragma once
#include <cstdint>
#include <string>

#include "world/trums.h"

extern TTrum* PreviewTram;
extern TModel* CheckedModel;  // the model of the last check; nullptr before the first
extern double CameraAngle;     // degrees about the vertical axis, never wrapped
extern double CameraDistance;  // metres along the view axis

// The controls under the picture, as the main window reads them.
struct TPreviewControls {
  bool Head = true, Tail = true, Reverse = false, TwoSided = false;
  std::string Route = "44";  // the route field, cp1251
  int DoorPosition = 100;    // 0 .. 100: 100 closed
  int LightPosition = 100;   // 0 .. 100: 100 full day
};

// Makes the preview tram, with the start values of its lamps, colour and route.
void CreatePreviewTram();
void FreePreviewTram();

// The tram's state from the controls; returns the light level (0.2 .. 1.0).
double ApplyPreviewControls(const TPreviewControls& controls, TTrum& tram);

// The time of day as an angle: 0 at midnight, pi at noon.
double ClockAngle();
void ResetPropertySlots();

// Draws the preview into the viewport (x, y from the bottom left of the current drawable, width x
// height pixels), and gives the main window its caption with the polygon count.
void PaintPreview(int x, int y, int width, int height, const TPreviewControls& controls);
// Where the picture lies in the main window of clientWidth x clientHeight: the right half above the
// two rows of controls (OpenGL's y, from the bottom).
void PreviewViewport(int clientWidth, int clientHeight, int& x, int& y, int& width, int& height);
void PaintProjections(int width, int height);

void CmdTurnLeft();
void CmdTurnRight();
void CmdZoomOut();
void CmdZoomIn();

// The projections window's size: all six views at 40 pixels a metre, within the screen.
void ProjectionsWindowSize(int screenWidth, int screenHeight, int& width, int& height);
