// The top view, made once at start.
#include "apps/later_forms.h"
#include "shell/trum_view.h"

void CreateTrumViewForm() { TrumView = new TTrumView; }
