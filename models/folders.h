// Where models are found. The map unit sets these (the program folder at start, the map folder with
// each map); the model library reads them when it searches for a model file.
#pragma once
#include <string>

extern std::string ProgramFolder;  // folder of the program file, no trailing backslash (cp1251)
extern std::string MapFolder;      // the current map's folder: a single path component (cp1251)
extern bool PreloadModels;         // set during start-up only: a command-line map preloads its models
