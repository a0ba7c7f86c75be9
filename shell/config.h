// The user's settings, kept in config.txt in the program folder: read once before any window
// exists, written once after the windows are gone. Other windows read and change the globals
// while the program runs (the start window its two check boxes and the remembered route, the map
// chooser the remembered map, the cab view and its pause menu the screen settings).
#pragma once
#include <cstdint>
#include <string>

#include "models/string_map.h"

extern bool ElectroLeftSetting;   // "Под током налево"
extern bool MouseControlSetting;  // "Управление мышкой"
extern bool FullScreen;           // "Полный экран"
extern int32_t FullScreenWidth, FullScreenHeight;  // 320..6000 x 200..4000
extern int32_t WindowWidth, WindowHeight;          // 320..6000 x 200..4000
extern int32_t VisibilityDistance;                 // metres, at least 100
extern std::string LastMapName;    // cp1251, the map chooser's entry
extern std::string LastRouteName;  // cp1251, the route table's first cell
extern bool ConfigFound;           // config.txt could be read at start
extern TStringMap ConfigMap;       // the key-value lines read from the file

// The file raises the distance to at least 100 and sets no upper limit; the pause menu's slider
// spans 100..2000 and changes a larger distance only when the user moves it.
constexpr int32_t MinVisibilityDistance = 100, MaxVisibilityDistance = 2000;

// Reads program folder + "\config.txt" into the globals; a missing file gives the defaults.
void LoadConfig();
// Writes the globals back; false when the file could not be replaced (the old one then stays).
bool SaveConfig();

// The file's text as SaveConfig writes it (cp1251, CR LF between lines, none after the last).
std::string ConfigText();
// Reads the globals from the key-value map as LoadConfig does after reading the file.
void ReadConfigValues(const TStringMap& map);
