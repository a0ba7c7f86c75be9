#include "apps/later_forms.h"

// The later windows free themselves with the program; nothing of theirs is stored at exit yet.
void DestroyLaterForms() {}
