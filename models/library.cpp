#include "models/library.h"

#include "models/folders.h"

std::string ProgramFolder;
std::string MapFolder;
bool PreloadModels = false;

// The compiler has not landed yet: there is nothing to preload.
void LoadAllModels() {}
