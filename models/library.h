// The model library: finds model files, compiles and caches them.
#pragma once

// Compiles every model of the current map folder (only while PreloadModels is set).
void LoadAllModels();
