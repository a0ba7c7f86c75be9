// Reads back the 32-bit BMP files the cab view's screenshots are: headers as written, rows
// bottom-up, B, G, R and an unused byte a pixel.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/bmp.h"
#include "platform/files.h"

namespace testing_support {

inline uint32_t BmpField(std::string_view s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(s[at + k]);
  return v;
}

// False unless the bytes are an uncompressed bottom-up BMP of 32 bits a pixel, whole.
inline bool DecodeBmp32(std::string_view s, platform::TBmpImage& image) {
  image = {};
  if (s.size() < 54 || s.substr(0, 2) != "BM" || BmpField(s, 28, 2) != 32 || BmpField(s, 30, 4) != 0) return false;
  const auto width = static_cast<int32_t>(BmpField(s, 18, 4)), height = static_cast<int32_t>(BmpField(s, 22, 4));
  const uint32_t offset = BmpField(s, 10, 4);
  if (width < 1 || height < 1 || BmpField(s, 2, 4) != s.size() ||
      s.size() != offset + static_cast<size_t>(width) * height * 4)
    return false;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const size_t at = offset + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
      image.Pixels[static_cast<size_t>(y) * width + x] =
          BmpField(s, at + 2, 1) | (BmpField(s, at + 1, 1) << 8) | (BmpField(s, at, 1) << 16);
    }
  return true;
}

inline bool ReadBmp32(const std::string& cp1251Path, platform::TBmpImage& image) {
  std::string bytes;
  return platform::ReadWholeFile(cp1251Path, bytes) && DecodeBmp32(bytes, image);
}

}  // namespace testing_support
