// An off-screen OpenGL context in memory (Mesa), for tests that look at real pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class TOffscreenGl {
 public:
  TOffscreenGl(int width, int height);  // made current at once
  ~TOffscreenGl();
  bool Ok() const { return Context != nullptr; }
  // RGBA of the pixel at (x, y), y counted from the bottom as OpenGL counts it.
  uint32_t Pixel(int x, int y) const;
  // Writes the picture as NAME.ppm into the folder KANDOR_SCENE_PICTURES names, to look at;
  // nothing when it names none.
  void SavePicture(const std::string& name) const;
  int Width, Height;

 private:
  void* Context = nullptr;
  std::vector<uint8_t> Buffer;
};

inline uint8_t Red(uint32_t rgba) { return rgba & 0xFF; }
inline uint8_t Green(uint32_t rgba) { return (rgba >> 8) & 0xFF; }
inline uint8_t Blue(uint32_t rgba) { return (rgba >> 16) & 0xFF; }

}  // namespace testing_support
