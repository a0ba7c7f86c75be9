// The pause menu is made with the cab view (CreateView3DForm), which it belongs to.
#include "apps/later_forms.h"

void CreateSettingsForm() {}
