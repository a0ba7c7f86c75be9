// Until its window is built, the program makes none.
#include "apps/later_forms.h"

void CreateTrumViewForm() {}
