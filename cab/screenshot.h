// Screenshots of the cab view: numbered BMP files in the program's "screenshots" folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// program folder + "\screenshots\scrn" + N + ".bmp" for the first N from 0 whose name nothing
// takes (no file, folder or other entry); number 9999 when all are taken (it is then overwritten).
std::string NextScreenshotName(const std::string& programFolder);

struct TScreenshot {
  int32_t Width = 0, Height = 0;
  std::vector<unsigned char> Bgra;  // rows bottom-up, B, G, R, A bytes, as OpenGL reads them in GL_BGRA
};
// Writes the picture, 32 bits a pixel, under the next free name, through a temporary file (a failed
// write leaves nothing under the name). The folder is not created: when it is missing or the file
// cannot be written, false, with a message naming the path (cp1251).
bool SaveScreenshot(const std::string& programFolder, const TScreenshot& shot, std::string& message);
