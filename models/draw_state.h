// What the model interpreter knows of the tram it draws for: the tram's values that models read
// (lamps, doors, route, speed...), the per-car flags its drawer sets, and the colour state that the
// colour commands keep between statements. A tram embeds one; the view fills the tram's values in
// before drawing, so the model code needs nothing else of the world.
#pragma once
#include <cstdint>

struct TDrawState {
  // The interpreter's own state, kept between draws.
  float CurrentRGB[3] = {0, 0, 0};  // the current colour
  float WindowRGB[3] = {0, 0, 0};   // the window glass colour
  uint8_t Lit = 0;                  // lit-only vertices are drawn
  uint8_t CabModel = 0;             // the model being drawn is a cab (its name begins with '-')
  int32_t PackedColour = 0;         // main colour r + g*256 + b*65536; "mc" changes it for one draw

  // Set by whoever draws each car.
  uint8_t HeadCar = 0, MiddleCar = 0, TailCar = 0, CameraCar = 0;
  double LineWidth = 1;
  double MetersPerPixel = 0;

  // The tram's values, copied in before drawing.
  uint32_t Identity = 0;  // fixed for the tram's life: seeds the main colour's jitter
  uint8_t Viewed = 0;     // the tram the user rides
  uint8_t Reversed = 0;   // driven from its rear cab
  uint8_t Headlights = 0, BrakeLights = 0, IndicatorLeft = 0, IndicatorRight = 0;
  int32_t RouteDigit = 0, RouteSuffix = 0;  // a speed-sign tram has digit -1
  uint8_t ShowSpeed = 0;
  double PassDoorState = 0, DriverDoorState = 0;
  double Speed = 0;       // metres a tick
  double Controller = 0;  // -1 .. 1
  double TripDistance = 0;
  double SwitchPulse = 0;
  int32_t RandomSeed = 0;
};

// The angle of the day, 0 at midnight and pi at noon: the world advances it, models read it as "time".
extern double DayAngle;
// Called when a model calls deeper than the interpreter allows; the world sets it so that the
// user's tram gets its accident and the game ends.
extern void (*OnCallDepthExceeded)();
