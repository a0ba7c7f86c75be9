/*
 * Writes uncompressed BMP files, 24-bit from a TBitmap or an RGB buffer and 32-bit from a BGRA
 * buffer, and reads 24-bit ones back. Each writer starts from Blank's headers and fills rows
 * bottom-up, the BMP order for a positive height. The reader accepts either row order and returns
 * window-system colours 0x00BBGGRR, the colours TBitmap is drawn with.
 */
#include "platform/bmp.h"

#include <cstring>

#include "platform/files.h"

namespace platform {

namespace {

// Little-endian, the byte order of every BMP field.
void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}
uint32_t Get16(std::string_view s, size_t at) {
  return static_cast<uint8_t>(s[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8);
}
uint32_t Get32(std::string_view s, size_t at) { return Get16(s, at) | (Get16(s, at + 2) << 16); }

// The 14-byte file header and the 40-byte info header, after which the pixels start.
constexpr size_t kHeaderSize = 14 + 40;

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, stored in 16.
int32_t RowBytes(int32_t width, int32_t bits = 24) { return (width * (bits / 8) + 3) & ~3; }

// The headers, with the pixel rows left zero.
std::string Blank(int32_t width, int32_t height, int32_t bits = 24) {
  const size_t imageSize = static_cast<size_t>(RowBytes(width, bits)) * height;
  std::string s(kHeaderSize + imageSize, '\0');
  s[0] = 'B';
  s[1] = 'M';
  // File size, pixel offset, info header size, width, height, one plane, bits per pixel, no
  // compression and image size go at their standard offsets; 38 and 42 are the resolution fields.
  Put32(s, 2, static_cast<uint32_t>(s.size()));
  Put32(s, 10, kHeaderSize);
  Put32(s, 14, 40);
  Put32(s, 18, static_cast<uint32_t>(width));
  Put32(s, 22, static_cast<uint32_t>(height));
  Put16(s, 26, 1);
  Put16(s, 28, static_cast<uint32_t>(bits));
  Put32(s, 30, 0);
  Put32(s, 34, static_cast<uint32_t>(imageSize));
  Put32(s, 38, 2835);
  Put32(s, 42, 2835);
  return s;
}

}  // namespace

std::string EncodeBmp(const TBitmap& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  std::string s = Blank(w, h);
  // Data flushes any pending Cairo drawing, so the words read are current.
  const unsigned char* data = bitmap.Data();
  for (int32_t y = 0; y < h; ++y) {
    // Surface words are 0x00RRGGBB, stored B, G, R, X: the order of a BMP's pixels.
    const unsigned char* src = data + static_cast<std::ptrdiff_t>(y) * bitmap.Stride();
    // The picture's top row goes last in the file.
    char* dst = s.data() + kHeaderSize + static_cast<size_t>(h - 1 - y) * RowBytes(w);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t word;
      std::memcpy(&word, src + 4 * x, 4);
      dst[3 * x] = static_cast<char>(word & 0xFF);
      dst[3 * x + 1] = static_cast<char>((word >> 8) & 0xFF);
      dst[3 * x + 2] = static_cast<char>((word >> 16) & 0xFF);
    }
  }
  return s;
}

std::string EncodeBmpRgb(int32_t width, int32_t height, const unsigned char* rgb, int32_t stride,
                         bool bottomUp) {
  if (width < 1 || height < 1) return {};
  std::string s = Blank(width, height);
  for (int32_t y = 0; y < height; ++y) {  // y: the picture's row from the top
    const unsigned char* src = rgb + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride;
    char* dst = s.data() + kHeaderSize + static_cast<size_t>(height - 1 - y) * RowBytes(width);
    for (int32_t x = 0; x < width; ++x) {
      // Source pixels are R, G, B; the file wants B, G, R.
      dst[3 * x] = static_cast<char>(src[3 * x + 2]);
      dst[3 * x + 1] = static_cast<char>(src[3 * x + 1]);
      dst[3 * x + 2] = static_cast<char>(src[3 * x]);
    }
  }
  return s;
}

std::string EncodeBmpBgra(int32_t width, int32_t height, const unsigned char* bgra, int32_t stride,
                          bool bottomUp) {
  if (width < 1 || height < 1) return {};
  std::string s = Blank(width, height, 32);
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < height; ++y) {  // y: the picture's row from the top
    const unsigned char* src = bgra + static_cast<std::ptrdiff_t>(bottomUp ? height - 1 - y : y) * stride;
    // Rows of 4-byte pixels need no padding and are copied as they stand.
    std::memcpy(s.data() + kHeaderSize + static_cast<size_t>(height - 1 - y) * rowBytes, src, rowBytes);
  }
  return s;
}

bool WriteBmp(std::string_view cp1251Path, const TBitmap& bitmap) {
  return WriteWholeFile(cp1251Path, EncodeBmp(bitmap));
}

bool DecodeBmp(std::string_view s, TBmpImage& image) {
  // The image is cleared first, so every failure returns an empty image.
  image = {};
  if (s.size() < kHeaderSize || s[0] != 'B' || s[1] != 'M') return false;
  const uint32_t offset = Get32(s, 10);
  const uint32_t infoSize = Get32(s, 14);
  const int32_t width = static_cast<int32_t>(Get32(s, 18));
  int32_t height = static_cast<int32_t>(Get32(s, 22));
  // Only one plane, 24 bits and no compression are read. A longer info header is allowed, since
  // the pixels are found through the offset.
  if (infoSize < 40 || Get16(s, 26) != 1 || Get16(s, 28) != 24 || Get32(s, 30) != 0) return false;
  // A negative height marks rows stored top-down.
  const bool topDown = height < 0;
  if (height == INT32_MIN) return false;  // no positive height to turn it into
  if (topDown) height = -height;
  if (width < 1 || height < 1 || width > 65536 || height > 65536) return false;
  const size_t rowBytes = static_cast<size_t>(RowBytes(width));
  // Divided rather than multiplied, so a large height cannot overflow the check that every row
  // fits between the offset and the end.
  if (offset > s.size() || (s.size() - offset) / rowBytes < static_cast<size_t>(height)) return false;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = offset + (topDown ? y : height - 1 - y) * rowBytes;
    for (int32_t x = 0; x < width; ++x) {
      const auto b = static_cast<uint8_t>(s[row + 3 * x]), g = static_cast<uint8_t>(s[row + 3 * x + 1]),
                 r = static_cast<uint8_t>(s[row + 3 * x + 2]);
      // Red goes in the low byte, blue in the third.
      image.Pixels[static_cast<size_t>(y) * width + x] = r | (g << 8) | (static_cast<uint32_t>(b) << 16);
    }
  }
  return true;
}

bool ReadBmp(std::string_view cp1251Path, TBmpImage& image) {
  std::string bytes;
  if (!ReadWholeFile(cp1251Path, bytes)) {
    // A failed read leaves the image empty too, as DecodeBmp does on failure.
    image = {};
    return false;
  }
  return DecodeBmp(bytes, image);
}

}  // namespace platform
