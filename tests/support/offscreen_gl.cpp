/*
 * Renders OpenGL into Buffer through an OSMesa context that the constructor makes current. Pixel
 * waits for drawing to finish before it reads Buffer, and SavePicture writes the picture out pixel
 * by pixel through Pixel.
 */
#include "tests/support/offscreen_gl.h"

#include <GL/osmesa.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>

namespace testing_support {

TOffscreenGl::TOffscreenGl(int width, int height)
    : Width(width), Height(height), Buffer(static_cast<std::size_t>(width) * height * 4) {
  OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  // If the context cannot be made current, it is destroyed and Context stays null, which Ok
  // reports.
  if (ctx && OSMesaMakeCurrent(ctx, Buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
    Context = ctx;
  } else if (ctx) {
    OSMesaDestroyContext(ctx);
  }
}

TOffscreenGl::~TOffscreenGl() {
  if (Context) OSMesaDestroyContext(static_cast<OSMesaContext>(Context));
}

uint32_t TOffscreenGl::Pixel(int x, int y) const {
  glFinish();
  const uint8_t* p = &Buffer[(static_cast<std::size_t>(y) * Width + x) * 4];
  // Buffer holds R, G, B and A for each pixel, and they are packed from the low byte up.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void TOffscreenGl::SavePicture(const std::string& name) const {
  const char* folder = std::getenv("KANDOR_SCENE_PICTURES");
  if (!folder) return;
  std::ofstream f(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
  f << "P6\n" << Width << " " << Height << "\n255\n";
  // PPM rows run top first while Buffer's rows run bottom first, so y counts down.
  for (int y = Height - 1; y >= 0; --y)
    for (int x = 0; x < Width; ++x) {
      const uint32_t p = Pixel(x, y);
      f.put(static_cast<char>(Red(p))).put(static_cast<char>(Green(p))).put(static_cast<char>(Blue(p)));
    }
}

}  // namespace testing_support
