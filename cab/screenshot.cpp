#include "cab/screenshot.h"

#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/replace_file.h"
#include "platform/text1251.h"

std::string NextScreenshotName(const std::string& programFolder) {
  const std::string stem = programFolder + "\\screenshots\\scrn";
  for (int32_t n = 0; n < 9999; ++n) {
    std::string name = stem + std::to_string(n) + ".bmp";
    if (!platform::PathExists(name)) return name;  // a folder or a pipe of that name takes the number too
  }
  return stem + "9999.bmp";
}

bool SaveScreenshot(const std::string& programFolder, const TScreenshot& shot, std::string& message) {
  std::string name = NextScreenshotName(programFolder);
  message.clear();
  if (shot.Width > 0 && shot.Height > 0 &&
      shot.Bgra.size() >= static_cast<size_t>(shot.Width) * shot.Height * 4) {
    // The rows lie bottom-up as OpenGL delivers them, as a BMP stores them: copied as they are.
    const std::string bytes =
        platform::EncodeBmpBgra(shot.Width, shot.Height, shot.Bgra.data(), shot.Width * 4, /*bottomUp=*/true);
    // Through a temporary file: a write that fails (a full disk) leaves no broken picture under the
    // number, which the next screenshot would then pass over. A game on the same program folder may
    // take the number meanwhile: its picture stays, and this one takes the next free number.
    for (int32_t tries = 0; tries < 100; ++tries) {
      const platform::TNewFile written = platform::WriteNewFile(name, bytes);
      if (written == platform::TNewFile::Written) return true;
      if (written == platform::TNewFile::Failed) break;
      name = NextScreenshotName(programFolder);
    }
  }
  message = platform::FromUtf8("Не удалось записать снимок экрана в файл " + platform::LinuxPath(name));
  return false;
}
