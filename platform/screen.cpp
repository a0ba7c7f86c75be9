/*
 * Keeps the installed measurer; until one is installed, or after nullptr, the aspect is 4:3.
 */
#include "platform/screen.h"

namespace platform {

namespace {
TScreenAspectFn measurer = nullptr;
}

void SetScreenAspectMeasurer(TScreenAspectFn fn) { measurer = fn; }

double ScreenPhysicalAspect() { return measurer ? measurer() : 4.0 / 3.0; }

}  // namespace platform
