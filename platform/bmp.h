// BMP pictures: the route scheme is saved with 24 bits a pixel and the cab view's screenshots with
// 32; the tests read the 24-bit ones back.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"

namespace platform {

// The file's bytes: BITMAPFILEHEADER, BITMAPINFOHEADER (40 bytes, 24 bits, no compression, 2835
// pixels a metre), then the rows bottom-up, each padded to a multiple of 4 bytes.
std::string EncodeBmp(const TBitmap& bitmap);
// The same from rows of R, G, B bytes (as an OpenGL read-back gives them), `stride` bytes apart;
// bottomUp tells that the first row in memory is the picture's bottom row.
std::string EncodeBmpRgb(int32_t width, int32_t height, const unsigned char* rgb, int32_t stride,
                         bool bottomUp);
// A 32-bit picture from rows of B, G, R, A bytes (an OpenGL read-back in GL_BGRA), `stride` bytes
// apart: each pixel is stored as it comes, the fourth byte unused by readers.
std::string EncodeBmpBgra(int32_t width, int32_t height, const unsigned char* bgra, int32_t stride,
                          bool bottomUp);
// Writes the picture to a cp1251 backslash path; false when the file cannot be written.
bool WriteBmp(std::string_view cp1251Path, const TBitmap& bitmap);

struct TBmpImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;  // top row first, colours 0x00BBGGRR
  uint32_t Pixel(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};
// Reads an uncompressed 24-bit BMP (bottom-up or top-down); false for anything else or a short file.
bool DecodeBmp(std::string_view bytes, TBmpImage& image);
bool ReadBmp(std::string_view cp1251Path, TBmpImage& image);

}  // namespace platform
