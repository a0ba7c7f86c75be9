// The cab view and its pause menu, installed in the start window's game seam.
#include "apps/later_forms.h"
#include "cab/view3d.h"

void CreateView3DForm() { InstallCabView(); }
