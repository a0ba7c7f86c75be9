#include "cab/screenshot.h"

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/text1251.h"

std::string NextScreenshotName(const std::string& programFolder) {
  const std::string stem = programFolder + "\\screenshots\\scrn";
  for (int32_t n = 0; n < 9999; ++n) {
    std::string name = stem + std::to_string(n) + ".bmp";
    if (!platform::FileExists(name)) return name;
  }
  return stem + "9999.bmp";
}

bool SaveScreenshot(const std::string& programFolder, const TScreenshot& shot, std::string& message) {
  const std::string name = NextScreenshotName(programFolder);
  message.clear();
  if (shot.Width > 0 && shot.Height > 0 &&
      shot.Rgb.size() >= static_cast<size_t>(shot.Width) * shot.Height * 3) {
    // OpenGL packs rows to 4 bytes only when asked otherwise; the reader asks for 1.
    const std::string bytes =
        platform::EncodeBmpRgb(shot.Width, shot.Height, shot.Rgb.data(), shot.Width * 3, /*bottomUp=*/true);
    if (platform::WriteWholeFile(name, bytes)) return true;
  }
  message = platform::FromUtf8("Не удалось записать снимок экрана в файл " + platform::LinuxPath(name));
  return false;
}
