// The main window's caption: the file commands set it from the file's name, the preview adds its
// polygon count. The main window installs where it goes.
#pragma once
#include <functional>
#include <string>

extern std::string WindowCaption;  // the last caption the file commands gave (cp1251)

using TCaptionProc = std::function<void(const std::string& caption1251)>;
void SetCaptionProc(TCaptionProc proc);
void SetMainCaption(const std::string& caption1251);
