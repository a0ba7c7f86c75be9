/*
 * Storage for the day angle and the call-depth hook that the world and the models share.
 */
#include "models/draw_state.h"

double DayAngle = 0;
void (*OnCallDepthExceeded)() = nullptr;
