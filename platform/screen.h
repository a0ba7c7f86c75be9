// The screen's physical shape, which the core needs (wide screen or not) but cannot measure without a
// display. The window layer installs a measurer at start; without one the screen counts as 4:3.
#pragma once

namespace platform {

using TScreenAspectFn = double (*)();
void SetScreenAspectMeasurer(TScreenAspectFn fn);
// Physical width / height of the screen in millimetres.
double ScreenPhysicalAspect();

}  // namespace platform
